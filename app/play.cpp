#include "app/play.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "app/cursor.h"
#include "app/game_start.h"
#include "app/hint.h"
#include "app/user_config.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/actions.h"
#include "engine/engine_state.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "engine/records.h"
#include "screen/colors.h"
#include "screen/dialogs.h"
#include "screen/draw.h"
#include "screen/glyphs.h"
#include "screen/terminal.h"
#include "screen/victory.h"
#include "screen/view_state.h"

namespace qarn {

namespace {

constexpr int LINE_FEED = 10, CARRIAGE_RETURN = 13, ESCAPE = 27;
constexpr int CONTROL_L = 12, CONTROL_R = 18, CONTROL_S = 19, CONTROL_V = 22, CONTROL_Y = 25,
              CONTROL_Z = 26;
// Alt+letter from a terminal that sets the eighth bit: the letter's byte plus 0x80,
// or in a UTF-8 locale that byte's character, sent as 0xC3 and one more byte.
constexpr int ALT_A = 'a' | 0x80, ALT_Z = 'z' | 0x80;
constexpr int UTF8_LEAD_C3 = 0xC3;

// One deal in play: the current game and theme (which the loop may replace) and the
// table.
struct Deal {
    GameRule** game;
    Theme** theme;
    Pile* table;
    LoopState loop;
};

const std::string& game_name(const Deal& deal) {
    static const std::string unnamed;
    return (*deal.game)->name ? *(*deal.game)->name : unnamed;
}

void clear_selection() {
    view_state.selected_card = nullptr;
    view_state.selected_pile = nullptr;
}

// After a successful change of the table: the next frame draws it afresh (only the
// cells that changed reach the terminal, and only what the table covered is erased)
// and the victory check runs.
void table_changed(Deal& deal) {
    term_erase();
    deal.loop.check_pending = true;
}

void show_refusal() {
    show_message("%s", take_message());
}

// A stock deal or redeal, or a move from the waste or a cell: the table changed, or
// the engine's refusal is shown.
void report(Deal& deal, bool done) {
    if (done)
        table_changed(deal);
    else
        show_refusal();
}

// The n-th pile of a kind in table order, counting from 1.
Pile* nth_pile(Pile* table, PileKind kind, int n) {
    for (Pile* pile = table; pile; pile = pile->next)
        if (pile_kind(pile) == kind && --n == 0) return pile;
    return nullptr;
}

void move_selection(Deal& deal) {
    ViewState& v = view_state;
    if (!v.selected_card || !v.pile_under_cursor) return;
    if (move_cards(v.pile_under_cursor, v.selected_card, v.selected_pile, deal.table)) {
        table_changed(deal);
        clear_selection();
    } else {
        show_refusal();
    }
}

void select_under_cursor(Deal& deal) {
    ViewState& v = view_state;
    Card* card = v.card_under_cursor;
    Pile* pile = v.pile_under_cursor;
    if (!card || !pile) return;
    bool stock = pile_kind(pile) == PileKind::stock;
    if (is_placeholder(card)) {
        if (stock) report(deal, redeal_stock(pile, deal.table));
    } else if (!card->face_up) {
        if (stock)
            report(deal, turn_stock(card, pile, deal.table));
        else
            turn_up(card);
    } else if (card == v.selected_card) {
        if (move_to_foundation(card, pile, deal.table) || move_to_cell(card, pile, deal.table)) {
            table_changed(deal);
            clear_selection();
        } else {
            show_refusal();
        }
    } else {
        v.selected_card = card;
        v.selected_pile = pile;
    }
}

void from_stock(Deal& deal) {
    Pile* stock = nth_pile(deal.table, PileKind::stock, 1);
    if (!stock) return;
    Card* top = last_card(stock->cards);
    report(deal, top == stock->cards ? redeal_stock(stock, deal.table)
                                     : turn_stock(top, stock, deal.table));
}

// The top card of a waste or cell onto the pile under the cursor.
void from_pile(Deal& deal, Pile* source) {
    Pile* destination = view_state.pile_under_cursor;
    if (!source || !destination || pile_empty(source)) return;
    report(deal, move_cards(destination, last_card(source->cards), source, deal.table));
}

// Records a started deal that the player abandons.
void record_abandoned(const Deal& deal) {
    if (!deal.loop.started) return;
    record_result(game_name(deal), false, engine_state.score,
                  static_cast<int32_t>(std::time(nullptr) - deal.loop.start_time), nullptr);
}

// Ends the deal for a redeal or a quit: once the clock runs, only after a yes, and
// the abandoned deal is recorded. Null when play goes on.
std::optional<PlayResult> end_deal(Deal& deal, const char* question, PlayResult result) {
    if (deal.loop.started && !ask_yes_no(question)) {
        term_erase();
        return std::nullopt;
    }
    record_abandoned(deal);
    return result;
}

// Input has ended or a signal asked to stop: a quit answered yes.
PlayResult end_of_input(Deal& deal) {
    record_abandoned(deal);
    return PlayResult::quit;
}

PlayResult victory(Deal& deal) {
    int32_t elapsed = static_cast<int32_t>(std::difftime(std::time(nullptr), deal.loop.start_time));
    StatsRecord stats;
    record_result(game_name(deal), true, engine_state.score, elapsed, &stats);
    VictoryStats shown{stats.played, stats.best_time, stats.best_score};
    return victory_animation(deal.table, **deal.theme, engine_state.score, elapsed, shown);
}

// The screen columns a table needs in a theme: up to the right edge of its
// rightmost pile.
Position needed_columns(const Pile* table, const Theme& theme) {
    Position rightmost = 0;
    for (const Pile* pile = table; pile; pile = pile->next)
        rightmost = std::max<Position>(rightmost, pile->rule->x);
    return screen_col_of(rightmost, theme) + theme.width;
}

// When the table is wider than the terminal, says so on the message line, with the
// known theme that fits it best when there is one: the widest that fits, the default
// theme first among equals.
void announce_width(const Pile* table, const Theme& theme) {
    Position needed = needed_columns(table, theme);
    int cols = term_cols();
    if (needed <= cols) return;
    load_all_themes();
    const std::string* default_theme = get_config_var("default_theme");
    const Theme* best = nullptr;
    Position best_needed = 0;
    for (const Theme* other : list_themes()) {
        Position other_needed = needed_columns(table, *other);
        if (!other->name || other_needed > cols || other_needed < best_needed) continue;
        if (other_needed > best_needed || (default_theme && *other->name == *default_theme)) {
            best = other;
            best_needed = other_needed;
        }
    }
    // Reading the themes may have printed on the terminal: repaint all of it.
    term_clear();
    if (best)
        show_message("Needs %lld columns: try theme %s", static_cast<long long>(needed),
                     best->name->c_str());
    else
        show_message("Needs %lld columns", static_cast<long long>(needed));
}

void change_theme(Deal& deal, Theme* chosen) {
    if (game_start_state.colors) restore_theme_colors(**deal.theme);
    *deal.theme = chosen;
    convert_theme_utf8(*chosen);
    if (game_start_state.colors) setup_theme_colors(*chosen);
    if (settings.show_menu && chosen->y_margin < 2) chosen->y_margin = 2;
    // The conversion may have printed on the terminal: repaint all of it.
    term_clear();
    announce_width(deal.table, *chosen);
}

// Moves the cursor to a clicked place and queues the click's key; two clicks on a
// card are a second select on it, which sends it to a foundation or a cell. The
// wheel moves the cursor as the up and down keys do, and the table scrolls with it.
void mouse(Deal& deal) {
    MouseEvent event;
    if (!term_read_mouse(event)) return;
    if (event.wheel_up || event.wheel_down) {
        if (event.wheel_up)
            cursor_up();
        else
            cursor_down();
        return;
    }
    if (!event.left_click && !event.right_click) return;
    ViewState& v = view_state;
    const Theme& theme = **deal.theme;
    int column_width = theme.width + theme.x_spacing;
    if (column_width <= 0) column_width = 1;
    v.cursor_y = saturate(Position{event.y} - theme.y_margin - v.scroll);
    v.cursor_x = (event.x - theme.x_margin) / column_width;
    v.remembered_row = v.cursor_y;
    if (event.right_click) {
        deal.loop.pending_key = 'm';
    } else {
        deal.loop.pending_key = ' ';
        deal.loop.pending_click = {true, event.x, event.y};
    }
}

// Escape drops the selection. A character that follows within the escape delay
// makes Escape and that character the Alt form of a key, which opens a menu by its
// letter; any later key, or a key that is no character, is a key of its own.
void escape() {
    clear_selection();
    int next = term_read_key_within(term_escape_delay());
    if (next >= 0 && next < 256)
        open_menu_by_letter(next, menu_state);
    else if (next != term_key::none && next != term_key::end_of_input)
        term_push_key(next); // the end of input is found again by the next read
    term_erase();
}

void toggle_with_message(int& setting, const char* name) {
    setting = !setting;
    show_message("%s: %s", name, setting ? "Enabled" : "Disabled");
}

// A key with the eighth bit set, or its UTF-8 form: the Alt+letter it stands for,
// else 0 (and then `key` is the code to report as unbound).
int alt_letter(int& key) {
    if (key >= ALT_A && key <= ALT_Z) return key - 0x80;
    if (key != UTF8_LEAD_C3 || MB_CUR_MAX == 1) return 0;
    int next = term_read_key();
    int code_point = 0xC0 | (next & 0x3F);
    if ((next & 0xC0) == 0x80 && code_point >= ALT_A && code_point <= ALT_Z)
        return code_point - 0x80;
    if (next != term_key::none) term_push_key(next);
    return 0;
}

void place_terminal_cursor(const Theme& theme);

// The status row's right part for the deal: title, seed and, once it runs, the clock.
DealStatus deal_status(const Deal& deal, const char* note = nullptr) {
    const GameRule& game = **deal.game;
    DealStatus status;
    status.title = game.title ? *game.title : game_name(deal);
    status.seed = game_start_state.seed;
    if (deal.loop.started)
        status.clock =
            static_cast<int32_t>(std::difftime(std::time(nullptr), deal.loop.start_time));
    status.note = note;
    return status;
}

// Shows what was just drawn, the terminal cursor back on the cursor card.
void show_drawn(const Deal& deal) {
    if (!settings.alt_cursor) place_terminal_cursor(**deal.theme);
    term_refresh();
}

// Milliseconds until the calendar clock's next second begins, and a little more:
// time() may read a coarser clock that turns a few milliseconds later.
int until_next_second() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int>(1000 - now.tv_nsec / 1000000) + 20;
}

// The next key. While the deal's clock runs on the status row, the row is brought up
// to date as each second begins, and the program sleeps in between.
int read_key(const Deal& deal) {
    if (!settings.show_score || !deal.loop.started) return term_read_key();
    for (;;) {
        int key = term_read_key_within(until_next_second());
        if (key != term_key::none) return key;
        draw_deal_status(deal_status(deal));
        show_drawn(deal);
    }
}

// Turns one key into its action; a value when the deal ends.
std::optional<PlayResult> dispatch(Deal& deal, int key) {
    const Theme& theme = **deal.theme;
    switch (key) {
    case LINE_FEED:
    case CARRIAGE_RETURN:
    case 'm': move_selection(deal); break;
    case ' ': select_under_cursor(deal); break;
    case 'k':
    case term_key::up: cursor_up(); break;
    case 'j':
    case term_key::down: cursor_down(); break;
    case 'h':
    case term_key::left: cursor_left(); break;
    case 'l':
    case term_key::right: cursor_right(); break;
    case 'K':
    case term_key::shift_up: cursor_jump_up(theme); break;
    case 'J':
    case term_key::shift_down: cursor_jump_down(theme); break;
    case 'H':
    case term_key::shift_left: cursor_far_left(); break;
    case 'L':
    case term_key::shift_right: cursor_far_right(); break;
    case 's': from_stock(deal); break;
    case 'w': from_pile(deal, nth_pile(deal.table, PileKind::waste, 1)); break;
    case 'u':
    case CONTROL_Z:
        undo();
        term_erase();
        break;
    case 'U':
    case CONTROL_R:
    case CONTROL_Y:
        redo();
        term_erase();
        break;
    case 'a':
        if (auto_step(deal.table)) table_changed(deal);
        break;
    case 'r': return end_deal(deal, "Redeal?", PlayResult::new_deal);
    case 'R': return end_deal(deal, "Redeal?", PlayResult::replay);
    case 'n': give_hint(deal.table, deal_status(deal)); break;
    case 'q': return end_deal(deal, "Quit?", PlayResult::quit);
    case term_key::end_of_input: return end_of_input(deal);
    case CONTROL_S: toggle_with_message(settings.smart_cursor, "Smart cursor"); break;
    case CONTROL_V:
        toggle_with_message(settings.keep_vertical_position, "Keep vertical position");
        break;
    case '?':
    case term_key::f(1):
        show_help();
        term_erase();
        break;
    case term_key::f(13):
        show_about();
        term_erase();
        break;
    case term_key::f(10): menu_state.open_menu = 0; break;
    case ESCAPE: escape(); break;
    case CONTROL_L:
    case term_key::resize: term_clear(); break;
    case term_key::mouse: mouse(deal); break;
    default:
        if (key >= '1' && key <= '9') {
            from_pile(deal, nth_pile(deal.table, PileKind::cell, key - '0'));
        } else if (int letter = alt_letter(key)) {
            open_menu_by_letter(letter, menu_state);
        } else {
            show_message("%s", unbound_key_text(key).c_str());
        }
        break;
    }
    return std::nullopt;
}

// What the loop does with a menu result; a value when the deal ends.
std::optional<PlayResult> menu_result(Deal& deal, int result) {
    LoopState& loop = deal.loop;
    switch (result) {
    case menu_action::theme:
        if (loop.chosen_item.theme) change_theme(deal, loop.chosen_item.theme);
        break;
    case menu_action::game:
        if (loop.chosen_item.game) {
            // The closed drop-down left a hole in the table: fill it before asking.
            if (loop.started) draw_table_frame(deal.table, **deal.theme);
            std::optional<PlayResult> end = end_deal(deal, "Redeal?", PlayResult::new_deal);
            if (end) *deal.game = loop.chosen_item.game;
            return end;
        }
        break;
    case menu_action::restart: loop.pending_key = 'r'; break;
    case menu_action::save_config: save_settings(*deal.theme, *deal.game); break;
    case menu_action::quit: loop.pending_key = 'q'; break;
    case menu_action::undo: loop.pending_key = 'u'; break;
    case menu_action::redo: loop.pending_key = 'U'; break;
    case menu_action::automatic: loop.pending_key = 'a'; break;
    case menu_action::from_stock: loop.pending_key = 's'; break;
    case menu_action::from_waste: loop.pending_key = 'w'; break;
    case menu_action::smart_cursor: settings.smart_cursor = !settings.smart_cursor; break;
    case menu_action::vertical:
        settings.keep_vertical_position = !settings.keep_vertical_position;
        break;
    case menu_action::change_cursor:
        settings.alt_cursor = !settings.alt_cursor;
        term_cursor_visibility(settings.alt_cursor ? 0 : 1);
        term_erase();
        break;
    case menu_action::show_score:
        settings.show_score = !settings.show_score;
        term_erase();
        break;
    case menu_action::show_menubar:
        settings.show_menu = !settings.show_menu;
        term_erase();
        break;
    case menu_action::how_to_play: loop.pending_key = '?'; break;
    case menu_action::about: loop.pending_key = term_key::f(13); break;
    default: break;
    }
    return std::nullopt;
}

// Puts the terminal cursor on the first cell of the cursor card.
void place_terminal_cursor(const Theme& theme) {
    const ViewState& v = view_state;
    term_move(screen_row_of(v.cursor_y, theme), screen_col_of(v.cursor_x, theme));
}

} // namespace

