#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <thread>

#include "screen/colors.h"
#include "screen/end_signals.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"

namespace qarn {
namespace {

using test::cell_bold;
using test::cell_line_drawing;
using test::cell_pair;
using test::cell_reverse;
using test::cells_text;
using test::row_text;

using TerminalTest = test::ScreenTest;

TEST_F(TerminalTest, ShowsCodePageBytesAsTheirCharacters) {
    struct Case {
        int line;
        bool raw;
        std::string bytes;
        std::string shown;
    };
    const Case cases[] = {
        {__LINE__, true, "\x03\x04\x05\x06", "♥♦♣♠"},
        {__LINE__, true, "\x01\x0F\x1F\x7F", "☺☼▼⌂"},
        {__LINE__, false, "\x03", "^C"},
        {__LINE__, false,
         "A\x7F"
         "B",
         "A^?B"},
        {__LINE__, false, "\xDA\xC4\xBF\xB0\xDB", "┌─┐░█"},
        {__LINE__, true, "\xDA\xC4\xBF", "┌─┐"},
        {__LINE__, false, "\x82\x9C\xE0\xFE", "é£α■"},
        {__LINE__, false, "10 \xE3", "10 π"},
        {__LINE__, false, "a\tb", "a       b"},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.raw)
            term_put_raw_at(row, 0, c.bytes);
        else
            term_put_at(row, 0, c.bytes);
        EXPECT_EQ(row_text(row), c.shown);
        ++row;
    }
}

TEST_F(TerminalTest, ShowsUtf8TextAsWritten) {
    term_put_utf8_at(2, 3, "Café ♥ naïve");
    EXPECT_EQ(row_text(2), "   Café ♥ naïve");
    term_put_utf8_at(3, 0, "x\xFFy\xE2\x99");
    EXPECT_EQ(row_text(3), "x�y�");
    term_move(4, 1);
    term_printf("Score: %d / %s", -12, "ü");
    EXPECT_EQ(row_text(4), " Score: -12 / ü");
}

TEST_F(TerminalTest, CutsOutputAtTheRightEdge) {
    term_put_at(0, 76, "abcdefgh");
    EXPECT_EQ(row_text(0), std::string(76, ' ') + "abcd");
    EXPECT_EQ(row_text(1), "");
    // The rest of the text at the cursor stays cut until the cursor moves.
    term_put("xyz");
    term_put_utf8("xyz");
    EXPECT_EQ(row_text(0, 76), "abcd");
    EXPECT_EQ(row_text(1), "");
    term_put_at(1, 0, "ok");
    EXPECT_EQ(row_text(1), "ok");

    // A wide character that does not fit in the last column is dropped.
    term_put_utf8_at(2, 79, "日");
    EXPECT_EQ(row_text(2), "");

    // The bottom right corner is written and nothing scrolls.
    term_put_at(24, 78, "xyz");
    EXPECT_EQ(row_text(24, 78), "xy");
    EXPECT_EQ(row_text(0, 76), "abcd");
}

TEST_F(TerminalTest, DropsOutputOffTheScreen) {
    term_put_at(5, 0, "here");
    EXPECT_FALSE(term_move(25, 0));
    term_put("lost");
    EXPECT_FALSE(term_move(3, -1));
    term_put_raw("lost");
    term_put_at(-1, 5, "lost");
    term_put_at(6, 80, "lost");
    for (int row = 0; row < 25; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(row_text(row), row == 5 ? "here" : "");
    }
}

TEST_F(TerminalTest, LineFeedClearsTheRestOfTheRowAndGoesToTheNextOne) {
    term_put_at(5, 0, "zzzzzzzzzz");
    term_put_at(6, 0, "zzzzzzzzzz");
    term_put_at(5, 2, "ab\ncd");
    EXPECT_EQ(row_text(5), "zzab");
    EXPECT_EQ(row_text(6), "cdzzzzzzzz");
    // A line feed also ends the cut at the right edge, keeping the last column.
    term_put_at(7, 78, "xyz\nnext");
    EXPECT_EQ(row_text(7, 78), "xy");
    EXPECT_EQ(row_text(8), "next");
    // On the last row it has nowhere to go: later text is dropped.
    term_put_at(24, 0, "end\nlost");
    EXPECT_EQ(row_text(24), "end");
    EXPECT_EQ(row_text(0), "");
}

TEST_F(TerminalTest, WritesBoxCharactersAndAttributes) {
    term_move(1, 1);
    for (BoxChar c : {BoxChar::ul_corner, BoxChar::hline, BoxChar::ur_corner, BoxChar::vline,
                      BoxChar::ll_corner, BoxChar::lr_corner})
        term_put_box(c);
    EXPECT_EQ(row_text(1), " ┌─┐│└┘");

    term_set_pair(PAIR_RED);
    term_reverse(true);
    term_put_at(2, 0, "R");
    term_reverse(false);
    term_bold(true);
    term_put_raw("\x03");
    term_bold(false);
    term_set_pair(PAIR_TABLE);
    term_put("t");
    EXPECT_EQ(cell_pair(2, 0), PAIR_RED);
    EXPECT_TRUE(cell_reverse(2, 0));
    EXPECT_FALSE(cell_bold(2, 0));
    EXPECT_EQ(cell_pair(2, 1), PAIR_RED);
    EXPECT_FALSE(cell_reverse(2, 1));
    EXPECT_TRUE(cell_bold(2, 1));
    EXPECT_EQ(cell_pair(2, 2), PAIR_TABLE);
    EXPECT_EQ(cells_text(2, 0, 3), "R♥t");

    // A bold pair stays bold through term_bold(false), and only while it is set.
    term_set_pair_bold(PAIR_RED, true);
    term_set_pair(PAIR_RED);
    term_put_at(3, 0, "a");
    term_bold(true);
    term_bold(false);
    term_put("b");
    term_set_pair(PAIR_TABLE);
    term_put("c");
    term_bold(true);
    term_put("d");
    term_bold(false);
    term_put("e");
    EXPECT_TRUE(cell_bold(3, 0));
    EXPECT_TRUE(cell_bold(3, 1));
    EXPECT_FALSE(cell_bold(3, 2));
    EXPECT_TRUE(cell_bold(3, 3));
    EXPECT_FALSE(cell_bold(3, 4));
}

TEST_F(TerminalTest, ReportsSizeCursorAndCountsCells) {
    EXPECT_EQ(term_rows(), 25);
    EXPECT_EQ(term_cols(), 80);
    term_put_at(3, 4, "abc");
    EXPECT_EQ(term_cursor_row(), 3);
    EXPECT_EQ(term_cursor_col(), 7);
    EXPECT_EQ(terminal_state.cells_written, 3);
    term_resize(30, 100);
    EXPECT_EQ(term_rows(), 30);
    EXPECT_EQ(term_cols(), 100);
}

// Every cell of the screen as text with its pair and attributes, a row per line.
std::string screen_cells() {
    std::string out;
    for (int row = 0; row < term_rows(); ++row) {
        for (int col = 0; col < term_cols(); ++col)
            out += cells_text(row, col, 1) + std::to_string(cell_pair(row, col)) +
                   (cell_reverse(row, col) ? "r" : "") + (cell_bold(row, col) ? "b" : "") +
                   (cell_line_drawing(row, col) ? "l" : "");
        out += '\n';
    }
    return out;
}

// An erase blanks only what was written since the last one, and leaves every cell as
// an erase of the whole screen does: the background where nothing is drawn again,
// whatever was there (colours, reverse and bold, line drawing, a wide character, a
// row cut at the right edge), and the cursor in the top left corner.
TEST_F(TerminalTest, AnEraseLeavesWhatAWholeEraseLeaves) {
    auto first = [] {
        term_set_pair(PAIR_RED);
        term_reverse(true);
        term_put_at(2, 3, "\xDA\xC4\xBF selected");
        term_reverse(false);
        term_bold(true);
        term_put_utf8_at(0, 10, "Unbound key: \xE6\xBC\xA2");
        term_bold(false);
        term_set_pair(PAIR_BACK);
        term_put_at(24, 70, "cut at the right edge");
        term_put_at(10, 0, "two\nlines\tand a tab");
        term_move(20, 40);
        term_put_box(BoxChar::ul_corner);
        term_put_box(BoxChar::hline);
    };
    auto second = [] {
        term_set_pair(PAIR_BLACK);
        term_put_at(2, 5, "\xC4");
        term_put_utf8_at(0, 12, "x");
    };
    term_clear(); // from here on the layer knows what it writes
    term_background(PAIR_TABLE);
    first();
    term_erase();
    EXPECT_EQ(term_cursor_row(), 0);
    EXPECT_EQ(term_cursor_col(), 0);
    second();
    std::string erased = screen_cells();
    EXPECT_EQ(row_text(0), std::string(12, ' ') + "x");
    EXPECT_EQ(row_text(2), "     \u2500");
    EXPECT_EQ(cell_pair(2, 3), PAIR_TABLE);
    EXPECT_EQ(cell_pair(24, 79), PAIR_TABLE);
    EXPECT_EQ(row_text(24), "");

    term_clear();
    terminal_state.repaint_on_erase = true; // term_erase erases the whole screen
    first();
    term_erase();
    second();
    EXPECT_EQ(erased, screen_cells());

    // After the screen changed its size, what was written before is not known: the
    // erase takes the whole screen.
    terminal_state.repaint_on_erase = false;
    term_erase();
    first();
    term_resize(30, 100);
    term_put_at(29, 90, "new");
    term_erase();
    for (int row = 0; row < term_rows(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(row_text(row), "");
    }
}

// A refresh leaves the cursor where it was put (the terminal's cursor goes there) and
// what the cells show; the blank bottom right corner that it marks for curses's sake
// stays a blank of the background's colours.
TEST_F(TerminalTest, ARefreshKeepsTheCursorAndWhatTheCellsShow) {
    term_clear();
    term_background(PAIR_TABLE);
    term_set_pair(PAIR_RED);
    term_put_at(24, 0, "x");
    term_move(5, 7);
    term_refresh();
    EXPECT_EQ(term_cursor_row(), 5);
    EXPECT_EQ(term_cursor_col(), 7);
    term_erase();
    term_move(3, 2);
    term_refresh();
    EXPECT_EQ(term_cursor_row(), 3);
    EXPECT_EQ(term_cursor_col(), 2);
    EXPECT_EQ(cells_text(24, 78, 2), "  ");
    EXPECT_EQ(cell_pair(24, 79), PAIR_TABLE);
    EXPECT_FALSE(cell_reverse(24, 79));
    // Something drawn in the corner stays as drawn.
    term_bold(false);
    term_put_at(24, 79, "y");
    term_refresh();
    EXPECT_EQ(cells_text(24, 79, 1), "y");
    EXPECT_EQ(cell_pair(24, 79), PAIR_RED);
    EXPECT_FALSE(cell_bold(24, 79));
}

TEST_F(TerminalTest, ReadsPushedKeys) {
    term_nodelay(true);
    EXPECT_EQ(term_read_key(), term_key::none);
    term_push_key('q');
    EXPECT_EQ(term_read_key(), 'q');
    term_push_key(term_key::f(10));
    EXPECT_EQ(term_read_key(), term_key::f(10));
}

// Events that curses reports together (a double click, a left click with a right
// one just after it) come out one per KEY_MOUSE, oldest first, none lost.
TEST_F(TerminalTest, HandsOutMouseEventsOneByOneInTheirOrder) {
    term_enable_mouse_clicks();
    struct Sent {
        int x;
        mmask_t state;
    };
    const Sent sent[] = {
        {3, BUTTON1_PRESSED}, {3, BUTTON1_PRESSED}, {9, BUTTON3_PRESSED}, {9, BUTTON5_PRESSED}};
    for (const Sent& s : sent) {
        MEVENT e{};
        e.x = s.x;
        e.y = 2;
        e.bstate = s.state;
        ASSERT_EQ(ungetmouse(&e), OK);
    }
    term_nodelay(true);
    struct Expected {
        int x;
        bool left, right, wheel_down;
    };
    const Expected expected[] = {
        {3, true, false, false},
        {3, true, false, false},
        {9, false, true, false},
        {9, false, false, true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.x);
        ASSERT_EQ(term_read_key(), term_key::mouse);
        MouseEvent event;
        ASSERT_TRUE(term_read_mouse(event));
        EXPECT_EQ(event.x, e.x);
        EXPECT_EQ(event.y, 2);
        EXPECT_EQ(event.left_click, e.left);
        EXPECT_EQ(event.right_click, e.right);
        EXPECT_EQ(event.wheel_down, e.wheel_down);
        EXPECT_FALSE(event.wheel_up);
    }
    // The KEY_MOUSE codes that curses queued with the events find none left.
    for (int key; (key = term_read_key()) != term_key::none;) {
        EXPECT_EQ(key, term_key::mouse);
        MouseEvent event;
        EXPECT_FALSE(term_read_mouse(event));
    }
}

TEST_F(TerminalTest, BlockingReadsAtTheEndOfInputReportIt) {
    // The virtual terminal reads /dev/null: at its end from the start.
    term_push_key('x');
    EXPECT_EQ(term_read_key(), 'x');
    EXPECT_EQ(term_read_key(), term_key::end_of_input);
    EXPECT_EQ(term_read_key(), term_key::end_of_input);
}

TEST_F(TerminalTest, ReadWithinALimitEndsWithoutAKeyWhenNoneComes) {
    // The terminal reads a pipe that stays open: input has not ended, it is late.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string path = "/dev/fd/" + std::to_string(fds[0]);
    ASSERT_TRUE(term_open_virtual("xterm-256color", 25, 80, path.c_str()));
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(term_input_waiting());
        EXPECT_EQ(term_read_key_within(i == 0 ? 0 : 20), term_key::none);
    }
    ASSERT_EQ(write(fds[1], "kj", 2), 2);
    EXPECT_TRUE(term_input_waiting());
    EXPECT_EQ(term_read_key_within(1000), 'k');
    EXPECT_EQ(term_read_key(), 'j');
    term_push_key('x');
    EXPECT_EQ(term_read_key_within(0), 'x');
    // Once the other end closes, input has ended, for reads with a limit too.
    close(fds[1]);
    int key = term_key::none;
    for (int i = 0; i < 5 && key == term_key::none; i++)
        key = term_read_key_within(20);
    EXPECT_EQ(key, term_key::end_of_input);
    term_close_virtual();
    close(fds[0]);
}

// The handlers of the end signals for one test; the defaults come back afterwards.
class EndSignalTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        test::ScreenTest::SetUp();
        reset_end_signal();
        catch_end_signals();
    }
    void TearDown() override {
        for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT})
            std::signal(s, SIG_DFL);
        reset_end_signal();
        test::ScreenTest::TearDown();
    }
};

