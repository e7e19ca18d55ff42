/*
 * Draws piles and single cards on the test screen and compares the cells, their pairs and their
 * reverse attribute with the expected picture. Most tests deal a small DealtTable and call
 * draw_pile, which paints the cards and also records results: each drawn card's layout position,
 * and in the shared view_state the furthest extent and what lies under the cursor. The inputs
 * scroll, cursor and selected card come from view_state too, so they are set before drawing. With
 * the box theme, layout column x starts at screen column 2 + 8x, and layout row y is screen row y
 * + 1 plus the scroll.
 */
#include <gtest/gtest.h>

#include "screen/colors.h"
#include "screen/draw.h"
#include "screen/glyphs.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {
namespace {

using test::box_theme;
using test::cell_pair;
using test::cell_reverse;
using test::cells_text;
using test::DealtTable;

using DrawTest = test::ScreenTest;

// The six cells of a card's rows from (row, col).
std::vector<std::string> card_rows(int row, int col, int height = 4) {
    // Four rows are one whole card of the box theme; a caller passes more to look at a fanned pile
    // or at the row below it.
    std::vector<std::string> rows;
    for (int r = row; r < row + height; ++r)
        rows.push_back(cells_text(r, col, 6));
    return rows;
}

using Rows = std::vector<std::string>;

// Layout column 1, row 0 of the box theme is screen column 10, row 1.
TEST_F(DrawTest, FaceUpCardShowsCornerLabelsInItsSuitsPair) {
    Theme theme = box_theme();
    // Piles take their cards in turn from one ordered deck, hearts, diamonds, then spades, so a
    // count decides which card ends on top: 1 + 22 cards reach the tenth diamond.
    DealtTable t;
    t.add(PileKind::cell, 1, 0, 1);  // the ace of hearts
    t.add(PileKind::cell, 2, 0, 22); // 2♥ to 10♦
    t.add(PileKind::cell, 3, 0, 15); // J♦ to Q♠
    t.deal();
    for (Pile* p = t.table; p; p = p->next)
        draw_pile(p, theme);
    EXPECT_EQ(card_rows(1, 10), (Rows{"┌A♥──┐", "│    │", "│    │", "└──♥A┘"}));
    EXPECT_EQ(card_rows(1, 18), (Rows{"┌10♦─┐", "│    │", "│    │", "└─♦10┘"}));
    EXPECT_EQ(card_rows(1, 26), (Rows{"┌Q♠──┐", "│    │", "│    │", "└──♠Q┘"}));
    for (int r = 1; r <= 4; ++r) {
        // All 24 cells are checked, as the blanks inside the frame must carry the suit's pair as
        // well.
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(cell_pair(r, 10 + c), PAIR_RED);
            EXPECT_EQ(cell_pair(r, 18 + c), PAIR_RED);
            EXPECT_EQ(cell_pair(r, 26 + c), PAIR_BLACK);
            EXPECT_FALSE(cell_reverse(r, 10 + c));
        }
    }
    // The list starts with a head node, so the first real card is cards->next. Its position is
    // kept in layout units: x is 1 here, not screen column 10.
    EXPECT_EQ(t.pile(0)->cards->next->x, 1);
    EXPECT_EQ(t.pile(0)->cards->next->y, 0);
}

