/*
 * Checks how a game's pile rules and a deck become a table of dealt piles: which cards each pile
 * gets, which lie face down, and what is left over. Most tests fill a GameRule through add_pile,
 * move it into a TestDeal, then compare the piles as text or by count. Piles and deck are linked
 * lists headed by a placeholder card, so count_cards on a whole list gives one more than its real
 * cards. Dealing moves cards from the deck list to the pile lists, and the two are freed
 * separately.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/table.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::add_pile;
using test::cards_text;
using test::TestDeal;

class TableTest : public test::EngineTest {};

// The 52-card deck shuffled with seed 1 (test_card.cpp checks it independently).
constexpr const char* seed1_deck =
    "2d Ac 3d 6c 5h As 8s Kh Qh 5s 8c 5c Jc 4c Kd 2s 3s 10s Js 6h 10h 8h 9c 9h 7c 8d 10d 10c "
    "3c 9s Qd Jh 2h 4h Qs 3h Ah Ad 4s 9d 5d Ks 7s 7h 7d 2c 6s 6d Qc Kc 4d Jd";

// Piles are filled one after another, each taking its cards in a run from the top of the deck, not
// one card per pile in turn. Brackets in the text mark face-down cards.
TEST_F(TableTest, PilesTakeCardsInTableOrder) {
    GameRule game;
    for (int i = 0; i < 7; i++) {
        PileRule& t = add_pile(game, PileKind::tableau);
        t.deal = static_cast<int16_t>(i + 1);
        // A negative hide counts the cards left face up at the end, so the pile of 7 hides 6 and
        // the pile of 1 hides none.
        t.hide = -1;
    }
    add_pile(game, PileKind::foundation);
    // DEAL_REST takes whatever the piles before it left, so the stock has to come after the
    // tableau piles here.
    add_pile(game, PileKind::stock).deal = DEAL_REST;
    add_pile(game, PileKind::waste);
    TestDeal deal(std::move(game), 1);

    EXPECT_EQ(deal.text(),
              "tableau: 2d\n"
              "tableau: [Ac] 3d\n"
              "tableau: [6c] [5h] As\n"
              "tableau: [8s] [Kh] [Qh] 5s\n"
              "tableau: [8c] [5c] [Jc] [4c] Kd\n"
              "tableau: [2s] [3s] [10s] [Js] [6h] 10h\n"
              "tableau: [8h] [9c] [9h] [7c] [8d] [10d] 10c\n"
              "foundation:\n"
              "stock: 3c 9s Qd Jh 2h 4h Qs 3h Ah Ad 4s 9d 5d Ks 7s 7h 7d 2c 6s 6d Qc Kc 4d Jd\n"
              "waste:\n");
    EXPECT_EQ(deal.deck->next, nullptr);
    // Starting at next skips the placeholder: 52 cards less 1+2+...+7 = 28 leaves 24.
    EXPECT_EQ(count_cards(deal.pile(8)->cards->next), 24);
}

// Definition order alone decides who is served: the tableau asks for 5 cards but finds the deck
// used up.
TEST_F(TableTest, StockDefinedFirstTakesTheWholeDeck) {
    GameRule game;
    add_pile(game, PileKind::stock).deal = DEAL_REST;
    add_pile(game, PileKind::tableau).deal = 5;
    TestDeal deal(std::move(game), 1);
    EXPECT_EQ(count_cards(deal.pile(0)->cards), 53);
    EXPECT_TRUE(pile_empty(deal.pile(1)));
    EXPECT_EQ(cards_text(deal.pile(0)->cards), seed1_deck);
}

// With 5 cards, hide 2 turns down the first two, while hide -2 leaves the last two up and turns
// down three. A hide beyond the pile size is clamped: 3 of 2 hides both, -5 of 2 hides none.
TEST_F(TableTest, HideCountsFromEitherEnd) {
    struct Case {
        // Holds __LINE__, so that a failure in the loop names the row it came from.
        int line;
        int deal;
        int hide;
        std::string pile;
    };
    // The first cards of the seed-1 deck are 2d Ac 3d 6c 5h.
    const Case cases[] = {
        {__LINE__, 5, 0, "tableau: 2d Ac 3d 6c 5h"},
        {__LINE__, 5, 2, "tableau: [2d] [Ac] 3d 6c 5h"},
        {__LINE__, 5, -2, "tableau: [2d] [Ac] [3d] 6c 5h"},
        {__LINE__, 2, 3, "tableau: [2d] [Ac]"},
        {__LINE__, 2, 2, "tableau: [2d] [Ac]"},
        {__LINE__, 2, -5, "tableau: 2d Ac"},
        {__LINE__, 2, -2, "tableau: 2d Ac"},
        {__LINE__, 0, 3, "tableau:"},
        {__LINE__, -4, -1, "tableau:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_engine_state();
        GameRule game;
        PileRule& t = add_pile(game, PileKind::tableau);
        t.deal = static_cast<int16_t>(c.deal);
        t.hide = static_cast<int16_t>(c.hide);
        TestDeal deal(std::move(game), 1);
        EXPECT_EQ(test::pile_text(deal.table), c.pile);
        // A negative deal takes nothing, so the count stays 53; a deal of 5 leaves 48, placeholder
        // included.
        EXPECT_EQ(count_cards(deal.deck), 53 - (c.deal > 0 ? c.deal : 0));
    }
}

TEST_F(TableTest, DealsFaceUpWhateverTheDeckSays) {
    GameRule game;
    add_pile(game, PileKind::tableau).deal = 2;
    Card* deck = build_deck(1, 1);
    // The first real card follows the placeholder. If dealing kept its flag, the text would show
    // [Ah].
    deck->next->face_up = 0;
    Pile* table = new_game_table(game, deck);
    EXPECT_EQ(test::pile_text(table), "tableau: Ah 2h");
    free_game_table(table);
    free_cards(deck);
}

// The placeholder's rank is 1 for a, 13 for k and the number itself for 7; rules that name no
// single rank give 0.
TEST_F(TableTest, PlaceholdersCarryKindAndFirstRank) {
    struct Case {
        int line;
        PileKind kind;
        RankRule first_rank;
        uint8_t suit;
        uint8_t rank;
    };
    const Case cases[] = {
        {__LINE__, PileKind::tableau, RankRule::any, TABLEAU_PLACEHOLDER, 0},
        {__LINE__, PileKind::tableau, RankRule::k, TABLEAU_PLACEHOLDER, 13},
        {__LINE__, PileKind::foundation, RankRule::a, PILE_PLACEHOLDER, 1},
        {__LINE__, PileKind::foundation, RankRule::any, PILE_PLACEHOLDER, 0},
        {__LINE__, PileKind::foundation, RankRule::empty, PILE_PLACEHOLDER, 0},
        {__LINE__, PileKind::stock, RankRule::none, PILE_PLACEHOLDER, 0},
        {__LINE__, PileKind::cell, RankRule{7}, PILE_PLACEHOLDER, 7},
        {__LINE__, PileKind::waste, RankRule::down, PILE_PLACEHOLDER, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GameRule game;
        add_pile(game, c.kind).first_rank = c.first_rank;
        TestDeal deal(std::move(game));
        const Pile* p = deal.table;
        EXPECT_EQ(p->cards->suit, c.suit);
        EXPECT_EQ(p->cards->rank, c.rank);
        EXPECT_EQ(p->cards->prev, nullptr);
        EXPECT_TRUE(pile_empty(p));
        // The pile points at the rule owned by the game and holds no copy, so the game must
        // outlive the table.
        EXPECT_EQ(p->rule, deal.game.piles[0].get());
        EXPECT_EQ(p->redeals, 0);
        EXPECT_EQ(p->next, nullptr);
    }
}

// One suit gives 13 cards, dealt as 10, then 3, then none.
TEST_F(TableTest, ShortDeckLeavesLaterPilesEmpty) {
    GameRule game;
    game.deck_suits = DECK_HEARTS;
    add_pile(game, PileKind::tableau).deal = 10;
    add_pile(game, PileKind::tableau).deal = 10;
    add_pile(game, PileKind::tableau).deal = 10;
    TestDeal deal(std::move(game), 3);
    EXPECT_EQ(count_cards(deal.pile(0)->cards->next), 10);
    EXPECT_EQ(count_cards(deal.pile(1)->cards->next), 3);
    EXPECT_TRUE(pile_empty(deal.pile(2)));
}

TEST_F(TableTest, UndealtCardsStayInTheDeck) {
    // Two decks dealt to piles that take 52 cards: the other 52 stay with the deck
    // and are released with it (the leak checker watches this).
    GameRule game;
    game.decks = 2;
    for (int i = 0; i < 4; i++)
        add_pile(game, PileKind::tableau).deal = 13;
    TestDeal deal(std::move(game), 99);
    // Two decks make 104 cards; 4 x 13 = 52 are dealt, and 52 plus the placeholder remain.
    EXPECT_EQ(count_cards(deal.deck), 53);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(count_cards(deal.pile(i)->cards), 14);
}

TEST_F(TableTest, EmptyGameAndEmptyDeck) {
    GameRule none;
    Card* deck = build_deck(1, 15);
    // Without piles there is no table, only null, which free_game_table accepts; the deck still
    // has to be freed.
    EXPECT_EQ(new_game_table(none, deck), nullptr);
    free_game_table(nullptr);
    free_cards(deck);

    GameRule game;
    // Zero decks yield no cards, so even DEAL_REST leaves the stock empty.
    game.decks = 0;
    add_pile(game, PileKind::stock).deal = DEAL_REST;
    TestDeal deal(std::move(game), 1);
    EXPECT_EQ(deal.text(), "stock:\n");
}

} // namespace
} // namespace qarn
