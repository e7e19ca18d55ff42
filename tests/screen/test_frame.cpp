#include <gtest/gtest.h>

#include <climits>

#include "config/config_file.h"
#include "engine/engine_state.h"
#include "screen/colors.h"
#include "screen/frame.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {
namespace {

using test::box_theme;
using test::cell_pair;
using test::cells_text;
using test::DealtTable;
using test::row_text;

using FrameTest = test::ScreenTest;

TEST_F(FrameTest, ScrollsSoThatTheCursorRowStaysOnTheScreen) {
    Theme theme = box_theme();
    theme.y_margin = 2;
    DealtTable t;
    t.add(PileKind::cell, 0, 0, 1);
    t.deal();
    struct Case {
        int line;
        int scroll_before, cursor_y;
        int scroll_after;
        bool cleared;
    };
    const Case cases[] = {
        {__LINE__, 0, 22, 0, false},  // screen row 24, the last one
        {__LINE__, 0, 24, -2, true},  // the cursor's row becomes the last screen row
        {__LINE__, -2, 0, -2, false}, // row 0 is on the screen: no change
        {__LINE__, -5, 0, 0, true},   // back at the top, the margin shows again
        {__LINE__, -5, 3, -5, false}, // screen row 0
        {__LINE__, -10, 3, -5, true}, // the cursor's row becomes row 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        term_put_at(24, 70, "marker");
        view_state.scroll = c.scroll_before;
        view_state.cursor_y = c.cursor_y;
        draw_table_frame(t.table, theme);
        EXPECT_EQ(view_state.scroll, c.scroll_after);
        EXPECT_EQ(row_text(24, 70), c.cleared ? "" : "marker");
    }
    view_state.scroll = -2;
    view_state.cursor_y = 0;
    term_clear();
    draw_table_frame(t.table, theme);
    EXPECT_EQ(cells_text(0, 2, 6), "┌A♥──┐"); // layout row 0 at screen row 0
    EXPECT_EQ(cells_text(3, 2, 6), "└──♥A┘");
}

// The extreme values of the language: positions far beyond int, which draw nothing,
// beside a pile that is drawn as ever; the scroll follows a cursor at either end.
TEST_F(FrameTest, ExtremeLayoutValuesDrawNothingAndOverflowNothing) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 0, 0, 2);
    t.add(PileKind::cell, -32768, -32768, 1);
    t.add(PileKind::foundation, 1, 0, 1);
    t.deal();
    struct Case {
        int line;
        int16_t width, height, x_spacing, y_spacing, y_margin;
        int cursor_y;
    };
    const Case cases[] = {
        {__LINE__, 6, -32768, 2, -32768, 1, 0}, // rows: -32768 * -65536 = 2^31
        {__LINE__, -32768, 4, -32768, 1, 1, 0}, // columns: the same product
        {__LINE__, -32768, -32768, -32768, -32768, 32767, INT_MAX},
        {__LINE__, 6, 4, 2, 1, -32768, INT_MIN},
        {__LINE__, 6, 4, 2, 1, 32767, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        theme.width = c.width;
        theme.height = c.height;
        theme.x_spacing = c.x_spacing;
        theme.y_spacing = c.y_spacing;
        theme.y_margin = c.y_margin;
        for (int frame = 0; frame < 2; ++frame) {
            term_erase();
            view_state.scroll = 0;
            view_state.cursor_y = c.cursor_y;
            settings.alt_cursor = 1;
            draw_table_frame(t.table, theme);
            draw_cursor_marks(theme);
        }
    }
    // The usual theme again: the ordinary piles are where they always were.
    theme = box_theme();
    view_state.scroll = 0;
    view_state.cursor_y = 0;
    settings.alt_cursor = 0;
    term_erase();
    draw_table_frame(t.table, theme);
    EXPECT_EQ(cells_text(1, 2, 6), "┌A♥──┐");
    EXPECT_EQ(cells_text(2, 2, 6), "┌2♥──┐");
    EXPECT_EQ(cells_text(1, 10, 6), "┌4♥──┐");
    // A position beyond int draws nothing and is kept as the nearest int.
    theme.height = -32768;
    theme.y_spacing = -32768;
    term_erase();
    draw_table_frame(t.table, theme);
    EXPECT_EQ(view_state.max_y, INT_MAX - 32768);
}

