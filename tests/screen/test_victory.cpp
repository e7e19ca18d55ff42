/*
 * Checks the victory screen by drawing on a virtual terminal and reading its cells back. The box
 * is first drawn directly from a score, a time and the bests of a name; the animation tests then
 * deal a small table, queue keys or leave the input empty, and compare the result, the cells left
 * on screen and the cards' faces. Keys must be queued before the animation is called, since it
 * reads them as it runs.
 */
#include <gtest/gtest.h>

#include "config/config_file.h"
#include "engine/card.h"
#include "screen/colors.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"
#include "screen/victory.h"
#include "screen/view_state.h"

namespace qarn {
namespace {

using test::box_theme;
using test::cell_pair;
using test::cells_text;
using test::DealtTable;
using test::row_text;

using VictoryTest = test::ScreenTest;

// One border row of the box: 36 fills between two corners, which gives the 38 columns the tests
// read back.
std::string line(const char* left, const char* fill, const char* right) {
    std::string text = left;
    for (int i = 0; i < 36; ++i)
        text += fill;
    return text + right;
}

// Pads by bytes, so the text must be ASCII, and at most 36 long: beyond that the unsigned
// subtraction wraps round.
std::string inner(const std::string& text) {
    return "│" + text + std::string(36 - text.size(), ' ') + "│";
}

TEST_F(VictoryTest, BoxHasFourRowsWithoutEarlierGamesOfTheName) {
    struct Case {
        int line;
        VictoryStats stats;
    };
    const Case cases[] = {
        {__LINE__, {1, 300, 120}}, // the first recorded game of its name
        {__LINE__, {4, -1, -1}},   // the result could not be recorded
        {__LINE__, {0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The cases share one screen; without erasing, a row left by one case could pass or fail
        // the next.
        term_erase();
        draw_victory_box(9, 21, 120, 300, c.stats);
        EXPECT_EQ(cells_text(9, 21, 38), line("┌", "─", "┐"));
        EXPECT_EQ(cells_text(10, 21, 38), inner(" VICTORY!  Score: 120 / 5:00"));
        EXPECT_EQ(cells_text(11, 21, 38), inner(" Press 'r' to redeal or 'q' to quit"));
        EXPECT_EQ(cells_text(12, 21, 38), line("└", "─", "┘"));
        EXPECT_EQ(row_text(13), "");
        EXPECT_EQ(row_text(8), "");
        EXPECT_EQ(cell_pair(10, 30), PAIR_TABLE);
    }
}

TEST_F(VictoryTest, BoxShowsTheBestsAfterEarlierGamesOfTheName) {
    // The stats hold the time before the score, the reverse of the box: 250 seconds and 140 print
    // as "140 / 4:10".
    draw_victory_box(9, 21, -15, 4000, {2, 250, 140});
    EXPECT_EQ(cells_text(9, 21, 38), line("┌", "─", "┐"));
    EXPECT_EQ(cells_text(10, 21, 38), inner(" VICTORY!  Score: -15 / 1:06:40"));
    EXPECT_EQ(cells_text(11, 21, 38), inner("           Best:  140 / 4:10"));
    EXPECT_EQ(cells_text(12, 21, 38), inner(" Press 'r' to redeal or 'q' to quit"));
    EXPECT_EQ(cells_text(13, 21, 38), line("└", "─", "┘"));
}

TEST_F(VictoryTest, QuitWhileCardsFallEndsAtOnce) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 0, 0, 3, 3);
    t.deal();
    term_push_key('q');
    EXPECT_EQ(victory_animation(t.table, theme, 10, 20, {}), PlayResult::quit);
    EXPECT_EQ(row_text(9), ""); // nothing drawn yet
    // Cards are turned up one at a time from the end of the pile, so the first one is still face
    // down.
    EXPECT_EQ(last_card(t.table->cards)->face_up, 1);
    EXPECT_EQ(t.table->cards->next->face_up, 0);
    EXPECT_EQ(term_cursor_visibility(1), 0);
}

// After seeding with 1 the first card gets vy = 16838 / 32767 * -4 = -2.06 and
// vx = 5758 / 32767 * 8 - 4 = -2.59: from screen (6, 2) it goes to (3.94, -0.59),
// bounces off the left edge to x 0 with vx 2.59, then with vy -1.56 reaches (2.39, 2.59).
TEST_F(VictoryTest, CardsFlyWithGravityAndBounceLeavingTrails) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::cell, 0, 1, 1);
    t.deal();
    // Laid face down so that the check at the end shows the animation turned it up.
    last_card(t.table->cards)->face_up = 0;
    // Seeded right before the animation, so that its first two random numbers are the ones worked
    // out above.
    srand(1);
    for (int key : {'r', 'x', 'x', 'x'}) // read back in the opposite order
        term_push_key(key);
    EXPECT_EQ(victory_animation(t.table, theme, 520, 431, {}), PlayResult::new_deal);
    // Positions are row, then column, cut to whole cells: the card is drawn at (6, 2), (3, 0) and
    // (2, 2), each over the earlier ones. The three x keys let these steps pass before r ends the
    // flight.
    EXPECT_EQ(cells_text(2, 0, 8), "  ┌A♥──┐");
    EXPECT_EQ(cells_text(3, 0, 8), "┌A│    │");
    EXPECT_EQ(cells_text(4, 0, 8), "│ │    │");
    EXPECT_EQ(cells_text(5, 0, 8), "│ └──♥A┘");
    EXPECT_EQ(cells_text(6, 0, 8), "└──♥A┘─┐");
    EXPECT_EQ(cells_text(7, 0, 8), "  │    │");
    EXPECT_EQ(cells_text(8, 0, 8), "  │    │");
    EXPECT_EQ(cells_text(9, 0, 8), "  └──♥A┘");
    EXPECT_EQ(cells_text(10, 21, 38), inner(" VICTORY!  Score: 520 / 7:11"));
    EXPECT_EQ(last_card(t.table->cards)->face_up, 1);
    EXPECT_EQ(term_cursor_visibility(1), 1); // shown again without alt_cursor
}

TEST_F(VictoryTest, EveryCardFallsOffTheScreenThenTheKeyIsAwaited) {
    reopen("xterm-256color", 12, 40);
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 4, 1, 2, 1);
    t.deal();
    settings.alt_cursor = 1;
    // No key arrives: the virtual terminal's input is empty, so the final wait ends
    // as if the player had quit.
    EXPECT_EQ(victory_animation(t.table, theme, 1, 2, {}), PlayResult::quit);
    for (Card* c = t.table->cards->next; c; c = c->next)
        EXPECT_EQ(c->face_up, 1);
    // On 12 rows and 40 columns that is 12 / 2 - 3 = 3 and 40 / 2 - 19 = 1.
    EXPECT_EQ(cells_text(3, 1, 38), line("┌", "─", "┐")); // rows / 2 - 3, cols / 2 - 19
    EXPECT_EQ(cells_text(4, 1, 38), inner(" VICTORY!  Score: 1 / 0:02"));
}

} // namespace
} // namespace qarn
