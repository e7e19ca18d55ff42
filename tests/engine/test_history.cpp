/*
 * Checks that undo and redo bring back piles, faces, score and redeal count after moves, turned
 * cards and redeals. Entries pushed on the undo stack of the global engine_state pass to the redo
 * stack on undo and return on redo, so the order of calls within a test matters. Tests lay out a
 * small table, act on it and compare it as text. The last ones empty the stacks, very long ones
 * included.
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

class HistoryTest : public test::EngineTest {};

// A tableau, a foundation and a second tableau.
GameRule small_game() {
    // Apart from the suits, the default rules apply and the tests rely on them: a tableau builds
    // down by one, and an empty foundation takes an ace but not a 3. The order here gives the pile
    // indexes 0, 1 and 2.
    GameRule game;
    add_pile(game, PileKind::tableau).next_suit = SuitRule::diff_color;
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::tableau).next_suit = SuitRule::diff_color;
    return game;
}

TEST_F(HistoryTest, UndoAndRedoAMove) {
    TestDeal deal(small_game());
    place_cards(deal.pile(0), "[9c] 2h Ah");
    Pile* t = deal.pile(0);
    Pile* f = deal.pile(1);
    ASSERT_TRUE(move_cards(f, card_at(t, 2), t, deal.table));
    EXPECT_EQ(engine_state.score, 10);

    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), "tableau: [9c] 2h Ah\nfoundation:\ntableau:\n");
    EXPECT_EQ(engine_state.score, -10); // the 10 points stay, the undo costs 20
    // Nothing is left to undo: the call fails without charging 20 points or leaving a message.
    EXPECT_FALSE(undo());
    EXPECT_EQ(engine_state.score, -10);
    EXPECT_STREQ(take_message(), "");

    EXPECT_TRUE(redo());
    EXPECT_EQ(deal.text(), "tableau: [9c] 2h\nfoundation: Ah\ntableau:\n");
    // Redo gives the 20 points of the undo back, -10 + 20 = 10, and does not score the move again.
    EXPECT_EQ(engine_state.score, 10);
    EXPECT_FALSE(redo());
    EXPECT_EQ(engine_state.score, 10);
    EXPECT_EQ(test::undo_steps(), 1);
}

TEST_F(HistoryTest, GroupMovesBackWithItsFaceFlag) {
    GameRule game = small_game();
    game.piles[0]->move_group = MoveGroup::group;
    game.piles[2]->move_group = MoveGroup::group;
    TestDeal deal(std::move(game));
    Pile* a = deal.pile(0);
    Pile* b = deal.pile(2);
    place_cards(a, "Kd [7h] 6s 5h");
    place_cards(b, "8c");
    // The caller decides about faces: a face-down card may be moved and keeps its face.
    ASSERT_TRUE(move_cards(b, card_at(a, 1), a, deal.table));
    EXPECT_EQ(test::pile_text(b), "tableau: 8c [7h] 6s 5h");
    Card* seven = card_at(b, 1);
    seven->face_up = 1; // turned by hand after the move; the entry still says down
    // Undo exchanges the card's face with the one in the entry: 7h goes back face down and the
    // entry now holds face up. That is why the redo below shows 7h without brackets.
    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), "tableau: Kd [7h] 6s 5h\nfoundation:\ntableau: 8c\n");
    EXPECT_TRUE(redo());
    EXPECT_EQ(deal.text(), "tableau: Kd\nfoundation:\ntableau: 8c 7h 6s 5h\n");
}

TEST_F(HistoryTest, ANewEntryEndsRedo) {
    TestDeal deal(small_game());
    place_cards(deal.pile(0), "3c Ah");
    place_cards(deal.pile(2), "2s");
    Pile* t = deal.pile(0);
    ASSERT_TRUE(move_cards(deal.pile(1), card_at(t, 1), t, deal.table));
    ASSERT_TRUE(undo());
    ASSERT_NE(engine_state.history.redo, nullptr);
    ASSERT_TRUE(move_cards(deal.pile(2), card_at(t, 1), t, deal.table));
    EXPECT_EQ(engine_state.history.redo, nullptr);
    EXPECT_FALSE(redo());
    EXPECT_EQ(deal.text(), "tableau: 3c\nfoundation:\ntableau: 2s Ah\n");

    // A refused move keeps the redo stack.
    ASSERT_TRUE(undo());
    // An empty foundation does not take 3c. No entry is made, so the undone move of Ah onto 2s can
    // still be redone.
    EXPECT_FALSE(move_cards(deal.pile(1), card_at(t, 0), t, deal.table));
    EXPECT_NE(engine_state.history.redo, nullptr);
    EXPECT_TRUE(redo());
}

TEST_F(HistoryTest, MergedStepsUndoNewestFirstAndRedoOldestFirst) {
    GameRule game;
    add_pile(game, PileKind::tableau).next_rank = RankRule::any;
    add_pile(game, PileKind::tableau).next_rank = RankRule::any;
    TestDeal deal(std::move(game));
    Pile* a = deal.pile(0);
    Pile* b = deal.pile(1);
    place_cards(a, "Ah 2h 3h");
    merge_last_entries(); // nothing to merge
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(move_cards(b, last_card(a->cards), a, deal.table));
        if (i > 0) merge_last_entries();
    }
    EXPECT_EQ(deal.text(), "tableau:\ntableau: 3h 2h Ah\n");
    EXPECT_EQ(test::undo_steps(), 1);
    merge_last_entries(); // a single step stays as it is
    EXPECT_EQ(test::undo_steps(), 1);

    // Ah has to go back first. The entry of 3h names 2h as the card it lay on, and 2h is still
    // above 3h until its own entry has been undone.
    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), "tableau: Ah 2h 3h\ntableau:\n");
    // The charge is for each step, not each entry: three entries cost 20 once.
    EXPECT_EQ(engine_state.score, -20);
    EXPECT_TRUE(redo());
    EXPECT_EQ(deal.text(), "tableau:\ntableau: 3h 2h Ah\n");
    EXPECT_EQ(engine_state.score, 0);
}

TEST_F(HistoryTest, FaceChangeUndoKeepsItsPoints) {
    TestDeal deal(small_game());
    place_cards(deal.pile(0), "5s [4d]");
    Card* four = card_at(deal.pile(0), 1);
    ASSERT_TRUE(turn_up(four));
    EXPECT_EQ(engine_state.score, 5);
    // A null prev marks a change of face rather than a move, and face_up holds the face from
    // before the turn.
    const HistoryEntry* entry = engine_state.history.undo.get();
    EXPECT_EQ(entry->card, four);
    EXPECT_EQ(entry->prev, nullptr);
    EXPECT_EQ(entry->face_up, 0);

    EXPECT_TRUE(undo());
    EXPECT_EQ(test::pile_text(deal.pile(0)), "tableau: 5s [4d]");
    EXPECT_EQ(engine_state.score, -15);
    EXPECT_TRUE(redo());
    EXPECT_EQ(test::pile_text(deal.pile(0)), "tableau: 5s 4d");
    EXPECT_EQ(engine_state.score, 5);
}

TEST_F(HistoryTest, RedealUndoAndRedo) {
    GameRule game;
    add_pile(game, PileKind::stock);
    add_pile(game, PileKind::waste);
    TestDeal deal(std::move(game));
    Pile* stock = deal.pile(0);
    Pile* waste = deal.pile(1);
    place_cards(waste, "Ah 7c Qd");
    // Starting from 2 shows that undo steps the count back and does not simply clear it.
    stock->redeals = 2;

    ASSERT_TRUE(redeal_stock(stock, deal.table));
    EXPECT_EQ(deal.text(), "stock: Qd 7c Ah\nwaste:\n");
    EXPECT_EQ(stock->redeals, 3);
    EXPECT_EQ(engine_state.score, -50);
    // Undo must lay the cards on the waste face up, although they are turned down here after the
    // entry was made.
    for (Card* c = stock->cards->next; c; c = c->next)
        c->face_up = 0; // as the screen does

    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), "stock:\nwaste: Ah 7c Qd\n");
    EXPECT_EQ(stock->redeals, 2);
    // Unlike the points of a move, the 50 points of a redeal are given back: -50 + 50 - 20 = -20.
    // Redo reverses both parts: -20 + 20 - 50 = -50.
    EXPECT_EQ(engine_state.score, -20);

    EXPECT_TRUE(redo());
    EXPECT_EQ(deal.text(), "stock: Qd 7c Ah\nwaste:\n");
    EXPECT_EQ(stock->redeals, 3);
    EXPECT_EQ(engine_state.score, -50);

    // The entry goes on turning: a second undo and redo give the same again.
    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), "stock:\nwaste: Ah 7c Qd\n");
    EXPECT_EQ(stock->redeals, 2);
    EXPECT_EQ(engine_state.score, -20);
}

// The engine lets a caller redeal while the stock still holds cards: undo takes back
// only the cards that the redeal moved, and the stock keeps its own.
TEST_F(HistoryTest, RedealOntoAStockThatHoldsCardsUndoesExactly) {
    GameRule game;
    add_pile(game, PileKind::stock);
    add_pile(game, PileKind::waste);
    TestDeal deal(std::move(game));
    Pile* stock = deal.pile(0);
    Pile* waste = deal.pile(1);
    place_cards(stock, "[Ks] [2c] [9h] [4d]");
    place_cards(waste, "Ah 7c");
    const std::string start = deal.text();

    ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
    const std::string turned = deal.text();
    EXPECT_EQ(turned, "stock: [Ks] [2c] [9h]\nwaste: Ah 7c 4d\n");
    ASSERT_TRUE(redeal_stock(stock, deal.table));
    const std::string redealt = deal.text();
    EXPECT_EQ(redealt, "stock: [Ks] [2c] [9h] 4d 7c Ah\nwaste:\n");

    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), turned);
    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), start);
    // The turn is redone before the redeal, which needs 4d on the waste again to reach the same
    // order.
    EXPECT_TRUE(redo());
    EXPECT_TRUE(redo());
    EXPECT_EQ(deal.text(), redealt);
    EXPECT_TRUE(undo());
    EXPECT_EQ(deal.text(), turned);
}

TEST_F(HistoryTest, ClearHistoryEmptiesBothStacks) {
    TestDeal deal(small_game());
    place_cards(deal.pile(0), "[2h] [Ah]");
    ASSERT_TRUE(turn_up(card_at(deal.pile(0), 1)));
    ASSERT_TRUE(move_cards(deal.pile(1), card_at(deal.pile(0), 1), deal.pile(0), deal.table));
    // Two steps were made and one is undone, so each stack holds an entry when the history is
    // cleared.
    ASSERT_TRUE(undo());
    clear_history();
    EXPECT_EQ(engine_state.history.undo, nullptr);
    EXPECT_EQ(engine_state.history.redo, nullptr);
    EXPECT_FALSE(undo());
    EXPECT_FALSE(redo());
}

TEST_F(HistoryTest, LongHistoriesAreReleasedWithoutDeepRecursion) {
    // Far more entries than a recursive release could take on the stack.
    constexpr int count = 300000;
    for (int i = 0; i < count; i++)
        new_history_entry();
    EXPECT_EQ(test::undo_steps(), count);
    clear_history();
    EXPECT_EQ(engine_state.history.undo, nullptr);

    // One long step, then a long stack of steps that each hold a few entries.
    new_history_entry();
    for (int i = 0; i < count; i++) {
        new_history_entry();
        merge_last_entries();
    }
    EXPECT_EQ(test::undo_steps(), 1);
    for (int i = 0; i < count; i++) {
        new_history_entry();
        // i = 0 starts a step, 1 and 2 are merged into it and 3 starts the next, so the loop adds
        // 100000 steps of three entries.
        if (i % 3) merge_last_entries();
    }
    // The remaining entries go with the engine state.
    reset_engine_state();
    EXPECT_EQ(engine_state.history.undo, nullptr);

    // A long redo stack is released by the next new entry.
    GameRule game;
    add_pile(game, PileKind::tableau);
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "Ah");
    Card* ace = card_at(deal.pile(0), 0);
    // Unlike the blank entries above, these will be undone, so each gets a card; with no prev set
    // it acts as a change of face.
    for (int i = 0; i < count; i++) {
        HistoryEntry& e = new_history_entry();
        e.card = ace;
        e.face_up = 1;
    }
    for (int i = 0; i < count; i++)
        ASSERT_TRUE(undo());
    EXPECT_EQ(test::redo_steps(), count);
    // This one entry makes all 300000 redo steps void, and they are released here rather than by
    // clear_history.
    new_history_entry().card = ace;
    EXPECT_EQ(engine_state.history.redo, nullptr);
}

} // namespace
} // namespace qarn
