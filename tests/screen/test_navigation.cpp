#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"
#include "screen/frame.h"
#include "screen/screen_fixture.h"
#include "screen/view_state.h"

namespace qarn {
namespace {

using test::box_theme;
using test::DealtTable;

using NavigationTest = test::ScreenTest;

// "x,y" of a candidate card, "-" for none.
std::string at(const Card* card) {
    return card ? std::to_string(card->x) + "," + std::to_string(card->y) : "-";
}

// The index of a candidate pile in the table, -1 for none.
int index_of(const DealtTable& t, const Pile* pile) {
    int i = 0;
    for (Pile* p = t.table; p; p = p->next, ++i)
        if (p == pile) return i;
    return -1;
}

// The candidates that drawing a table offers for cursor positions around it. Layout
// rows are y * 5 in the box theme (height 4, spacing 1): a cell at (0, 0) and a
// foundation at (2, 0), both empty; tableau 2 at column 0 with two face-down cards
// under a face-up one (rows 5, 6, 7); tableau 3 at column 1 with one card (row 5);
// tableau 4 at column 3 with two face-up cards (rows 5 and 6).
TEST_F(NavigationTest, DrawingOffersTheNearestCardsAndPilesInEachDirection) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::cell, 0, 0, 0);
    t.add(PileKind::foundation, 2, 0, 0);
    t.add(PileKind::tableau, 0, 1, 3, 2);
    t.add(PileKind::tableau, 1, 1, 1);
    t.add(PileKind::tableau, 3, 1, 2);
    t.deal();
    struct Case {
        int line;
        int x, y, remembered;
        bool keep_vertical;
        const char *up, *down, *left, *right, *leftmost, *rightmost;
        int pile_up, pile_down, pile_left, pile_right, pile_leftmost, pile_rightmost;
    };
    const Case cases[] = {
        // On the empty cell: the tableau's face-up card below, the covered face-down
        // cards skipped; the foundation to the right on the reference row.
        {__LINE__, 0, 0, 0, false, "-", "0,7", "-", "2,0", "-", "2,0", -1, 2, -1, -1, -1, -1},
        // On tableau 3's card: that card is under the cursor, not above it; the
        // tableaus beside it count from rows at or above the cursor's.
        {__LINE__, 1, 7, 7, false, "-", "-", "0,7", "3,6", "0,7", "3,6", -1, -1, 2, 4, 2, 4},
        // With vertical stabilisation the cursor's own row is the reference row; the
        // covered card of a face-up run is above the cursor.
        {__LINE__, 3, 9, 0, true, "3,5", "-", "0,7", "-", "0,7", "-", -1, -1, 3, -1, 2, -1},
        // Without it the remembered row (0 here) decides what lies to the sides.
        {__LINE__, 3, 9, 0, false, "3,5", "-", "2,0", "-", "0,0", "-", -1, -1, 3, -1, 2, -1},
        // In the gap below the foundation: its empty place is above, as its pile.
        {__LINE__, 2, 4, 4, false, "2,0", "-", "-", "-", "-", "-", 1, -1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        view_state.cursor_x = c.x;
        view_state.cursor_y = c.y;
        view_state.remembered_row = c.remembered;
        settings.keep_vertical_position = c.keep_vertical;
        draw_table_frame(t.table, theme);
        const ViewState& v = view_state;
        EXPECT_EQ(at(v.card_up), c.up);
        EXPECT_EQ(at(v.card_down), c.down);
        EXPECT_EQ(at(v.card_left), c.left);
        EXPECT_EQ(at(v.card_right), c.right);
        EXPECT_EQ(at(v.card_leftmost), c.leftmost);
        EXPECT_EQ(at(v.card_rightmost), c.rightmost);
        EXPECT_EQ(index_of(t, v.pile_up), c.pile_up);
        EXPECT_EQ(index_of(t, v.pile_down), c.pile_down);
        EXPECT_EQ(index_of(t, v.pile_left), c.pile_left);
        EXPECT_EQ(index_of(t, v.pile_right), c.pile_right);
        EXPECT_EQ(index_of(t, v.pile_leftmost), c.pile_leftmost);
        EXPECT_EQ(index_of(t, v.pile_rightmost), c.pile_rightmost);
    }
}

} // namespace
} // namespace qarn
