#define NCURSES_WIDECHAR 1
#include "screen/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>

#include "screen/cp437.h"
#include "screen/end_signals.h"

namespace qarn {

static_assert(term_key::none == ERR);
static_assert(term_key::down == KEY_DOWN && term_key::up == KEY_UP);
static_assert(term_key::left == KEY_LEFT && term_key::right == KEY_RIGHT);
static_assert(term_key::shift_down == KEY_SF && term_key::shift_up == KEY_SR);
static_assert(term_key::shift_left == KEY_SLEFT && term_key::shift_right == KEY_SRIGHT);
static_assert(term_key::mouse == KEY_MOUSE && term_key::resize == KEY_RESIZE);
static_assert(term_key::f(10) == KEY_F(10));
static_assert(term_key::end_of_input > KEY_MAX);
static_assert(term_color::black == COLOR_BLACK && term_color::red == COLOR_RED);
static_assert(term_color::green == COLOR_GREEN && term_color::yellow == COLOR_YELLOW);
static_assert(term_color::blue == COLOR_BLUE && term_color::magenta == COLOR_MAGENTA);
static_assert(term_color::cyan == COLOR_CYAN && term_color::white == COLOR_WHITE);

TerminalState terminal_state;

void reset_terminal_state() {
    terminal_state = TerminalState{};
}

namespace {

// The screen opened by term_open_virtual and its two streams.
struct VirtualScreen {
    SCREEN* screen = nullptr;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
};

VirtualScreen virtual_screen;

// The file descriptor curses reads keys from.
int input_fd = 0;

// The open screen: what the locale can show, and where standard output goes while
// curses owns the terminal.
struct Session {
    // The locale is not UTF-8: characters outside ASCII show as their closest ASCII
    // character, box lines as the terminal's line drawing.
    bool ascii_only = false;
    // Curses writes the screen here, a copy of the terminal's descriptor, while the
    // program's standard output collects in `held` and reaches the terminal after
    // the screen closes (written during the screen, it would land in the middle of
    // the table, without carriage returns).
    std::FILE* screen_out = nullptr;
    std::FILE* held = nullptr;
};

Session session;

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// A file for the held output, gone from the start: one in memory where the system
// makes them (no file system to write an inode to), else a temporary file.
std::FILE* held_output_file() {
#ifdef MFD_CLOEXEC
    int fd = memfd_create("qarn-output", MFD_CLOEXEC);
    if (fd >= 0) {
        if (std::FILE* file = fdopen(fd, "w+")) return file;
        close(fd);
    }
#endif
    return std::tmpfile();
}

// Points standard output at a temporary file; false (and nothing changed) when
// that cannot be done.
bool hold_standard_output() {
    std::fflush(stdout);
    int terminal_fd = dup(STDOUT_FILENO);
    std::FILE* out = terminal_fd >= 0 ? fdopen(terminal_fd, "w") : nullptr;
    std::FILE* held = out ? held_output_file() : nullptr;
    if (!held || dup2(fileno(held), STDOUT_FILENO) < 0) {
        if (held) std::fclose(held);
        if (out)
            std::fclose(out);
        else if (terminal_fd >= 0)
            close(terminal_fd);
        return false;
    }
    session.screen_out = out;
    session.held = held;
    return true;
}

// Gives standard output back to the terminal and writes what was held.
void release_standard_output() {
    if (!session.held) return;
    std::fflush(stdout);
    dup2(fileno(session.screen_out), STDOUT_FILENO);
    std::rewind(session.held);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, session.held)) > 0)
        std::fwrite(buffer, 1, n, stdout);
    std::fflush(stdout);
    std::fclose(session.held);
    session.held = nullptr;
    // screen_out stays open: the curses screen keeps writing to it if it is resumed.
}

// A fresh record of where output goes, for a screen that holds only its background.
void start_written_area() {
    WrittenArea& area = terminal_state.written;
    area.known = true;
    area.rows = getmaxy(stdscr);
    area.cols = getmaxx(stdscr);
    area.spans.assign(static_cast<size_t>(std::max(area.rows, 0)), WrittenSpan{});
}

