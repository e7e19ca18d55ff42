// Opens a virtual terminal for a test, reads cells back from the curses window and deals tables
// from known cards. SetUp goes through reopen, which starts colours, resets state and then sets
// the view's size. The read-back functions rest on read_cell and stdscr, so they need an open
// terminal. A DealtTable takes its rules through add before deal builds the piles from them. The
// macro stands ahead of the includes because curses.h declares wide-character calls such as
// mvwin_wch only when it is set.
#define NCURSES_WIDECHAR 1
#include "screen/screen_fixture.h"

#include <curses.h>

#include <clocale>

#include "config/config_file.h"
#include "engine/engine_state.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn::test {

namespace {

void append_utf8(std::string& out, wchar_t wc) {
    auto cp = static_cast<uint32_t>(wc);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+2592 gives 0xE2, 0x96, 0x92.
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

struct Cell {
    std::string text;
    attr_t attrs = 0;
    int pair = 0;
};

Cell read_cell(int row, int col) {
    cchar_t cc;
    Cell cell;
    // A position outside the window yields an empty text, no attributes and pair 0.
    if (mvwin_wch(stdscr, row, col, &cc) == ERR) return cell;
    // The extra zeroed element ends the loop below even when the cell holds CCHARW_MAX characters.
    wchar_t text[CCHARW_MAX + 1] = {};
    short pair = 0;
    // ncurses takes the last argument as an int for the colour pair, so numbers too large for the
    // short arrive whole.
    getcchar(&cc, text, &cell.attrs, &pair, &cell.pair);
    for (wchar_t* p = text; *p; ++p)
        append_utf8(cell.text, *p);
    return cell;
}

} // namespace

void ScreenTest::SetUp() {
    // Set before curses starts, since curses takes its character encoding from the locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    reopen("xterm-256color", 25, 80);
}

void ScreenTest::TearDown() {
    term_close_virtual();
}

void ScreenTest::reopen(const char* terminal_type, int rows, int cols) {
    ASSERT_TRUE(term_open_virtual(terminal_type, rows, cols));
    term_start_colors();
    reset_terminal_state();
    reset_view_state();
    reset_engine_state();
    reset_settings();
    // Filled in after reset_view_state, which would otherwise discard the size.
    view_state.rows = rows;
    view_state.table_rows = rows;
    view_state.cols = cols;
}

std::string row_text(int row, int from) {
    std::string text = cells_text(row, from, getmaxx(stdscr) - from);
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string cells_text(int row, int col, int count) {
    std::string text;
    for (int c = col; c < col + count; ++c)
        text += read_cell(row, c).text;
    return text;
}

int cell_pair(int row, int col) {
    return read_cell(row, col).pair;
}
bool cell_reverse(int row, int col) {
    return read_cell(row, col).attrs & A_REVERSE;
}
bool cell_bold(int row, int col) {
    return read_cell(row, col).attrs & A_BOLD;
}
bool cell_line_drawing(int row, int col) {
    return read_cell(row, col).attrs & A_ALTCHARSET;
}

Theme box_theme() {
    Theme theme;
    // The texts below are already one byte per column, so the theme is not marked as UTF-8.
    theme.utf8 = 0;
    theme.heart.emplace("\x03");
    theme.diamond.emplace("\x04");
    theme.spade.emplace("\x06");
    theme.club.emplace("\x05");
    for (CardFace* face : {&theme.red, &theme.black}) {
        // Six bytes for the six columns of the card: a corner, four line pieces, a corner.
        face->top.emplace("\xDA\xC4\xC4\xC4\xC4\xBF");
        face->middle.emplace("\xB3    \xB3");
        face->bottom.emplace("\xC0\xC4\xC4\xC4\xC4\xD9");
    }
    theme.back.top = theme.back.middle = theme.back.bottom = std::string(6, '\xB0');
    theme.empty.top = theme.empty.middle = theme.empty.bottom = std::string(6, '\xB1');
    return theme;
}

DealtTable::~DealtTable() {
    free_game_table(table);
    free_cards(deck);
}

PileRule& DealtTable::add(PileKind kind, int x, int y, int deal_count, int hide) {
    auto rule = make_pile_rule(kind);
    rule->x = static_cast<int16_t>(x);
    rule->y = static_cast<int16_t>(y);
    rule->deal = static_cast<int16_t>(deal_count);
    rule->hide = static_cast<int16_t>(hide);
    game.piles.push_back(std::move(rule));
    // The rule lives behind its pointer, so the reference stays good when later calls grow the
    // list.
    return *game.piles.back();
}

void DealtTable::deal(int decks) {
    game.decks = static_cast<int16_t>(decks);
    deck = build_deck(game.decks, game.deck_suits);
    table = new_game_table(game, deck);
}

Pile* DealtTable::pile(int index) const {
    Pile* p = table;
    // Index 0 is the first pile; an index past the last gives null.
    for (int i = 0; i < index && p; ++i)
        p = p->next;
    return p;
}

} // namespace qarn::test