// Rank labels written in UTF-8 show as the characters they are, like the glyphs and
// frames: one screen column per character, in corner labels and in text elements.
TEST_F(DrawTest, UnicodeRankLabelsShowAsTheirCharacters) {
    // Only the parts that hearts need are filled in, since all three top cards are hearts.
    Theme theme = Theme();
    theme.width = 6;
    theme.heart.emplace("♥");
    theme.rank_labels[0] = "é";
    theme.rank_labels[9] = "Ⅹ"; // not in the code page: a question mark
    theme.rank_labels[10] = "Ω";
    theme.red.top.emplace("┌────┐");
    theme.red.middle.emplace("│    │");
    theme.red.bottom.emplace("└────┘");
    testing::internal::CaptureStdout();
    // The conversion has to run before any drawing. It reports the one character it cannot map and
    // leaves a question mark in its place.
    convert_theme_utf8(theme);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown code point: 2169\n");
    DealtTable t;
    t.add(PileKind::cell, 1, 0, 1); // A♥
    t.add(PileKind::cell, 2, 0, 9); // 10♥
    t.add(PileKind::cell, 3, 0, 1); // J♥
    t.deal();
    for (Pile* p = t.table; p; p = p->next)
        draw_pile(p, theme);
    EXPECT_EQ(card_rows(1, 10), (Rows{"┌é♥──┐", "│    │", "│    │", "└──♥é┘"}));
    EXPECT_EQ(card_rows(1, 18), (Rows{"┌?♥──┐", "│    │", "│    │", "└──♥?┘"}));
    EXPECT_EQ(card_rows(1, 26), (Rows{"┌Ω♥──┐", "│    │", "│    │", "└──♥Ω┘"}));

    // A right-aligned text element ends on its column: é counts as one column.
    FaceText corner;
    // x = -2 counts from the right edge, which is column 4 of a 6-column card. Aligned right, the
    // text ends there: the heart in column 3 and the é in column 4. If é counted as its two bytes,
    // the text would start a column too early.
    corner.format = TextFormat::suit_rank;
    corner.x = -2;
    corner.y = 0;
    corner.align = TextAlign::right;
    // Once a face has text elements, they replace the standard corner labels, so the expected row
    // has nothing in column 1.
    theme.red.texts.push_back(corner);
    term_clear();
    draw_pile(t.table, theme);
    EXPECT_EQ(cells_text(1, 10, 6), "┌──♥é┐");
}

TEST_F(DrawTest, EmptyPlaceShowsTheRankItStartsWith) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::foundation, 0, 0, 0); // first rank ace
    // add returns the new pile, which lets the rule be changed before the deal. A foundation left
    // alone starts with the ace.
    t.add(PileKind::foundation, 1, 0, 0).first_rank = RankRule::k;
    t.add(PileKind::foundation, 2, 0, 0).first_rank = RankRule::any;
    t.add(PileKind::tableau, 3, 0, 0);
    t.deal();
    for (Pile* p = t.table; p; p = p->next)
        draw_pile(p, theme);
    EXPECT_EQ(card_rows(1, 2), (Rows{"▒A▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒"}));
    EXPECT_EQ(card_rows(1, 10), (Rows{"▒K▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒"}));
    // With any rank allowed there is no single rank to show, and a tableau shows none either.
    EXPECT_EQ(card_rows(1, 18), (Rows{"▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒"}));
    EXPECT_EQ(card_rows(1, 26), (Rows{"▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒"}));
    // This is the cell of the label "A", which shares the pair of the empty place around it.
    EXPECT_EQ(cell_pair(1, 3), PAIR_EMPTY);
    EXPECT_EQ(cell_pair(4, 31), PAIR_EMPTY);
}

TEST_F(DrawTest, TableauOfFiveCardsCoversEightRows) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 0, 0, 5, 2); // A♥ 2♥ face down, 3♥ 4♥ 5♥ face up
    t.deal();
    draw_pile(t.table, theme);
    // Four covered cards show one row each and the top card all four, 4 + 4 = 8 rows. The ninth
    // row is read to see that nothing is drawn below.
    EXPECT_EQ(card_rows(1, 2, 9), (Rows{"░░░░░░", "░░░░░░", "┌3♥──┐", "┌4♥──┐", "┌5♥──┐", "│    │",
                                        "│    │", "└──♥5┘", "      "}));
    EXPECT_EQ(cell_pair(1, 2), PAIR_BACK);
    EXPECT_EQ(cell_pair(3, 2), PAIR_RED);
    // The extents are in layout units: the last card starts at row 4 and ends at 4 + 3 = 7, in
    // layout column 0.
    EXPECT_EQ(view_state.max_y, 7);
    EXPECT_EQ(view_state.max_x, 0);
    int row = 0;
    for (Card* c = t.table->cards->next; c; c = c->next, ++row) {
        EXPECT_EQ(c->y, row);
        EXPECT_EQ(c->x, 0);
    }
}

