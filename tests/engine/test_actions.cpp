/*
 * Checks the player's actions (turning and redealing the stock, turning cards up, the shortcuts,
 * the automatic step and the win test) on small games built by hand. A test fills a GameRule,
 * moves it into a TestDeal, lays out cards with place_cards, which asks no rule and records
 * nothing, and then calls the action. Results are read from the table's text and from the score,
 * history and message in the global engine state. The fixture resets that state around a test, but
 * a loop over cases inside one test has to reset it itself where a case checks score or history.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/actions.h"
#include "engine/engine_state.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::add_pile;
using test::card_at;
using test::place_cards;
using test::TestDeal;

class ActionTest : public test::EngineTest {};

// For an empty pile this is the placeholder at the head of the list, not null, so the actions
// under test are also handed placeholders.
Card* top_of(const Pile* pile) {
    return last_card(pile->cards);
}

// A stock dealing `turn` cards to one waste; stock cards lie face down.
GameRule stock_and_waste(int16_t turn, int16_t redeal = -1) {
    GameRule game;
    // The stock is added first, so it is pile 0 and the waste pile 1 in the tests that use this
    // game.
    PileRule& stock = add_pile(game, PileKind::stock);
    stock.turn = turn;
    stock.redeal = redeal;
    add_pile(game, PileKind::waste);
    return game;
}

TEST_F(ActionTest, ThreeCardTurnIsOneStep) {
    TestDeal deal(stock_and_waste(3));
    Pile* stock = deal.pile(0);
    place_cards(stock, "[2c] [3c] [4c] [5c] [6c]");
    ASSERT_TRUE(turn_stock(top_of(stock), stock, deal.table));
    // Cards leave the stock's top one at a time, 6c, then 5c, then 4c, so their order is reversed
    // on the waste and 4c ends on top.
    EXPECT_EQ(deal.text(), "stock: [2c] [3c]\nwaste: 6c 5c 4c\n");
    EXPECT_EQ(test::undo_steps(), 1);
    EXPECT_EQ(engine_state.score, 0);

    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), "stock: [2c] [3c] [4c] [5c] [6c]\nwaste:\n");
    // The turn scored nothing and its undo costs 20 points; the redo below brings the score back
    // to 0.
    EXPECT_EQ(engine_state.score, -20);
    EXPECT_TRUE(redo());
    EXPECT_EQ(deal.text(), "stock: [2c] [3c]\nwaste: 6c 5c 4c\n");
    EXPECT_EQ(engine_state.score, 0);

    // Two left: the turn deals them and the stock is empty.
    ASSERT_TRUE(turn_stock(top_of(stock), stock, deal.table));
    EXPECT_EQ(deal.text(), "stock:\nwaste: 6c 5c 4c 3c 2c\n");
    EXPECT_EQ(test::undo_steps(), 2);
    // An empty stock refuses the turn without a message, even though a waste is there to deal to.
    EXPECT_FALSE(turn_stock(top_of(stock), stock, deal.table));
    EXPECT_STREQ(take_message(), "");
}

TEST_F(ActionTest, TurnWithOneCardLeft) {
    TestDeal deal(stock_and_waste(3));
    place_cards(deal.pile(0), "[Qh]");
    EXPECT_TRUE(turn_stock(top_of(deal.pile(0)), deal.pile(0), deal.table));
    EXPECT_EQ(deal.text(), "stock:\nwaste: Qh\n");
}

// A pass gives one card to each tableau pile. With twelve cards and a turn of 11, the first pass
// deals Qc down to 3c; ten is still below 11, so a second pass puts 2c and Ac on the first two
// piles and the stock runs out. With a turn of 2 the first pass is already enough, and Ac and 2c
// stay in the stock.
TEST_F(ActionTest, TurnToTenTableauPiles) {
    struct Case {
        int line;
        const char* stock;
        int16_t turn;
        std::string tableaus; // each pile bottom to top joined by "+", "-" when empty
    };
    const Case cases[] = {
        {__LINE__, "[Ah] [2h] [3h] [4h]", 1, "4h 3h 2h Ah - - - - - -"},
        {__LINE__, "[Ac] [2c] [3c] [4c] [5c] [6c] [7c] [8c] [9c] [10c] [Jc] [Qc]", 1,
         "Qc Jc 10c 9c 8c 7c 6c 5c 4c 3c"},
        // turn is compared between passes only: a pass deals to all ten piles.
        {__LINE__, "[Ac] [2c] [3c] [4c] [5c] [6c] [7c] [8c] [9c] [10c] [Jc] [Qc]", 2,
         "Qc Jc 10c 9c 8c 7c 6c 5c 4c 3c"},
        {__LINE__, "[Ac] [2c] [3c] [4c] [5c] [6c] [7c] [8c] [9c] [10c] [Jc] [Qc]", 11,
         "Qc+2c Jc+Ac 10c 9c 8c 7c 6c 5c 4c 3c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The undo that ends a case leaves a redo step and a lowered score behind, which must not
        // reach the next case's deal.
        reset_engine_state();
        GameRule game;
        PileRule& stock = add_pile(game, PileKind::stock);
        stock.to = PileKind::tableau;
        stock.turn = c.turn;
        for (int i = 0; i < 10; i++) {
            PileRule& t = add_pile(game, PileKind::tableau);
            // Any rank may follow any other, so the second pass can put 2c on Qc.
            t.next_rank = RankRule::any;
            t.from = PileKind::stock;
        }
        // A waste is present to show that the stock's own destination decides where cards go; as
        // pile 11 it must stay empty.
        add_pile(game, PileKind::waste);
        TestDeal deal(std::move(game));
        place_cards(deal.pile(0), c.stock);
        ASSERT_TRUE(turn_stock(top_of(deal.pile(0)), deal.pile(0), deal.table));
        std::string got;
        for (int i = 1; i <= 10; i++) {
            std::string cards = test::cards_text(deal.pile(i)->cards);
            // Cards within a pile are joined by "+", so that a space separates piles only.
            for (char& ch : cards)
                if (ch == ' ') ch = '+';
            got += (i > 1 ? " " : "") + (cards.empty() ? "-" : cards);
        }
        EXPECT_EQ(got, c.tableaus);
        EXPECT_TRUE(pile_empty(deal.pile(11)));
        EXPECT_EQ(test::undo_steps(), 1);
        ASSERT_TRUE(undo());
        // One undo takes back the whole turn, up to twelve cards, and returns them face down in
        // their first order.
        EXPECT_EQ(test::pile_text(deal.pile(0)), std::string("stock: ") + c.stock);
    }
}

TEST_F(ActionTest, RefusedTurnIsRolledBack) {
    GameRule game;
    PileRule& stock = add_pile(game, PileKind::stock);
    stock.to = PileKind::tableau;
    add_pile(game, PileKind::tableau).next_rank = RankRule::any;
    // Only a king may open this pile, so while it is empty it stops a pass after the first tableau
    // has already taken a card.
    add_pile(game, PileKind::tableau).first_rank = RankRule::k;
    add_pile(game, PileKind::tableau).next_rank = RankRule::any;
    TestDeal deal(std::move(game));
    Pile* s = deal.pile(0);
    place_cards(deal.pile(1), "9d 8s");
    place_cards(deal.pile(3), "5c");
    place_cards(s, "[4h] [Qs] [Jh]");
    // Something to redo: the refused turn throws it away as well.
    ASSERT_TRUE(move_cards(deal.pile(3), card_at(deal.pile(1), 1), deal.pile(1), deal.table));
    ASSERT_TRUE(undo());
    ASSERT_NE(engine_state.history.redo, nullptr);
    const std::string before = deal.text();

    // Jh goes on the first tableau, Qs is refused by the empty second one.
    EXPECT_FALSE(turn_stock(top_of(s), s, deal.table));
    EXPECT_EQ(deal.text(), before);
    // The explicit undo above cost 20 points, and taking Jh back off the first tableau cost
    // another 20.
    EXPECT_EQ(engine_state.score, -40); // the rollback is an undo
    EXPECT_STREQ(take_message(), "Invalid destination");
    // Both stacks end empty: the card already dealt is taken back, and it is not left as a step
    // that redo could make again.
    EXPECT_EQ(engine_state.history.undo, nullptr);
    EXPECT_EQ(engine_state.history.redo, nullptr);
    EXPECT_FALSE(redo());

    // Refused at the first card: nothing to undo, and the redo stack is emptied.
    place_cards(deal.pile(2), "Kc");
    // The turn-up and its undo leave the 7d face down again on 8s with a step on the redo stack,
    // so the emptying of that stack can be seen.
    place_cards(deal.pile(1), "[7d]");
    ASSERT_TRUE(turn_up(top_of(deal.pile(1))));
    ASSERT_TRUE(undo());
    const std::string again = deal.text();
    // Jh meets the face-down 7d on the first tableau.
    EXPECT_FALSE(turn_stock(top_of(s), s, deal.table));
    EXPECT_STREQ(take_message(), "Invalid destination");
    EXPECT_EQ(deal.text(), again);
    EXPECT_EQ(engine_state.history.redo, nullptr);
    // From -40, the turn-up earned 5 and its undo cost 20, giving -55. The refusal at the first
    // card rolled nothing back and so cost nothing.
    EXPECT_EQ(engine_state.score, -55);
}

TEST_F(ActionTest, StockWithoutWaste) {
    GameRule game;
    add_pile(game, PileKind::stock);
    add_pile(game, PileKind::tableau);
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "[5d]");
    EXPECT_FALSE(turn_stock(top_of(deal.pile(0)), deal.pile(0), deal.table));
    EXPECT_STREQ(take_message(), "");
    // With no waste there is nothing to redeal from. The refusal gives the same message as a
    // used-up limit, but the count of redeals stays at 0.
    EXPECT_FALSE(redeal_stock(deal.pile(0), deal.table));
    EXPECT_STREQ(take_message(), "No more redeals");
    EXPECT_EQ(deal.pile(0)->redeals, 0);
    EXPECT_EQ(engine_state.history.undo, nullptr);

    // A turn of 0 is refused silently even where a waste exists.
    TestDeal none(stock_and_waste(0));
    place_cards(none.pile(0), "[5d]");
    EXPECT_FALSE(turn_stock(top_of(none.pile(0)), none.pile(0), none.table));
    EXPECT_STREQ(take_message(), "");
}

TEST_F(ActionTest, RedealLimit) {
    struct Case {
        int line;
        int16_t redeal;
        int allowed; // redeals accepted before the first refusal
    };
    // A limit of 0 refuses the first redeal and a limit of 2 the third. With -1 no redeal is
    // refused, and 25 is just where the loop stops.
    const Case cases[] = {{__LINE__, 0, 0}, {__LINE__, 2, 2}, {__LINE__, -1, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_engine_state();
        TestDeal deal(stock_and_waste(1, c.redeal));
        Pile* stock = deal.pile(0);
        place_cards(stock, "[9s] [10s]");
        int accepted = 0;
        for (int i = 0; i < 25; i++) {
            // The stock is emptied before each redeal, so a refusal can come only from the limit
            // and not from cards still waiting to be turned.
            while (!pile_empty(stock))
                ASSERT_TRUE(turn_stock(top_of(stock), stock, deal.table));
            if (!redeal_stock(stock, deal.table)) break;
            accepted++;
        }
        EXPECT_EQ(accepted, c.allowed);
        EXPECT_EQ(stock->redeals, c.allowed);
        // Turning cards scores nothing here, so the whole score comes from redeals at 50 points
        // each: -100 for two and -1250 for twenty-five.
        EXPECT_EQ(engine_state.score, -50 * c.allowed);
        if (c.allowed < 25) {
            EXPECT_STREQ(take_message(), "No more redeals");
            EXPECT_EQ(deal.text(), "stock:\nwaste: 10s 9s\n");
        }
    }
}

TEST_F(ActionTest, RedealDealsTheSameCardsAgain) {
    GameRule game = stock_and_waste(1);
    // The whole deck goes to the stock, and hiding 52 cards keeps all of it face down as in a real
    // deal.
    game.piles[0]->deal = DEAL_REST;
    game.piles[0]->hide = 52;
    TestDeal deal(std::move(game), 321);
    Pile* stock = deal.pile(0);
    std::string first_pass;
    while (!pile_empty(stock)) {
        ASSERT_TRUE(turn_stock(top_of(stock), stock, deal.table));
        first_pass += test::card_text(top_of(deal.pile(1))) + " ";
    }
    ASSERT_TRUE(redeal_stock(stock, deal.table));
    // Counting starts after the placeholder, which would otherwise make 53.
    EXPECT_EQ(count_cards(stock->cards->next), 52);
    std::string second_pass;
    while (!pile_empty(stock)) {
        ASSERT_TRUE(turn_stock(top_of(stock), stock, deal.table));
        second_pass += test::card_text(top_of(deal.pile(1))) + " ";
    }
    // Turning reverses the cards onto the waste, so the redeal has to reverse them back for the
    // second pass to show the same order.
    EXPECT_EQ(second_pass, first_pass);
}

TEST_F(ActionTest, DealtCardsAreRecordedFaceDown) {
    TestDeal deal(stock_and_waste(1));
    place_cards(deal.pile(0), "[8h]");
    ASSERT_TRUE(turn_stock(top_of(deal.pile(0)), deal.pile(0), deal.table));
    // The step keeps the side the card showed in the stock, not the one it shows on the waste.
    // Undo needs it to put back [8h] instead of 8h.
    EXPECT_EQ(engine_state.history.undo->face_up, 0);
    ASSERT_TRUE(undo());
    EXPECT_EQ(test::pile_text(deal.pile(0)), "stock: [8h]");
}

TEST_F(ActionTest, TurnUpOnlyAFaceDownTopCard) {
    GameRule game;
    add_pile(game, PileKind::tableau);
    TestDeal deal(std::move(game));
    Pile* t = deal.pile(0);
    EXPECT_FALSE(turn_up(t->cards)); // an empty pile's placeholder
    place_cards(t, "[3h] [9c] 4d");
    EXPECT_FALSE(turn_up(card_at(t, 1))); // not the top card
    EXPECT_FALSE(turn_up(card_at(t, 2))); // already face up
    // The placeholder is forced face down so that its side cannot be the reason for the refusal;
    // it must be refused for being a placeholder.
    t->cards->face_up = 0;
    EXPECT_FALSE(turn_up(t->cards));
    EXPECT_EQ(engine_state.score, 0);
    EXPECT_EQ(engine_state.history.undo, nullptr);
    EXPECT_STREQ(take_message(), "");
    // Releasing the 4d leaves the 9c as the top card, which can now be turned up for 5 points.
    free_cards(card_at(t, 2));
    EXPECT_TRUE(turn_up(card_at(t, 1)));
    EXPECT_EQ(test::pile_text(t), "tableau: [3h] 9c");
    EXPECT_EQ(engine_state.score, 5);
}

TEST_F(ActionTest, ShortcutsTryPilesInTableOrder) {
    GameRule game;
    add_pile(game, PileKind::tableau).next_suit = SuitRule::diff_color;
    add_pile(game, PileKind::foundation).first_suit = SuitRule::club;
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::cell).first_suit = SuitRule::black;
    add_pile(game, PileKind::cell);
    TestDeal deal(std::move(game));
    Pile* t = deal.pile(0);
    place_cards(t, "Ac 2d Ad");
    // The first foundation opens only with a club, so Ad passes it by and opens the second. 2d
    // then follows Ad, and Ac takes the first, for 10 points a card.
    EXPECT_TRUE(move_to_foundation(card_at(t, 2), t, deal.table));
    EXPECT_TRUE(move_to_foundation(card_at(t, 1), t, deal.table));
    EXPECT_TRUE(move_to_foundation(card_at(t, 0), t, deal.table));
    EXPECT_EQ(deal.text(),
              "tableau:\nfoundation: Ac\nfoundation: Ad 2d\nfoundation:\ncell:\ncell:\n");
    EXPECT_EQ(engine_state.score, 30);

    place_cards(t, "5h 4s");
    // Each refusing foundation replaces the message, so the last one tried decides it. The third
    // is empty and reports the destination; once it holds Ah, the same 4s is refused for its
    // sequence.
    EXPECT_FALSE(move_to_foundation(card_at(t, 1), t, deal.table));
    EXPECT_STREQ(take_message(), "Invalid destination"); // from the last foundation
    place_cards(deal.pile(3), "Ah");
    EXPECT_FALSE(move_to_foundation(card_at(t, 1), t, deal.table));
    EXPECT_STREQ(take_message(), "Invalid sequence");

    EXPECT_TRUE(move_to_cell(card_at(t, 1), t, deal.table));
    EXPECT_TRUE(move_to_cell(card_at(t, 0), t, deal.table)); // a red card skips the first
    EXPECT_EQ(test::pile_text(deal.pile(4)), "cell: 4s");
    EXPECT_EQ(test::pile_text(deal.pile(5)), "cell: 5h");
    place_cards(t, "6c");
    // Both cells are occupied by now, and a cell that holds a card reports a sequence fault, not a
    // missing place.
    EXPECT_FALSE(move_to_cell(card_at(t, 0), t, deal.table));
    EXPECT_STREQ(take_message(), "Invalid sequence");
}

TEST_F(ActionTest, AutoStepTurnsUpBeforeMoving) {
    GameRule game;
    add_pile(game, PileKind::stock);
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::tableau);
    add_pile(game, PileKind::waste);
    add_pile(game, PileKind::foundation);
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "[Ad]"); // the stock is never played from
    place_cards(deal.pile(3), "[Ah] 2c [As]");
    place_cards(deal.pile(4), "2h");

    // The face-down As is turned up first, and that alone is the whole step; moving it to the
    // first foundation takes the next call.
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(deal.text(), "stock: [Ad]\nfoundation:\nfoundation:\ntableau: [Ah] 2c As\n"
                           "waste: 2h\nfoundation:\n");
    EXPECT_EQ(engine_state.score, 5);
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(test::pile_text(deal.pile(1)), "foundation: As");
    EXPECT_EQ(engine_state.score, 15);
    // The foundations hold As, nothing and nothing, so neither two can follow a card or open a
    // pile. Laying Ac by hand below lets 2c go.
    EXPECT_FALSE(auto_step(deal.table)); // neither 2c nor 2h has a place
    place_cards(deal.pile(2), "Ac");
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(test::pile_text(deal.pile(2)), "foundation: Ac 2c");
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(test::pile_text(deal.pile(3)), "tableau: Ah");
    // These two calls send Ah past the occupied foundations to the empty last one, and then 2h
    // from the waste onto it.
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(deal.text(), "stock: [Ad]\nfoundation: As\nfoundation: Ac 2c\ntableau:\nwaste:\n"
                           "foundation: Ah 2h\n");
    EXPECT_FALSE(auto_step(deal.table));
    // Two cards turned up at 5 points and four moved to foundations at 10 make 50. The refused
    // steps and the Ac laid by hand add nothing.
    EXPECT_EQ(engine_state.score, 50);
    EXPECT_EQ(test::undo_steps(), 6); // one undo step each
}

TEST_F(ActionTest, AutoStepMovesAWholeRunToAnAllFoundation) {
    GameRule game;
    add_pile(game, PileKind::tableau);
    PileRule& f = add_pile(game, PileKind::foundation);
    f.first_rank = RankRule::k;
    f.next_suit = SuitRule::none;
    // The foundation takes a complete run or nothing, and valid_group says what a run is: tableau
    // order, all in one suit.
    f.move_group = MoveGroup::all;
    f.valid_group = make_pile_rule(PileKind::tableau);
    f.valid_group->next_suit = SuitRule::same;
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "[3d] Kh Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As");
    // The run has to be found from its king, twelve cards below the top. Kh lies under it in
    // another suit, so it is not part of the group and stays.
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(deal.text(),
              "tableau: [3d] Kh\nfoundation: Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As\n");
    // The thirteen cards count as one move and earn 10 points together, not 10 each.
    EXPECT_EQ(engine_state.score, 10);
    EXPECT_FALSE(auto_step(deal.table));
}

TEST_F(ActionTest, AutoStepOneFoundationTriesOnlyTheTopCard) {
    GameRule game;
    add_pile(game, PileKind::tableau);
    add_pile(game, PileKind::foundation);
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "Ah Ks");
    // By default a foundation takes single cards, so only Ks is tried, and an empty foundation
    // wants an ace.
    EXPECT_FALSE(auto_step(deal.table));
    // The table reads its rules from deal.game at the time of each action, so a change made after
    // the deal takes effect at once. Ah and Ks then move together although they are not in
    // sequence.
    deal.game.piles[1]->move_group = MoveGroup::any;
    EXPECT_TRUE(auto_step(deal.table)); // now the ace is found below the king
    EXPECT_EQ(deal.text(), "tableau:\nfoundation: Ah Ks\n");
}

// The top card's rank is compared with win_rank, and an empty pile is judged by its placeholder,
// whose rank follows from first_rank. To win with a king, an empty pile opened by an ace has rank
// 1 and fails, while one opened by a king has rank 13 and passes.
TEST_F(ActionTest, Victory) {
    struct Case {
        int line;
        RankRule win;
        RankRule first_rank;
        const char* cards;
        bool won;
    };
    const Case cases[] = {
        {__LINE__, RankRule::k, RankRule::a, "Ah 2h Kh", true},
        {__LINE__, RankRule::k, RankRule::a, "Ah 2h Qh", false},
        {__LINE__, RankRule::k, RankRule::a, "", false},   // empty, placeholder rank 1
        {__LINE__, RankRule::k, RankRule::k, "", true},    // placeholder rank 13
        {__LINE__, RankRule::k, RankRule::any, "", false}, // placeholder rank 0
        {__LINE__, RankRule::empty, RankRule::any, "", true},
        {__LINE__, RankRule::empty, RankRule::any, "2c", false},
        {__LINE__, RankRule::any, RankRule::any, "", true},
        {__LINE__, RankRule::any, RankRule::any, "Qs", true},
        {__LINE__, RankRule::a, RankRule::any, "Kd Ad", true},
        {__LINE__, RankRule::none, RankRule::any, "5h", true},
        {__LINE__, RankRule::down, RankRule::any, "5h", false}, // relative: never met
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GameRule game;
        PileRule& t = add_pile(game, PileKind::tableau);
        t.win_rank = c.win;
        t.first_rank = c.first_rank;
        add_pile(game, PileKind::tableau).deal = 3; // no win_rank: never counts
        TestDeal deal(std::move(game), 1);
        place_cards(deal.pile(0), c.cards);
        EXPECT_EQ(is_won(deal.table), c.won);
    }
    // A table without piles is won, because no pile is there to fail the test.
    EXPECT_TRUE(is_won(nullptr));
}

TEST_F(ActionTest, VictoryOnFourFoundations) {
    GameRule game;
    for (int i = 0; i < 4; i++)
        add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::tableau);
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "Qh Kh");
    place_cards(deal.pile(1), "Kd");
    place_cards(deal.pile(2), "Ks");
    // Three foundations show a king, but the fourth is empty, and one failing pile is enough to
    // deny the win.
    EXPECT_FALSE(is_won(deal.table));
    place_cards(deal.pile(3), "Qc");
    EXPECT_FALSE(is_won(deal.table));
    place_cards(deal.pile(3), "Kc");
    // A card left on the tableau does not matter, since that pile has no winning rank by default.
    // Nor do the cards under a king: Kd and Ks lie alone on their foundations.
    place_cards(deal.pile(4), "3d");
    EXPECT_TRUE(is_won(deal.table));
}

} // namespace
} // namespace qarn
