// The terminal layer: the only module that talks to curses. Everything else in the
// program draws, reads keys and sets colours through these functions.
//
// Text comes in three kinds:
// - code-page text (term_put...): every byte is a code page 437 character and shows
//   as its Unicode character (screen/cp437.h); the bytes 0x01-0x1F and 0x7F are
//   control characters, shown the way curses shows them ("^C"; a line feed clears
//   the rest of the row and goes to the next one, a tab moves to the next multiple
//   of 8);
// - raw code-page text (term_put_raw...): the same, except that 0x01-0x1F and 0x7F
//   show their pictures (0x03 is ♥); used for rank labels and suit glyphs;
// - UTF-8 text (term_put_utf8..., term_printf): text from configuration files that
//   was never converted, and the program's own messages; control characters behave
//   as in code-page text, malformed bytes show as U+FFFD.
// In a locale that is not UTF-8 the terminal cannot show those characters: then each
// code page character shows as its closest ASCII character (cp437_ascii), a box line
// as the terminal's own line drawing, and UTF-8 text outside ASCII the same way (or
// "?" for characters that code page 437 lacks).
// Nothing wraps or scrolls: output that reaches the right edge is cut there, output
// at a place off the screen is dropped, and after that further output at the cursor
// is dropped until the next successful move (a line feed also ends it).
//
// Positions are (row, column) from the top left corner, 0-based. Attributes set with
// term_set_pair, term_reverse and term_bold apply to everything written afterwards.
#pragma once

#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qarn {

// Key codes of term_read_key besides plain characters: the curses library's own
// values (terminal.cpp checks them against <curses.h>).
namespace term_key {
constexpr int none = -1; // no key waiting, in no-delay mode
constexpr int down = 0402;
constexpr int up = 0403;
constexpr int left = 0404;
constexpr int right = 0405;
constexpr int shift_down = 0520; // scroll-forward: shifted down arrow
constexpr int shift_up = 0521;   // scroll-backward: shifted up arrow
constexpr int shift_left = 0611;
constexpr int shift_right = 0622;
constexpr int mouse = 0631;  // a mouse event: read it with term_read_mouse
constexpr int resize = 0632; // the terminal changed its size
// Not a curses code: input has ended (end of file, the terminal went away) or a
// signal asked the program to end. Callers end as on a quit.
constexpr int end_of_input = 01000;
constexpr int f(int n) {
    return 0410 + n;
} // function key n
} // namespace term_key

// The eight standard colour numbers of the curses library.
namespace term_color {
constexpr int black = 0, red = 1, green = 2, yellow = 3, blue = 4, magenta = 5, cyan = 6, white = 7;
} // namespace term_color

// Line-drawing characters for boxes.
enum class BoxChar { ul_corner, ur_corner, ll_corner, lr_corner, hline, vline };

// A mouse event: screen column and row, and what it reports. A click is the press
// of its button, reported as soon as it arrives.
struct MouseEvent {
    int x = 0, y = 0;
    bool left_click = false;  // BUTTON1_PRESSED
    bool right_click = false; // BUTTON3_PRESSED
    bool wheel_up = false;    // BUTTON4_PRESSED
    bool wheel_down = false;  // BUTTON5_PRESSED
};

// The columns [first, last) of one screen row that output has reached.
struct WrittenSpan {
    int first = 0;
    int last = 0;
};

// Where output has gone since the screen was last erased or cleared, row by row, so
// that term_erase blanks only that and costs what the table covers, not what the
// terminal holds. Not known (a fresh layer, or a screen of another size than it was
// made for), the whole screen is erased.
struct WrittenArea {
    bool known = false;
    int rows = 0, cols = 0; // the size of the screen it was made for
    std::vector<WrittenSpan> spans; // one per row; empty where first >= last
};

// The layer's own state. Tests may reset it.
struct TerminalState {
    bool cut = false;               // output reached the right edge; the rest of the row drops
    bool last_cell_written = false; // with cut: the text's last cell is in the last column
    bool off_screen = false;        // the last move failed; output drops until the next move
    long cells_written = 0;         // cells written by the term_put family (for the benchmark)
    bool no_delay = false;          // term_nodelay is on
    int failed_reads = 0;           // blocking reads in a row that returned no key
    bool repaint_on_erase = false;  // term_erase repaints all (the benchmark's comparison)
    std::vector<MouseEvent> waiting_mouse; // events curses reported together, oldest first
    uint64_t bold_pairs = 0; // pairs 0-63 whose text is always bold (term_set_pair_bold)
    int pair = 0;            // the pair of term_set_pair
    bool bold = false;       // term_bold is on
    WrittenArea written;
};

extern TerminalState terminal_state;
void reset_terminal_state();