// Records the cells [col, col + width) of a row as written.
void note_written(int row, int col, int width) {
    WrittenArea& area = terminal_state.written;
    if (!area.known || row < 0 || row >= area.rows || area.cols != getmaxx(stdscr)) {
        area.known = false;
        return;
    }
    WrittenSpan& span = area.spans[static_cast<size_t>(row)];
    if (span.first >= span.last) {
        span = {col, col + width};
    } else {
        span.first = std::min(span.first, col);
        span.last = std::max(span.last, col + width);
    }
}

// Blanks the written cells as werase would: each becomes the window's background.
void erase_written_area() {
    WrittenArea& area = terminal_state.written;
    attr_t attributes;
    short pair;
    int colors;
    wattr_get(stdscr, &attributes, &pair, &colors);
    // A plain blank in plain attributes renders as the background itself.
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    cchar_t blank;
    wchar_t space[2] = {L' ', L'\0'};
    setcchar(&blank, space, A_NORMAL, 0, nullptr);
    for (int row = 0; row < area.rows; ++row) {
        WrittenSpan& span = area.spans[static_cast<size_t>(row)];
        if (span.first < span.last)
            mvwhline_set(stdscr, row, span.first, &blank, span.last - span.first);
        span = WrittenSpan{};
    }
    wattr_set(stdscr, attributes, pair, &colors);
    wmove(stdscr, 0, 0);
}

// True when the cell holds the window's background.
bool is_background(int row, int col, const cchar_t& background) {
    cchar_t cell;
    wchar_t text[CCHARW_MAX + 1], background_text[CCHARW_MAX + 1];
    attr_t attributes, background_attributes;
    short pair, background_pair;
    return mvwin_wch(stdscr, row, col, &cell) == OK &&
           getcchar(&cell, text, &attributes, &pair, nullptr) != ERR &&
           getcchar(&background, background_text, &background_attributes, &background_pair,
                    nullptr) != ERR &&
           std::wcscmp(text, background_text) == 0 && attributes == background_attributes &&
           pair == background_pair;
}

// ncurses looks, at every refresh, for rows at the bottom of the screen that hold
// nothing but blanks, so as to clear them with one erase to the end of the screen, and
// compares every cell of them on the way: on a tall terminal whose lower part is empty
// that search costs more than drawing the whole table. It compares with the cell in
// the bottom right corner; a blank there that differs from the others in bold alone,
// which a blank does not show, ends the search at the first cell of the last row.
// Nothing is marked when that first cell holds something (the score line), which ends
// the search as well.
void mark_bottom_corner() {
    int row = getmaxy(stdscr) - 1, col = getmaxx(stdscr) - 1;
    if (row < 0 || col <= 0) return;
    int cursor_row, cursor_col;
    getyx(stdscr, cursor_row, cursor_col);
    cchar_t background;
    wgetbkgrnd(stdscr, &background);
    if (is_background(row, 0, background) && is_background(row, col, background)) {
        wchar_t text[CCHARW_MAX + 1];
        attr_t attributes, window_attributes;
        short pair, window_pair;
        getcchar(&background, text, &attributes, &pair, nullptr);
        cchar_t marked;
        setcchar(&marked, text, attributes | A_BOLD, pair, nullptr);
        wattr_get(stdscr, &window_attributes, &window_pair, nullptr);
        wattr_set(stdscr, A_NORMAL, 0, nullptr);
        mvwhline_set(stdscr, row, col, &marked, 1);
        wattr_set(stdscr, window_attributes, window_pair, nullptr);
    }
    wmove(stdscr, cursor_row, cursor_col);
}

void cursor_moved() {
    terminal_state.cut = false;
    terminal_state.last_cell_written = false;
    terminal_state.off_screen = false;
}

bool output_dropped() {
    return terminal_state.cut || terminal_state.off_screen;
}

// Writes one cell of the given width at the cursor unless it would pass the right
// edge. After the last column the cursor stays there and the row is cut.
void write_cell(const cchar_t& cell, int width) {
    if (output_dropped()) return;
    int row = getcury(stdscr);
    int col = getcurx(stdscr);
    int cols = getmaxx(stdscr);
    if (col + width > cols) {
        terminal_state.cut = true;
        return;
    }
    wadd_wch(stdscr, &cell);
    if (width > 0) {
        ++terminal_state.cells_written;
        note_written(row, col, width);
    }
    if (col + width == cols) {
        wmove(stdscr, row, cols - 1);
        terminal_state.cut = true;
        terminal_state.last_cell_written = true;
    }
}