TEST_F(DrawTest, CardUnderTheCursorAndThePileThatTakesIt) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 0, 0, 5);
    t.add(PileKind::foundation, 1, 0, 0);
    t.deal();
    Card* first = t.pile(0)->cards->next;
    // The top card covers layout rows 4 to 7, so the cursor finds it at both ends of that range.
    Card* top = last_card(t.pile(0)->cards);
    struct Case {
        int line;
        int cursor_x, cursor_y;
        Card* card;
        Pile* pile;
    };
    // For an empty foundation the card found is the pile's head node, not null. It takes up rows 0
    // to 3, so row 4 finds nothing, unlike the tableau, which also claims the rows below its
    // cards.
    const Case cases[] = {
        {__LINE__, 0, 0, first, t.pile(0)},
        {__LINE__, 0, 4, top, t.pile(0)},
        {__LINE__, 0, 7, top, t.pile(0)},
        {__LINE__, 0, 20, nullptr, t.pile(0)}, // below a tableau: the tableau takes it
        {__LINE__, 1, 3, t.pile(1)->cards, t.pile(1)},
        {__LINE__, 1, 4, nullptr, nullptr},
        {__LINE__, 2, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // view_state outlives a pass of the loop. Without the reset, the rows that expect null
        // would still see the card or pile found by the row before.
        reset_frame_fields();
        view_state.cursor_x = c.cursor_x;
        view_state.cursor_y = c.cursor_y;
        for (Pile* p = t.table; p; p = p->next)
            draw_pile(p, theme);
        EXPECT_EQ(view_state.card_under_cursor, c.card);
        EXPECT_EQ(view_state.pile_under_cursor, c.pile);
    }
}

TEST_F(DrawTest, CardBelowTheScreenIsNotDrawnButStillUnderTheCursor) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::cell, 0, 5, 1); // layout row 25, screen row 26
    t.deal();
    view_state.cursor_x = 0;
    view_state.cursor_y = 26;
    Card* card = t.table->cards->next;
    draw_pile(t.table, theme);
    EXPECT_EQ(view_state.card_under_cursor, card);
    // The card is recorded although it is off the screen, but the pile is not, so code that reads
    // both cannot take them to be set together.
    EXPECT_EQ(view_state.pile_under_cursor, nullptr);
    // The extent counts undrawn cards too: 25 + 4 - 1 = 28.
    EXPECT_EQ(view_state.max_y, 28);
    EXPECT_EQ(card->y, 25);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(test::row_text(r), "") << r;
}

TEST_F(DrawTest, RowsAboveTheScreenAreSkippedOneByOne) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::cell, 0, 0, 1);
    t.deal();
    // Layout row 0 is at screen row 0 + 1 - 3 = -2, so the first two rows of the card are cut off
    // and screen row 0 shows its third.
    view_state.scroll = -3; // the card's rows are screen rows -2 to 1
    draw_pile(t.table, theme);
    EXPECT_EQ(cells_text(0, 2, 6), "│    │");
    EXPECT_EQ(cells_text(1, 2, 6), "└──♥A┘");
}

TEST_F(DrawTest, StockShowsTheBackOfItsTopCard) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::stock, 0, 0, 3);
    t.add(PileKind::stock, 1, 0, 0);
    t.deal();
    Card* top = last_card(t.pile(0)->cards);
    // The deal leaves the top card face up. If it did not, the check after drawing would pass
    // without draw_pile having turned anything.
    ASSERT_EQ(top->face_up, 1);
    draw_pile(t.pile(0), theme);
    draw_pile(t.pile(1), theme);
    // Drawing changes the model here: the stock's top card is turned face down.
    EXPECT_EQ(top->face_up, 0);
    EXPECT_EQ(t.pile(0)->cards->next->face_up, 1); // the cards below are not drawn
    EXPECT_EQ(card_rows(1, 2), (Rows{"░░░░░░", "░░░░░░", "░░░░░░", "░░░░░░"}));
    EXPECT_EQ(card_rows(1, 10), (Rows{"▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒", "▒▒▒▒▒▒"}));
}