TEST_F(EndSignalTest, EachEndSignalEndsKeyReadsInEitherMode) {
    for (int s : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(s);
        reset_end_signal();
        for (bool no_delay : {false, true}) {
            term_nodelay(no_delay);
            term_push_key('q');     // a key that waits is not read once a signal came
            ASSERT_EQ(raise(s), 0); // the process goes on: the handler only notes it
            EXPECT_EQ(end_signal(), s);
            EXPECT_EQ(term_read_key(), term_key::end_of_input);
            reset_end_signal();
            EXPECT_EQ(term_read_key(), 'q');
        }
        term_nodelay(false);
    }
}

TEST_F(EndSignalTest, ASignalEndsAWaitForInput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The signal comes from another thread while this one waits on an empty pipe.
    std::thread sender([] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr); // delivered to the waiting thread
        usleep(100 * 1000);
        kill(getpid(), SIGTERM);
    });
    EXPECT_FALSE(wait_for_input(fds[0]));
    sender.join();
    EXPECT_EQ(end_signal(), SIGTERM);
    // Once noted, the signal ends every wait at once, even with input ready.
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    EXPECT_FALSE(wait_for_input(fds[0]));
    reset_end_signal();
    EXPECT_TRUE(wait_for_input(fds[0]));
    close(fds[0]);
    close(fds[1]);
}