void write_cell(wchar_t wc, int width) {
    if (output_dropped()) return;
    wchar_t text[2] = {wc, L'\0'};
    cchar_t cell;
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    write_cell(cell, width);
}

void new_line() {
    if (terminal_state.off_screen) return;
    int row = getcury(stdscr);
    if (!terminal_state.last_cell_written) wclrtoeol(stdscr);
    if (row + 1 < getmaxy(stdscr)) {
        wmove(stdscr, row + 1, 0);
        cursor_moved();
    } else {
        terminal_state.off_screen = true;
    }
}

// A control character outside raw output: line feed, carriage return, tab and
// backspace act, the others show as ^X.
void write_control(unsigned char c) {
    if (terminal_state.off_screen) return;
    int row = getcury(stdscr);
    int col = getcurx(stdscr);
    switch (c) {
    case '\n': new_line(); return;
    case '\r':
        wmove(stdscr, row, 0);
        cursor_moved();
        return;
    case '\b':
        if (col > 0) {
            wmove(stdscr, row, col - 1);
            cursor_moved();
        }
        return;
    case '\t': do { write_cell(L' ', 1);
        } while (!output_dropped() && getcurx(stdscr) % 8 != 0);
        return;
    default:
        if (output_dropped()) return;
        if (col + 2 > getmaxx(stdscr)) {
            terminal_state.cut = true;
            return;
        }
        write_cell(L'^', 1);
        write_cell(static_cast<wchar_t>(c ^ 0x40), 1);
    }
}

// The line-drawing character with the given arms (cp437_box_arms).
const cchar_t* line_drawing(uint8_t arms) {
    constexpr uint8_t up = cp437_line_up, down = cp437_line_down;
    constexpr uint8_t left = cp437_line_left, right = cp437_line_right;
    switch (arms) {
    case up | down: return WACS_VLINE;
    case left | right: return WACS_HLINE;
    case down | right: return WACS_ULCORNER;
    case down | left: return WACS_URCORNER;
    case up | right: return WACS_LLCORNER;
    case up | left: return WACS_LRCORNER;
    case up | down | right: return WACS_LTEE;
    case up | down | left: return WACS_RTEE;
    case up | left | right: return WACS_BTEE;
    case down | left | right: return WACS_TTEE;
    default: return WACS_PLUS;
    }
}

// A code-page character on a terminal that shows only ASCII and line drawing.
void write_ascii_cell(uint8_t b) {
    if (uint8_t arms = cp437_box_arms(b))
        write_cell(*line_drawing(arms), 1);
    else
        write_cell(static_cast<wchar_t>(cp437_ascii[b]), 1);
}

void write_cp437_cell(uint8_t b) {
    if (session.ascii_only)
        write_ascii_cell(b);
    else
        write_cell(static_cast<wchar_t>(cp437_unicode[b]), 1);
}

// The code page byte that shows the character, or 0 when it has none.
uint8_t cp437_byte_of(char32_t cp) {
    for (int b = 1; b < 256; ++b) {
        if (cp437_unicode[b] == cp) return static_cast<uint8_t>(b);
    }
    return 0;
}

void put_cp437(std::string_view text, bool raw) {
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        if (!raw && is_cp437_picture_byte(b))
            write_control(b);
        else
            write_cp437_cell(b);
    }
}