std::string unbound_key_text(int key) {
    char text[64];
    if (key >= 0 && key < 256 && std::isgraph(key))
        std::snprintf(text, sizeof text, "Unbound key: %c (%d)", key, key);
    else if (key >= 0 && key < 32)
        std::snprintf(text, sizeof text, "Unbound key: ^%c", key + 64);
    else
        std::snprintf(text, sizeof text, "Unbound key: (%d)", key);
    return text;
}

PlayResult play_game(GameRule** game, Theme** theme, Pile* table) {
    Deal deal{game, theme, table, LoopState{}};
    LoopState& loop = deal.loop;
    clear_selection();
    term_clear();
    clear_history();
    engine_state.score = 0;
    view_state.scroll = 0;
    view_state.marks_x = view_state.marks_y = 0;
    // The cleared screen in the table's background reaches the terminal with the first
    // frame, in its one refresh: a refresh of the blank table before it would send
    // every row twice, curses writing each row it changes with a write of its own.
    term_background(PAIR_TABLE);
    if (!game_start_state.deal_message.empty()) {
        show_message("%s", game_start_state.deal_message.c_str());
        game_start_state.deal_message.clear();
    }
    announce_width(table, **theme);

    for (;;) {
        // The clock starts at the first change of the table, shown in this frame.
        if (loop.check_pending && !loop.started) {
            loop.started = true;
            loop.start_time = std::time(nullptr);
        }
        draw_table_frame(table, **theme);
        draw_deal_status(deal_status(deal));
        if (smart_cursor_step(loop)) continue;
        draw_cursor_marks(**theme);
        if (int result = menu_step(menu_state, loop.chosen_item, loop.pending_click)) {
            if (std::optional<PlayResult> end = menu_result(deal, result)) return *end;
            continue;
        }
        // The cursor goes to its place before the one refresh of the key, so that a
        // key that only moves it costs one short write.
        show_drawn(deal);
        if (loop.check_pending) {
            loop.check_pending = false;
            if (is_won(table)) return victory(deal);
        }
        int key = loop.pending_key;
        if (key)
            loop.pending_key = 0;
        else
            key = read_key(deal);
        if (std::optional<PlayResult> end = dispatch(deal, key)) return *end;
    }
}

} // namespace qarn
