/*
 * Plays Klondike deals by program through the engine's own move functions, then undoes everything
 * and redoes it. A deal is built from the rules and a seed, played greedily for up to 300 actions,
 * and compared at both ends as table text, score and redeal count. The score and the history are
 * engine-wide state, so each seed starts with a reset before its deal is made.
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
using test::TestDeal;

// Klondike as the bundled game file describes it.
GameRule klondike() {
    GameRule game;
    for (int i = 0; i < 7; i++) {
        PileRule& t = add_pile(game, PileKind::tableau);
        t.x = static_cast<int16_t>(i);
        t.y = 1;
        t.deal = static_cast<int16_t>(i + 1);
        t.hide = -1;
        t.first_rank = RankRule::k;
        t.next_suit = SuitRule::diff_color;
        t.move_group = MoveGroup::group;
    }
    for (int i = 0; i < 4; i++)
        add_pile(game, PileKind::foundation).x = static_cast<int16_t>(3 + i);
    // Seven tableaus and four foundations come first, which makes the stock pile 11, the index
    // used below.
    add_pile(game, PileKind::stock).deal = DEAL_REST;
    add_pile(game, PileKind::waste).x = 1;
    return game;
}

class PlayTest : public test::EngineTest {};

// Moves some face-up card of a tableau or the waste onto a non-empty tableau.
bool tableau_move(const TestDeal& deal) {
    for (Pile* from = deal.table; from; from = from->next) {
        if (pile_kind(from) != PileKind::tableau && pile_kind(from) != PileKind::waste) continue;
        // Walks up from the last card, so the shortest run is tried first; move_cards both tests
        // the move and makes it.
        for (Card* c = last_card(from->cards); !is_placeholder(c) && c->face_up; c = c->prev)
            for (Pile* to = deal.table; to; to = to->next)
                if (pile_kind(to) == PileKind::tableau && !pile_empty(to) &&
                    move_cards(to, c, from, deal.table))
                    return true;
    }
    return false;
}

// Automatic moves first, then the stock with up to three redeals, then tableau moves.
int play_for_a_while(const TestDeal& deal, int actions) {
    Pile* stock = deal.pile(11);
    int done = 0;
    for (; done < actions; done++) {
        // Each continue counts one action, while the break leaves done uncounted.
        if (auto_step(deal.table)) continue;
        if (turn_stock(last_card(stock->cards), stock, deal.table)) continue;
        if (stock->redeals < 3 && redeal_stock(stock, deal.table)) continue;
        if (!tableau_move(deal)) break;
    }
    return done;
}

TEST_F(PlayTest, PlayedDealUndoesToItsStartAndRedoesToItsEnd) {
    for (uint16_t seed : {uint16_t{1}, uint16_t{2}, uint16_t{77}, uint16_t{31337}}) {
        SCOPED_TRACE(seed);
        reset_engine_state();
        TestDeal deal(klondike(), seed);
        const std::string start = deal.text();
        int actions = play_for_a_while(deal, 300);
        EXPECT_GT(actions, 30);
        const std::string end = deal.text();
        const int32_t score = engine_state.score;
        const int redeals = deal.pile(11)->redeals;

        int undone = 0;
        while (undo())
            undone++;
        EXPECT_EQ(deal.text(), start);
        // Each undo costs 20 points and an undone redeal returns 50: 100 undos with 2 redeals
        // leave score - 1900. Redoing must cancel both.
        EXPECT_EQ(engine_state.score, score - 20 * undone + 50 * redeals);
        EXPECT_EQ(deal.pile(11)->redeals, 0);
        for (int i = 0; i < undone; i++)
            ASSERT_TRUE(redo());
        EXPECT_EQ(deal.text(), end);
        EXPECT_EQ(engine_state.score, score);
        EXPECT_EQ(deal.pile(11)->redeals, redeals);
        int cards = 0;
        for (const Pile* p = deal.table; p; p = p->next)
            cards += count_cards(p->cards) - 1;
        EXPECT_EQ(cards, 52);
    }
}

} // namespace
} // namespace qarn
