// Moves and turns of the stock made again without being judged, as a search makes
// the actions it met before: each one changes the table, the score and the history
// exactly as the judged one did, and its undo takes it back alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::TestDeal;

using AcceptedTest = test::BundledGamesTest;

// An action of the table's position that the engine accepts: a move of `card` from
// `source` onto `dest`, or with no card a turn of the stock `source`.
struct Accepted {
    Pile* source;
    Pile* dest;
    Card* card;
};

// Every move of a face-up card (with the cards above it) and every turn of a stock
// that the engine accepts in the table's position; the table is left as it was.
std::vector<Accepted> accepted_actions(Pile* table) {
    std::vector<Accepted> out;
    for (Pile* s = table; s; s = s->next) {
        if (pile_kind(s) == PileKind::stock) {
            if (!pile_empty(s) && turn_stock(last_card(s->cards), s, table)) {
                out.push_back({s, nullptr, nullptr});
                undo();
            }
            continue;
        }
        for (Card* c = s->cards->next; c; c = c->next) {
            if (!c->face_up) continue;
            for (Pile* d = table; d; d = d->next) {
                if (d == s || !move_cards(d, c, s, table)) continue;
                out.push_back({s, d, c});
                undo();
            }
        }
    }
    take_message();
    return out;
}

// The one pile of the kind a stock deals to, or null where the table has several.
Pile* only_pile_dealt_to(Pile* table, const Pile* stock) {
    Pile* only = nullptr;
    for (Pile* p = table; p; p = p->next) {
        if (pile_kind(p) != stock->rule->to) continue;
        if (only) return nullptr;
        only = p;
    }
    return only;
}

// Makes the action judged, or without judging it, where with `told` a move is told
// its destination's top card, and a turn of the stock the one pile it deals to, and
// with `top` that pile's top card as well.
bool make(const Accepted& a, Pile* table, bool judged, bool told = false, bool top = false) {
    if (!a.card) {
        Card* card = last_card(a.source->cards);
        if (judged) return turn_stock(card, a.source, table);
        Pile* only = told ? only_pile_dealt_to(table, a.source) : nullptr;
        turn_stock_accepted(card, a.source, table, only,
                            only && top ? last_card(only->cards) : nullptr);
        return true;
    }
    if (judged) return move_cards(a.dest, a.card, a.source, table);
    move_cards_accepted(a.dest, a.card, a.source, told ? last_card(a.dest->cards) : nullptr);
    return true;
}

TEST_F(AcceptedTest, AnActionMadeAgainWithoutBeingJudgedChangesTheTableAsTheJudgedOneDid) {
    // Random walks through every bundled game: stocks that deal one card or several
    // to a waste or to every tableau pile, moves of single cards, runs and groups
    // through free cells, onto foundations and empty piles.
    uint32_t state = 7;
    auto next_random = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    int moves = 0, turns = 0, groups = 0, told_turns = 0;
    for (const GameRule* game : list_games()) {
        for (uint16_t seed = 1; seed <= 2; seed++) {
            SCOPED_TRACE(game->name.value_or("?") + " seed " + std::to_string(seed));
            TestDeal deal(game, seed);
            for (int step = 0; step < 30; step++) {
                std::vector<Accepted> actions = accepted_actions(deal.table);
                if (actions.empty()) break;
                for (const Accepted& a : actions) {
                    std::string before = deal.text();
                    int32_t score = engine_state.score;
                    ASSERT_TRUE(make(a, deal.table, true));
                    std::string judged = deal.text();
                    int32_t judged_score = engine_state.score;
                    int judged_steps = test::undo_steps();
                    ASSERT_TRUE(undo());
                    for (int told = 0; told < 3; told++) {
                        // Told the one pile a stock deals to, or its top card as well.
                        if (told && !a.card && !only_pile_dealt_to(deal.table, a.source))
                            continue;
                        if (told == 2 && a.card) continue;
                        SCOPED_TRACE("told " + std::to_string(told));
                        engine_state.score = score;
                        make(a, deal.table, false, told > 0, told == 2);
                        EXPECT_EQ(deal.text(), judged);
                        EXPECT_EQ(engine_state.score, judged_score);
                        EXPECT_EQ(test::undo_steps(), judged_steps);
                        ASSERT_TRUE(undo());
                        EXPECT_EQ(deal.text(), before);
                        told_turns += told == 2;
                    }
                    engine_state.score = score;
                    moves += a.card != nullptr;
                    turns += a.card == nullptr;
                    groups += a.card && a.card->next;
                }
                ASSERT_TRUE(make(actions[next_random() % actions.size()], deal.table, true));
            }
            clear_history();
        }
    }
    // Every kind was met often.
    EXPECT_GT(moves, 1000);
    EXPECT_GT(turns, 100);
    EXPECT_GT(groups, 100);
    EXPECT_GT(told_turns, 100);
}

} // namespace
} // namespace qarn