volatile std::sig_atomic_t sigio_count = 0;
extern "C" void count_sigio(int) {
    sigio_count = sigio_count + 1;
}

TEST_F(EndSignalTest, AWatchIsRaisedByInputAndByTheEndSignals) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string path = "/dev/fd/" + std::to_string(fds[0]);
    ASSERT_TRUE(term_open_virtual("xterm-256color", 25, 80, path.c_str()));
    // SIGIO counted here before and after the watch: the watch's own handler replaces
    // this one while it is on, and the terminal raises SIGIO only meanwhile.
    struct sigaction counting = {};
    counting.sa_handler = count_sigio;
    sigemptyset(&counting.sa_mask);
    struct sigaction before;
    sigaction(SIGIO, &counting, &before);
    sigio_count = 0;
    const volatile std::sig_atomic_t* flag = term_watch_input();
    EXPECT_EQ(*flag, 0);
    ASSERT_EQ(write(fds[1], "n", 1), 1); // SIGIO, handled before write returns
    EXPECT_EQ(*flag, 1);
    term_stop_watching_input();
    ASSERT_EQ(write(fds[1], "u", 1), 1);
    EXPECT_EQ(sigio_count, 0);
    struct sigaction io;
    sigaction(SIGIO, nullptr, &io);
    EXPECT_EQ(io.sa_handler, count_sigio);
    sigaction(SIGIO, &before, nullptr);
    // A key that waits already raises the flag at once; once read, it does not.
    EXPECT_EQ(*term_watch_input(), 1);
    term_stop_watching_input();
    EXPECT_EQ(term_read_key(), 'n');
    EXPECT_EQ(term_read_key(), 'u');
    flag = term_watch_input();
    EXPECT_EQ(*flag, 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(*flag, 1);
    EXPECT_EQ(end_signal(), SIGTERM);
    term_stop_watching_input();
    // A watch of the end signals alone, as the search for a winnable deal keeps.
    reset_end_signal();
    flag = start_watch(-1);
    ASSERT_EQ(write(fds[1], "k", 1), 1);
    EXPECT_EQ(*flag, 0);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(*flag, 1);
    stop_watch();
    term_close_virtual();
    close(fds[0]);
    close(fds[1]);
}