// Decodes one UTF-8 sequence at text[i]. A malformed or unfinished sequence gives
// one U+FFFD for its lead byte and the continuation bytes that follow it.
char32_t decode_utf8(std::string_view text, size_t& i) {
    auto b = static_cast<unsigned char>(text[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 && b < 0xF5   ? 3
                : b >= 0xE0 && b < 0xF0 ? 2
                : b >= 0xC2 && b < 0xE0 ? 1
                                        : 0;
    if (extra == 0) return U'\uFFFD';
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return U'\uFFFD';
        cp = cp << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return U'\uFFFD';
    return cp;
}

// What leaves screen mode on this terminal, for a program that can no longer ask
// curses: attributes off, the cursor shown, keypad and mouse reports off, the
// alternate screen left.
std::string screen_reset() {
    std::string reset;
    for (const char* name : {"sgr0", "cnorm", "rmkx"}) {
        const char* text = tigetstr(name);
        if (text && text != reinterpret_cast<char*>(-1)) reset += text;
    }
    reset += "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";
    const char* leave = tigetstr("rmcup");
    if (leave && leave != reinterpret_cast<char*>(-1)) reset += leave;
    return reset + "\r\n";
}

} // namespace

void term_init() {
    // Before curses starts, so that no signal finds the terminal in screen mode
    // without the handler (curses installs its own only where none is set), and
    // again after it, in case a curses library replaces them all the same.
    catch_end_signals();
    bool held = hold_standard_output();
    int terminal_fd = held ? fileno(session.screen_out) : STDOUT_FILENO;
    termios modes{};
    bool have_modes = tcgetattr(terminal_fd, &modes) == 0;
    SCREEN* screen = held ? newterm(nullptr, session.screen_out, stdin) : nullptr;
    if (screen) {
        set_term(screen);
    } else {
        release_standard_output();
        initscr(); // reports why the terminal cannot be used and ends the program
    }
    catch_end_signals();
    if (have_modes) catch_fault_signals(terminal_fd, modes, screen_reset());
    input_fd = fileno(stdin);
    session.ascii_only = !locale_is_utf8();
    cursor_moved();
}

void term_end() {
    release_fault_signals();
    endwin();
    release_standard_output();
}

bool term_active() {
    return stdscr != nullptr && !isendwin();
}

bool term_open_virtual(const char* terminal_type, int rows, int cols, const char* input_path) {
    term_close_virtual();
    VirtualScreen& v = virtual_screen;
    // A file that is gone from the start: its size counts what curses sent.
    v.out = std::tmpfile();
    v.in = std::fopen(input_path ? input_path : "/dev/null", "r");
    if (v.out && v.in) v.screen = newterm(terminal_type, v.out, v.in);
    if (!v.screen) {
        term_close_virtual();
        return false;
    }
    set_term(v.screen);
    input_fd = fileno(v.in);
    session.ascii_only = !locale_is_utf8();
    resize_term(rows, cols);
    reset_terminal_state();
    return true;
}

long term_virtual_output_bytes() {
    if (!virtual_screen.out) return 0;
    std::fflush(virtual_screen.out);
    struct stat status;
    return fstat(fileno(virtual_screen.out), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

void term_close_virtual() {
    VirtualScreen& v = virtual_screen;
    if (v.screen) {
        endwin();
        delscreen(v.screen);
    }
    if (v.out) std::fclose(v.out);
    if (v.in) std::fclose(v.in);
    v = VirtualScreen{};
}

void term_resize(int rows, int cols) {
    resize_term(rows, cols);
    terminal_state.written.known = false;
}

void term_raw() {
    raw();
}
void term_noecho() {
    noecho();
}
void term_keypad(bool on) {
    keypad(stdscr, on);
}
void term_nodelay(bool on) {
    nodelay(stdscr, on);
    terminal_state.no_delay = on;
}
void term_set_escdelay(int milliseconds) {
    set_escdelay(milliseconds);
}
void term_enable_mouse_clicks() {
    mouseinterval(0);
    mousemask(BUTTON1_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
}
int term_cursor_visibility(int visibility) {
    return curs_set(visibility);
}

// A read of input that is ready fails at once, again and again, when standard input
// is at its end or the terminal has gone; a few failures in a row mean that.
constexpr int MAX_FAILED_READS = 3;

namespace {

// A key that curses has or can read without waiting, or ERR.
int key_waiting() {
    if (terminal_state.no_delay) return wgetch(stdscr);
    nodelay(stdscr, TRUE);
    int key = wgetch(stdscr);
    nodelay(stdscr, FALSE);
    return key;
}

// A blocking read waits in wait_for_input rather than in curses, so that a signal
// ends the wait however it falls between the check of the flag and the wait; with a
// limit, a wait that ends without input ends the read.
int read_key(int milliseconds) {
    // Once input has ended it stays ended, also for reads that do not wait.
    if (terminal_state.failed_reads >= MAX_FAILED_READS) return term_key::end_of_input;
    bool input_ready = false;
    bool waited = false;
    for (;;) {
        if (end_signal()) return term_key::end_of_input;
        int key = key_waiting();
        if (end_signal()) return term_key::end_of_input;
        if (key != ERR) {
            terminal_state.failed_reads = 0;
            return key;
        }
        if (terminal_state.no_delay) return term_key::none;
        if (input_ready && ++terminal_state.failed_reads >= MAX_FAILED_READS)
            return term_key::end_of_input;
        if (waited && !input_ready && milliseconds >= 0) return term_key::none;
        input_ready = wait_for_input(input_fd, milliseconds);
        waited = true;
    }
}

} // namespace

int term_read_key() {
    return read_key(-1);
}
int term_read_key_within(int milliseconds) {
    return read_key(milliseconds < 0 ? 0 : milliseconds);
}
bool term_input_waiting() {
    pollfd input = {input_fd, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}
const volatile std::sig_atomic_t* term_watch_input() {
    return start_watch(input_fd);
}
void term_stop_watching_input() {
    stop_watch();
}
void term_push_key(int key) {
    ungetch(key);
}

int term_escape_delay() {
    return get_escdelay();
}

// Curses reports the events of one read (a double click, say) with a single
// KEY_MOUSE and hands them out newest first; they are taken in their order, one per
// KEY_MOUSE, and a KEY_MOUSE is queued again for each one still waiting.
bool term_read_mouse(MouseEvent& event) {
    std::vector<MouseEvent>& waiting = terminal_state.waiting_mouse;
    size_t older = waiting.size();
    MEVENT raw_event;
    while (getmouse(&raw_event) == OK) {
        MouseEvent e;
        e.x = raw_event.x;
        e.y = raw_event.y;
        e.left_click = (raw_event.bstate & BUTTON1_PRESSED) != 0;
        e.right_click = (raw_event.bstate & BUTTON3_PRESSED) != 0;
        e.wheel_up = (raw_event.bstate & BUTTON4_PRESSED) != 0;
        e.wheel_down = (raw_event.bstate & BUTTON5_PRESSED) != 0;
        waiting.insert(waiting.begin() + static_cast<long>(older), e);
    }
    if (waiting.empty()) return false;
    event = waiting.front();
    waiting.erase(waiting.begin());
    if (!waiting.empty()) ungetch(KEY_MOUSE);
    return true;
}

void term_napms(int milliseconds) {
    napms(milliseconds);
}

int term_rows() {
    return getmaxy(stdscr);
}
int term_cols() {
    return getmaxx(stdscr);
}
int term_cursor_row() {
    return getcury(stdscr);
}
int term_cursor_col() {
    return getcurx(stdscr);
}

bool term_move(int64_t row, int64_t col) {
    if (row < 0 || col < 0 || row >= getmaxy(stdscr) || col >= getmaxx(stdscr) ||
        wmove(stdscr, static_cast<int>(row), static_cast<int>(col)) == ERR) {
        terminal_state.off_screen = true;
        return false;
    }
    cursor_moved();
    return true;
}

void term_clear() {
    wclear(stdscr);
    start_written_area();
    cursor_moved();
}

void term_erase() {
    if (terminal_state.repaint_on_erase) {
        term_clear();
        return;
    }
    const WrittenArea& area = terminal_state.written;
    if (area.known && area.rows == getmaxy(stdscr) && area.cols == getmaxx(stdscr)) {
        erase_written_area();
    } else {
        werase(stdscr);
        start_written_area();
    }
    cursor_moved();
}
void term_clear_to_eol() {
    wclrtoeol(stdscr);
}

void term_refresh() {
    mark_bottom_corner();
    wrefresh(stdscr);
}

void term_background(int pair) {
    wbkgd(stdscr, ' ' | COLOR_PAIR(pair));
}

namespace {

// Bold is on while term_bold asks for it or the current pair is a bold one.
void apply_bold() {
    const TerminalState& t = terminal_state;
    bool pair_bold = t.pair >= 0 && t.pair < 64 && (t.bold_pairs >> t.pair & 1) != 0;
    if (t.bold || pair_bold)
        wattr_on(stdscr, A_BOLD, nullptr);
    else
        wattr_off(stdscr, A_BOLD, nullptr);
}

} // namespace

void term_set_pair(int pair) {
    wcolor_set(stdscr, static_cast<short>(pair), nullptr);
    terminal_state.pair = pair;
    apply_bold();
}

void term_set_pair_bold(int pair, bool bold) {
    if (pair < 0 || pair >= 64) return;
    uint64_t bit = uint64_t{1} << pair;
    if (bold)
        terminal_state.bold_pairs |= bit;
    else
        terminal_state.bold_pairs &= ~bit;
}

void term_reverse(bool on) {
    if (on)
        wattr_on(stdscr, A_REVERSE, nullptr);
    else
        wattr_off(stdscr, A_REVERSE, nullptr);
}

void term_bold(bool on) {
    terminal_state.bold = on;
    apply_bold();
}

void term_put(std::string_view cp437_text) {
    put_cp437(cp437_text, false);
}

void term_put_at(int64_t row, int64_t col, std::string_view cp437_text) {
    if (term_move(row, col)) put_cp437(cp437_text, false);
}

void term_put_raw(std::string_view cp437_text) {
    put_cp437(cp437_text, true);
}

void term_put_raw_at(int64_t row, int64_t col, std::string_view cp437_text) {
    if (term_move(row, col)) put_cp437(cp437_text, true);
}

void term_put_utf8(std::string_view utf8_text) {
    for (size_t i = 0; i < utf8_text.size();) {
        char32_t cp = decode_utf8(utf8_text, i);
        if (cp < 0x20 || cp == 0x7F) {
            write_control(static_cast<unsigned char>(cp));
            continue;
        }
        if (session.ascii_only && cp >= 0x80) {
            uint8_t b = cp437_byte_of(cp);
            if (b)
                write_ascii_cell(b);
            else
                write_cell(L'?', 1);
            continue;
        }
        auto wc = static_cast<wchar_t>(cp);
        int width = wcwidth(wc);
        if (width < 0) {
            wc = L'\uFFFD';
            width = 1;
        }
        write_cell(wc, width);
    }
}

void term_put_utf8_at(int64_t row, int64_t col, std::string_view utf8_text) {
    if (term_move(row, col)) term_put_utf8(utf8_text);
}

int64_t term_text_width(std::string_view utf8_text) {
    int64_t width = 0;
    for (size_t i = 0; i < utf8_text.size();) {
        char32_t cp = decode_utf8(utf8_text, i);
        if (cp < 0x20 || cp == 0x7F) {
            width += 2; // ^X
        } else if (session.ascii_only && cp >= 0x80) {
            width += 1;
        } else {
            int cell = wcwidth(static_cast<wchar_t>(cp));
            width += cell < 0 ? 1 : cell;
        }
    }
    return width;
}

void term_vprintf(const char* format, va_list arguments) {
    char small[256];
    va_list again;
    va_copy(again, arguments);
    int n = std::vsnprintf(small, sizeof small, format, arguments);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        term_put_utf8(std::string_view(small, n));
    } else {
        std::string text(n + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(n);
        term_put_utf8(text);
    }
    va_end(again);
}

void term_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    term_vprintf(format, arguments);
    va_end(arguments);
}

void term_put_box(BoxChar box_char) {
    const cchar_t* cell = WACS_HLINE;
    switch (box_char) {
    case BoxChar::ul_corner: cell = WACS_ULCORNER; break;
    case BoxChar::ur_corner: cell = WACS_URCORNER; break;
    case BoxChar::ll_corner: cell = WACS_LLCORNER; break;
    case BoxChar::lr_corner: cell = WACS_LRCORNER; break;
    case BoxChar::hline: cell = WACS_HLINE; break;
    case BoxChar::vline: cell = WACS_VLINE; break;
    }
    write_cell(*cell, 1);
}

bool term_start_colors() {
    if (!has_colors() || start_color() == ERR) return false;
    use_default_colors();
    return true;
}

int term_colors() {
    return COLORS;
}
int term_color_pairs() {
    return COLOR_PAIRS;
}

bool term_init_pair(int pair, int fg, int bg) {
    return init_extended_pair(pair, fg, bg) == OK;
}

bool term_init_color(int color, int red, int green, int blue) {
    return init_extended_color(color, red, green, blue) == OK;
}

bool term_color_content(int color, int& red, int& green, int& blue) {
    return extended_color_content(color, &red, &green, &blue) == OK;
}

} // namespace qarn