TEST_F(DrawTest, OnlyTheSelectedCardIsInReverseVideo) {
    Theme theme = box_theme();
    DealtTable t;
    t.add(PileKind::tableau, 0, 0, 3);
    t.deal();
    // The first next skips the head node and the ace. The selected card is covered, so only its
    // one visible row, screen row 2, may be reversed.
    view_state.selected_card = t.table->cards->next->next; // 2♥, under 3♥
    draw_pile(t.table, theme);
    for (int c = 2; c < 8; ++c) {
        EXPECT_FALSE(cell_reverse(1, c));
        EXPECT_TRUE(cell_reverse(2, c));
        for (int r = 3; r <= 6; ++r)
            EXPECT_FALSE(cell_reverse(r, c));
    }
    // Text written after the pile must come out normal, which shows that the reverse attribute was
    // switched off again.
    term_put_at(10, 0, "x");
    EXPECT_FALSE(cell_reverse(10, 0));
}

TEST_F(DrawTest, TextElementsArePlacedFromTheCardsEdges) {
    struct Case {
        int line;
        FaceText text;
        bool whole;
        Rows rows;
    };
    using F = TextFormat;
    using A = TextAlign;
    // Negative positions count from the far edge, -1 being the last column or row, and a
    // right-aligned text ends on its column. So rank_suit at -2 puts the A in column 3 and the
    // heart in column 4. A card that is not whole has just its top row, and elements on other rows
    // are left out.
    const Case cases[] = {
        {__LINE__, {F::rank_suit, -2, 0, A::right}, true, {"┌──A♥┐", "│    │", "│    │", "└────┘"}},
        {__LINE__, {F::suit_rank, 0, -1, A::left}, true, {"┌────┐", "│    │", "│    │", "♥A───┘"}},
        {__LINE__, {F::suit, -1, -1, A::right}, true, {"┌────┐", "│    │", "│    │", "└────♥"}},
        {__LINE__, {F::rank, 1, 1, A::left}, true, {"┌────┐", "│A   │", "│    │", "└────┘"}},
        {__LINE__, {F::rank, 2, 0, A::right}, true, {"┌─A──┐", "│    │", "│    │", "└────┘"}},
        {__LINE__, {F::suit_rank, 1, 0, A::left}, false, {"┌♥A──┐"}},
        {__LINE__, {F::rank, 1, -1, A::left}, false, {"┌────┐"}},
        {__LINE__, {F::rank, 1, 1, A::left}, false, {"┌────┐"}},
        {__LINE__, {F::none, 1, 0, A::left}, true, {"┌────┐", "│    │", "│    │", "└────┘"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears the last case's card; its lower rows would otherwise show beneath a card of which
        // only the top row is drawn.
        term_erase();
        Theme theme = box_theme();
        theme.red.texts = {c.text};
        Card card;
        card.suit = HEART;
        card.rank = 1;
        draw_card(5, 20, &card, c.whole, theme);
        // The expected list sets how many rows are read, one for a covered card and four for a
        // whole one.
        EXPECT_EQ(card_rows(5, 20, static_cast<int>(c.rows.size())), c.rows);
        if (!c.whole) {
            EXPECT_EQ(cells_text(6, 20, 6), "      ");
        }
    }
}

TEST_F(DrawTest, TheTextElementWrittenFirstStaysOnTop) {
    Theme theme = box_theme();
    // Newest first: the suit element was written last, the rank element first.
    theme.black.texts = {{TextFormat::suit, 1, 0, TextAlign::left},
                         {TextFormat::rank, 1, 0, TextAlign::left}};
    Card card;
    card.suit = CLUB;
    card.rank = 13;
    // Both elements aim at column 1. The list is drawn from front to back, so the rank, last in
    // the list, overwrites the suit.
    draw_card(0, 0, &card, true, theme);
    EXPECT_EQ(cells_text(0, 0, 6), "┌K───┐");
}

} // namespace
} // namespace qarn