TEST_F(FrameTest, DrawsEveryPileAndResetsWhatTheLastFrameFound) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 0, 0, 2);
    t.add(PileKind::foundation, 2, 1, 0);
    t.deal();
    Card stale;
    view_state.card_up = &stale;
    view_state.card_under_cursor = &stale;
    view_state.max_x = 40;
    view_state.rows = 0;
    view_state.cursor_x = 2;
    view_state.cursor_y = 5;
    term_resize(30, 90);
    draw_table_frame(t.table, theme);
    EXPECT_EQ(view_state.rows, 30);
    EXPECT_EQ(view_state.cols, 90);
    EXPECT_EQ(view_state.card_up, nullptr);
    EXPECT_EQ(view_state.card_under_cursor, t.pile(1)->cards);
    EXPECT_EQ(view_state.pile_under_cursor, t.pile(1));
    EXPECT_EQ(view_state.max_x, 2);
    EXPECT_EQ(view_state.max_y, 8);
    EXPECT_EQ(cells_text(1, 2, 6), "┌A♥──┐");
    EXPECT_EQ(cells_text(6, 18, 6), "▒A▒▒▒▒");
}

TEST_F(FrameTest, ShowsTheScoreOnTheLastRowWhenAskedTo) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::cell, 0, 0, 1);
    t.deal();
    engine_state.score = -2147483647 - 1;
    draw_table_frame(t.table, theme);
    EXPECT_EQ(row_text(24), "");
    settings.show_score = 1;
    draw_table_frame(t.table, theme);
    EXPECT_EQ(row_text(24), "Score: -2147483648");
    EXPECT_EQ(cell_pair(24, 0), PAIR_TABLE);
}

TEST_F(FrameTest, StatusRowShowsTitleSeedAndClockAtItsRightAsFarAsTheyFit) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::cell, 0, 0, 1);
    t.deal();
    settings.show_score = 1;
    engine_state.score = 25;
    // "Score: 25" takes 9 columns, and two blanks follow it.
    struct Case {
        int line;
        int cols;
        DealStatus status;
        std::string right; // the row from column 11 on, trailing blanks cut
    };
    const Case cases[] = {
        {__LINE__,
         80,
         {"Klondike", 1234, 187, nullptr},
         std::string(48, ' ') + "Klondike  #1234  3:07"},
        {__LINE__, 80, {"Klondike", 1234, -1, nullptr}, std::string(54, ' ') + "Klondike  #1234"},
        {__LINE__, 32, {"Klondike", 1234, 187, nullptr}, "Klondike  #1234  3:07"},
        {__LINE__, 31, {"Klondike", 1234, 187, nullptr}, "     Klondike  #1234"},
        {__LINE__, 25, {"Klondike", 0, 3601, nullptr}, "  Klondike  #0"},
        {__LINE__, 24, {"Klondike", 1234, 187, nullptr}, "        #1234"},
        {__LINE__, 15, {"Klondike", 1234, 187, nullptr}, ""},
        {__LINE__, 16, {"Klondike", 1234, 187, nullptr}, "#1234"},
        {__LINE__, 40, {"Trèfle", 7, 59, nullptr}, std::string(13, ' ') + "Trèfle  #7  0:59"},
        // Measured as drawn: a wide character takes two columns (the row's text has
        // it in both), a control character two ("^A").
        {__LINE__, 40, {"漢字", 7, 59, nullptr}, std::string(15, ' ') + "漢漢字字  #7  0:59"},
        {__LINE__, 40, {"a\x01z", 7, 59, nullptr}, std::string(15, ' ') + "a^Az  #7  0:59"},
        {__LINE__, 24, {"漢字", 7, 59, nullptr}, "     漢漢字字  #7"},
        {__LINE__,
         40,
         {"Klondike", 1234, 187, "Thinking..."},
         std::string(18, ' ') + "Thinking..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        term_resize(25, c.cols);
        term_clear();
        draw_table_frame(t.table, theme);
        term_put_at(24, 12, "stale text of an earlier frame");
        draw_deal_status(c.status);
        EXPECT_EQ(row_text(24, 0).substr(0, 9), "Score: 25");
        EXPECT_EQ(row_text(24, 11), c.right);
        if (!c.right.empty()) {
            EXPECT_EQ(cell_pair(24, c.cols - 1), PAIR_TABLE);
        }
    }
    // Without the score line only a note is shown, over whatever lies there.
    settings.show_score = 0;
    term_resize(25, 80);
    term_clear();
    draw_table_frame(t.table, theme);
    EXPECT_EQ(draw_deal_status({"Klondike", 1234, 187, nullptr}), "");
    EXPECT_EQ(row_text(24), "");
    draw_deal_status({"Klondike", 1234, 187, "Thinking..."});
    EXPECT_EQ(row_text(24), std::string(69, ' ') + "Thinking...");
}