// In the C locale nothing beyond ASCII can be shown: code page characters become
// their closest ASCII character, box lines the terminal's line drawing (the letters
// of the VT100 set: l q k x m j t u v w n).
TEST_F(TerminalTest, ShowsAsciiAndLineDrawingOutsideUtf8) {
    std::setlocale(LC_ALL, "C");
    reopen("xterm-256color", 25, 80);
    struct Case {
        int line;
        int kind; // 0 code page, 1 raw code page, 2 UTF-8
        std::string text;
        std::string shown;
        std::string drawn; // 'L' where the cell is line drawing
    };
    const Case cases[] = {
        {__LINE__, 1, "\x03\x04\x05\x06", "HDCS", "...."},
        {__LINE__, 1, "A\x03 10\x06", "AH 10S", "......"},
        {__LINE__, 0, "\xDA\xC4\xBF\xB3\xC0\xD9", "lqkxmj", "LLLLLL"},
        {__LINE__, 0, "\xC9\xCD\xBB\xBA\xC8\xBC", "lqkxmj", "LLLLLL"},
        {__LINE__, 0, "\xC3\xB4\xC1\xC2\xC5\xCE", "tuvwnn", "LLLLLL"},
        {__LINE__, 0, "\xB0\xB1\xDB \xFE", ":## #", "....."},
        {__LINE__, 0, "\x82\x9C\xE0\xE3\xF8", "eLapo", "....."},
        {__LINE__, 0, "\x03", "^C", ".."},
        {__LINE__, 2, "Caf\xC3\xA9 \xE2\x99\xA5 \xE2\x94\x80", "Cafe H q", ".......L"},
        {__LINE__, 2, "\xE2\x82\xAC\xF0\x9F\x82\xA1.", "??.", "..."},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.kind == 0) term_put_at(row, 0, c.text);
        if (c.kind == 1) term_put_raw_at(row, 0, c.text);
        if (c.kind == 2) term_put_utf8_at(row, 0, c.text);
        EXPECT_EQ(row_text(row), c.shown);
        std::string drawn;
        for (int col = 0; col < static_cast<int>(c.shown.size()); ++col)
            drawn += cell_line_drawing(row, col) ? 'L' : '.';
        EXPECT_EQ(drawn, c.drawn);
        ++row;
    }
    // Box frames drawn by the layer itself use the same set.
    term_move(row, 0);
    term_put_box(BoxChar::ul_corner);
    term_put_box(BoxChar::hline);
    EXPECT_EQ(row_text(row), "lq");
    EXPECT_TRUE(cell_line_drawing(row, 0));
}

} // namespace
} // namespace qarn