// Screen mode. term_init starts curses on the real terminal (the caller has called
// setlocale before); term_end leaves screen mode. What the program prints on
// standard output in between is held back and written after the screen closes, so
// that it reaches the terminal as ordinary lines.
void term_init();
void term_end();
// True while curses is in screen mode (after term_init and before term_end).
bool term_active();
// A screen of the given terminal type whose output goes to a nameless file and whose
// input is read from input_path (default /dev/null), sized rows x cols: drawing works
// as on a terminal and the cells can be read back. For tests and the benchmarks;
// term_close_virtual releases it.
bool term_open_virtual(const char* terminal_type, int rows, int cols,
                       const char* input_path = nullptr);
// The bytes the virtual screen has sent to its terminal so far.
long term_virtual_output_bytes();
void term_close_virtual();
// Changes the size curses assumes for the screen.
void term_resize(int rows, int cols);

// Input modes.
void term_raw();
void term_noecho();
void term_keypad(bool on);
void term_nodelay(bool on);
void term_set_escdelay(int milliseconds);
// Reports the presses of the left and right buttons and the wheel, each at once:
// no click interval holds a press back to wait for its release or a double click.
void term_enable_mouse_clicks();
// 0 hides the cursor, 1 shows it; returns the previous visibility or -1.
int term_cursor_visibility(int visibility);

// Input.
// wgetch on the standard screen; term_key::none when none waits (no-delay mode), and
// term_key::end_of_input once blocking reads keep failing (input at its end) or as
// soon as one of the signals of screen/end_signals.h has arrived, in either mode.
// term_init installs the handler of those signals.
int term_read_key();
// The next key when one arrives within the given time, else term_key::none (and
// term_key::end_of_input as term_read_key gives it).
int term_read_key_within(int milliseconds);
// True when the terminal has sent input that no read has taken yet.
bool term_input_waiting();
// The flag of a watch on the terminal's input (start_watch of screen/end_signals.h):
// raised by a key pressed, or waiting already, and by the end signals, until
// term_stop_watching_input.
const volatile std::sig_atomic_t* term_watch_input();
void term_stop_watching_input();
void term_push_key(int key);             // the next term_read_key returns key
// The escape delay: how long curses waits after an escape for the rest of a key.
int term_escape_delay();
// After term_key::mouse: the next mouse event; false when there is none.
bool term_read_mouse(MouseEvent& event);
void term_napms(int milliseconds);

// Screen size and cursor.
int term_rows();
int term_cols();
int term_cursor_row();
int term_cursor_col();
// False (and later output dropped) when off the screen. Positions of any size are
// taken, so that callers can compute them in 64 bits and need no range check.
bool term_move(int64_t row, int64_t col);

// Whole-screen operations.
void term_clear(); // erases the screen and repaints it completely at the next refresh
// Erases the screen: the cells then hold the background, as after werase, but only
// the cells written since the last erase or clear are blanked, so that what the next
// refresh compares and sends grows with what was drawn, not with the terminal.
void term_erase();
void term_clear_to_eol(); // erases from the cursor to the end of its row
void term_refresh();
void term_background(int pair); // the background of the standard screen: blanks in pair

// Attributes.
void term_set_pair(int pair);
// Draws every text of the pair (0-63) in bold from the next term_set_pair on: how a
// terminal of 8 colours shows the bright foregrounds 8-15. term_bold(false) keeps a
// bold pair bold.
void term_set_pair_bold(int pair, bool bold);
void term_reverse(bool on);
void term_bold(bool on);

// Output at the cursor, or at a place (the _at forms move first).
void term_put(std::string_view cp437_text);
void term_put_at(int64_t row, int64_t col, std::string_view cp437_text);
void term_put_raw(std::string_view cp437_text);
void term_put_raw_at(int64_t row, int64_t col, std::string_view cp437_text);
void term_put_utf8(std::string_view utf8_text);
void term_put_utf8_at(int64_t row, int64_t col, std::string_view utf8_text);
// The columns term_put_utf8 takes for the text on one row: a wide character two, a
// control character two (as ^X; those that move the cursor are counted so too).
int64_t term_text_width(std::string_view utf8_text);
// Formatted output (printf conventions) of UTF-8 text at the cursor. The format must
// be a literal of the program.
void term_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void term_vprintf(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
void term_put_box(BoxChar box_char);

// Colours. term_start_colors starts colour and lets -1 mean the terminal's own
// colour; it returns false when the terminal has no colours.
bool term_start_colors();
int term_colors();      // COLORS
int term_color_pairs(); // COLOR_PAIRS
bool term_init_pair(int pair, int fg, int bg);
bool term_init_color(int color, int red, int green, int blue);
bool term_color_content(int color, int& red, int& green, int& blue);

} // namespace qarn