// With the score line shown the last row is the status row, outside the table: no
// card is drawn there and the scroll keeps the cursor's row above it.
TEST_F(FrameTest, WithTheScoreLineTheTableEndsAboveTheLastRow) {
    Theme theme = box_theme(); // y_margin 1, cards 4 rows high and 6 wide, 8 apart
    DealtTable t;
    t.add(PileKind::tableau, 1, 0, 30); // from screen column 10, beside "Score: 0"
    t.deal();
    view_state.cursor_x = 1;
    struct Case {
        int line;
        int show_score, cursor_y;
        int scroll_after;
        const char* last_row; // from its column 8
    };
    const Case cases[] = {
        {__LINE__, 1, 22, 0, ""},         // screen row 23, above the score line
        {__LINE__, 1, 23, -1, ""},        // would be row 24: the table scrolls
        {__LINE__, 1, 32, -10, ""},       // the top card's last row on row 23
        {__LINE__, 0, 23, 0, "  ┌J♦──┐"}, // without the score line row 24 is the table's
        {__LINE__, 0, 32, -9, "  └──♠4┘"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        settings.show_score = c.show_score;
        view_state.scroll = 0;
        view_state.cursor_y = c.cursor_y;
        term_clear();
        draw_table_frame(t.table, theme);
        EXPECT_EQ(view_state.scroll, c.scroll_after);
        EXPECT_EQ(row_text(24, 8), c.last_row);
        if (c.show_score) {
            EXPECT_EQ(row_text(24), "Score: 0"); // nothing of a card beside it
        }
        EXPECT_NE(view_state.card_under_cursor, nullptr);
        EXPECT_NE(view_state.pile_under_cursor, nullptr);
    }
}

TEST_F(FrameTest, AlternativeCursorMarksFollowTheCursor) {
    Theme theme = box_theme();
    DealtTable t;
    t.deal();
    view_state.cursor_x = 1;
    view_state.cursor_y = 0;
    draw_table_frame(t.table, theme);
    draw_cursor_marks(theme);
    EXPECT_EQ(row_text(1), ""); // off without alt_cursor

    settings.alt_cursor = 1;
    draw_cursor_marks(theme);
    EXPECT_EQ(row_text(1), "         >      <"); // columns 9 and 16
    view_state.cursor_x = 2;
    view_state.cursor_y = 5;
    draw_cursor_marks(theme);
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(6), "                 >      <");
    EXPECT_EQ(view_state.marks_x, 2);
    EXPECT_EQ(view_state.marks_y, 5);
}

TEST(FormatDuration, UsesMinutesHoursAndDaysAboveStrictLimits) {
    struct Case {
        int line;
        int32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {__LINE__, 0, "0:00"},
        {__LINE__, 59, "0:59"},
        {__LINE__, 61, "1:01"},
        {__LINE__, 3599, "59:59"},
        {__LINE__, 3600, "60:00"},
        {__LINE__, 3601, "1:00:01"},
        {__LINE__, 86399, "23:59:59"},
        {__LINE__, 86400, "24:00:00"},
        {__LINE__, 86401, "1d 00:00:01"},
        {__LINE__, 2147483647, "24855d 03:14:07"},
        {__LINE__, -1, "n/a"},
        {__LINE__, -2147483647 - 1, "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(format_duration(c.seconds), c.text);
    }
    EXPECT_EQ(format_duration(2147483647).size(), 15u);
}

TEST_F(FrameTest, BoxesOfLineDrawingCharacters) {
    term_put_at(3, 0, "xxxxxxxxxx");
    term_put_at(4, 0, "xxxxxxxxxx");
    draw_box(2, 1, 4, 6, false);
    EXPECT_EQ(row_text(2), " ┌────┐");
    EXPECT_EQ(row_text(3), "x│xxxx│xxx");
    EXPECT_EQ(row_text(4), "x│xxxx│xxx");
    EXPECT_EQ(row_text(5), " └────┘");
    draw_box(2, 1, 4, 6, true);
    EXPECT_EQ(row_text(3), "x│    │xxx");
    draw_box(10, 0, 0, 4, true);
    EXPECT_EQ(row_text(10), "────");
    EXPECT_EQ(row_text(11), "");
    draw_box(12, 0, 1, 4, true);
    EXPECT_EQ(row_text(12), "┌──┐");
    EXPECT_EQ(row_text(13), "");
    draw_box(14, 0, 2, 3, false);
    EXPECT_EQ(row_text(14), "┌─┐");
    EXPECT_EQ(row_text(15), "└─┘");
}

TEST_F(FrameTest, DialogsAreCentredWithTheirRowFixedAboveTheMiddle) {
    EXPECT_EQ(dialog_origin(7, 60).row, 9);
    EXPECT_EQ(dialog_origin(7, 60).col, 10);
    EXPECT_EQ(dialog_origin(5, 50).col, 15);
    EXPECT_EQ(dialog_origin(4, 38).col, 21);
    term_resize(5, 30);
    EXPECT_EQ(dialog_origin(4, 38).row, -1);
    EXPECT_EQ(dialog_origin(4, 38).col, 0);
    EXPECT_EQ(view_state.rows, 5);
    EXPECT_EQ(view_state.cols, 30);
}

} // namespace
} // namespace qarn
