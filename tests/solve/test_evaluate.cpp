// What the measure of progress counts on a pile: cards built by the pile's own rule,
// or, where only runs of a stricter rule move together, run cards apart from cards
// merely built; and the cards a stock still keeps from a tableau that builds by rank.
// A card above one of its suit that goes home before it counts as blocked where
// the foundations build one suit in a fixed order, on a waste as on a tableau.
// The measure of a child worked out from the piles its move changed is the measure
// of the whole position.
#include <gtest/gtest.h>

#include "engine/history.h"
#include "solve/action.h"
#include "solve/candidates.h"
#include "solve/evaluate.h"
#include "solve/position.h"
#include "solve_fixture.h"

namespace qarn::test {
namespace {

// Replaces the cards of a pile, bottom to top, all face up.
void lay(Pile* pile, std::initializer_list<std::pair<uint8_t, uint8_t>> cards) {
    if (pile->cards->next) free_cards(cut_before(pile->cards->next));
    for (auto [rank, suit] : cards)
        append_cards(pile->cards, new_card(suit, rank));
}

// One weight at a time, so that the value counts the cards it weighs.
int counted(const std::vector<Pile*>& piles, int Weights::*field) {
    Weights w{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    w.*field = 1;
    return evaluate(piles, w);
}

TEST_F(SolveTest, RunsCountApartFromCardsBuiltByALooserRuleAndKeptStockCardsCount) {
    SolveDeal deal(game("runs"), 1);
    std::vector<Pile*> piles;
    for (Pile* p = deal.table; p; p = p->next)
        piles.push_back(p);
    Pile* stock = piles[3];
    ASSERT_EQ(pile_kind(stock), PileKind::stock);
    // 9h 8h 7s 6s: two run cards (8h on 9h, 6s on 7s), one merely built (7s on 8h).
    lay(piles[0], {{9, HEART}, {8, HEART}, {7, SPADE}, {6, SPADE}});
    lay(piles[1], {{5, HEART}, {9, SPADE}});
    EXPECT_EQ(counted(piles, &Weights::run), 2);
    EXPECT_EQ(counted(piles, &Weights::placed), 1);
    EXPECT_EQ(counted(piles, &Weights::built), 0);
    EXPECT_EQ(counted(piles, &Weights::kept), count_cards(stock->cards) - 1);
    lay(stock, {});
    EXPECT_EQ(counted(piles, &Weights::kept), 0);
    // Where any card goes on any other, a deal costs nothing to keep from.
    SolveDeal spread(game("spread"), 1);
    std::vector<Pile*> open;
    for (Pile* p = spread.table; p; p = p->next)
        open.push_back(p);
    ASSERT_EQ(pile_kind(open[0]), PileKind::stock);
    ASSERT_FALSE(pile_empty(open[0]));
    EXPECT_EQ(counted(open, &Weights::kept), 0);

    // Where runs follow the building rule itself, every built card counts as built.
    SolveDeal plain(game("twosuit"), 1);
    std::vector<Pile*> twosuit;
    for (Pile* p = plain.table; p; p = p->next)
        twosuit.push_back(p);
    Pile* tableau = nullptr;
    for (Pile* p : twosuit)
        if (pile_kind(p) == PileKind::tableau) tableau = p;
    ASSERT_NE(tableau, nullptr);
    for (Pile* p : twosuit)
        if (p != tableau && pile_kind(p) == PileKind::tableau) lay(p, {});
    lay(tableau, {{9, SPADE}, {8, HEART}, {7, SPADE}});
    EXPECT_EQ(counted(twosuit, &Weights::built), 2);
    EXPECT_EQ(counted(twosuit, &Weights::run), 0);
    EXPECT_EQ(counted(twosuit, &Weights::placed), 0);
    EXPECT_EQ(counted(twosuit, &Weights::kept), 0);
}

TEST_F(SolveTest, ACardAboveOneOfItsSuitThatGoesHomeFirstIsBlocked) {
    SolveDeal deal(game("twobakers"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    for (Pile* p : piles)
        if (pile_kind(p) == PileKind::tableau) lay(p, {});
    // 7h lies above 3h, against; 2h goes home before 3h and lies above it, out of the
    // way; 8s lies above 9s, which goes home after it.
    lay(piles[0], {{3, HEART}, {9, SPADE}, {7, HEART}, {2, HEART}, {8, SPADE}});
    EXPECT_EQ(counted(piles, &Weights::blocked), -1);
    // A king of hearts above the hearts there; another pile counts by its own cards
    // alone: Ks above As, and 4h above no heart.
    append_cards(piles[0]->cards, new_card(HEART, 13));
    lay(piles[1], {{1, SPADE}, {13, SPADE}, {4, HEART}});
    EXPECT_EQ(counted(piles, &Weights::blocked), -3);
    // Foundations that take a whole run at once have no order of single cards.
    SolveDeal runs(game("suitruns"), 1);
    std::vector<Pile*> whole = table_piles(runs.table);
    for (Pile* p : whole)
        if (pile_kind(p) == PileKind::tableau) lay(p, {});
    lay(whole[0], {{3, HEART}, {7, HEART}});
    EXPECT_EQ(counted(whole, &Weights::blocked), 0);
    // A waste that only its top card leaves counts its blocked cards as a tableau does;
    // of two decks, a card above its twin is not in its way.
    SolveDeal twins(game("twodecks"), 1);
    std::vector<Pile*> two = table_piles(twins.table);
    Pile* waste = two.back();
    ASSERT_EQ(pile_kind(waste), PileKind::waste);
    for (Pile* p : two)
        if (pile_kind(p) == PileKind::tableau) lay(p, {});
    lay(waste, {{3, HEART}, {3, HEART}, {7, HEART}, {5, HEART}});
    EXPECT_EQ(counted(two, &Weights::blocked), -2);
    lay(two[0], {{9, HEART}, {4, HEART}, {9, HEART}});
    EXPECT_EQ(counted(two, &Weights::blocked), -3);
}

TEST_F(SolveTest, TheMeasureIsWhatEachWeightCountsTimesTheWeight) {
    // Each weight counts its cards however few or many of the others are set, so that
    // no shortcut taken where some weights are zero counts otherwise: along random
    // walks, with face-down cards, goals, runs, kept stock cards, piles that must end
    // empty and blocked cards among the fixtures.
    uint32_t state = 11;
    auto next_random = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    constexpr int Weights::*FIELDS[] = {
        &Weights::goal_card, &Weights::empty_pile, &Weights::face_down, &Weights::built,
        &Weights::buried,    &Weights::to_clear,   &Weights::run,       &Weights::placed,
        &Weights::kept,      &Weights::blocked};
    const Weights all{100, 40, 20, 20, 30, 30, 60, 5, 20, 20};
    int face_down = 0;
    for (const char* name :
         {"twovegas", "dealtruns", "putt", "suitruns", "twobakers", "twodecks"}) {
        for (uint16_t seed = 1; seed <= 3; seed++) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            SolveDeal deal(game(name), seed);
            std::vector<Pile*> piles = table_piles(deal.table);
            MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
            Tops tops;
            std::vector<Candidate> candidates;
            for (int step = 0; step < 40; step++) {
                int sum = 0;
                for (int Weights::*field : FIELDS)
                    sum += all.*field * counted(piles, field);
                ASSERT_EQ(evaluate(piles, all), sum) << "step " << step;
                face_down += counted(piles, &Weights::face_down) < 0;
                find_tops(piles, tops);
                candidate_actions(piles, moves, tops, candidates);
                std::vector<Action> playable;
                for (const auto& [a, card] : candidates)
                    if (apply_action(a, piles, deal.table)) {
                        playable.push_back(a);
                        undo();
                    }
                if (playable.empty()) break;
                ASSERT_TRUE(
                    apply_action(playable[next_random() % playable.size()], piles, deal.table));
            }
            clear_history();
        }
    }
    EXPECT_GT(face_down, 20);
}

TEST_F(SolveTest, MeasureAfterAMoveIsTheMeasureOfTheWholePosition) {
    // Along random walks, each move and turn of every position, with the weights of
    // the search and with buried cards weighed heavily: moves to and from the goals
    // change which cards are wanted next, and so the piles that hold them. The same
    // from the position's measure alone, the shares of the two piles an action
    // changes found just before it, as the search finds them; there a deal onto one
    // pile changes two piles as well.
    uint32_t state = 7;
    auto next_random = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    int goal_moves = 0, deals = 0;
    for (const Weights& w : {Weights{}, Weights{100, 15, 20, 5, 60, 30, 60, 5, 20, 25}}) {
        for (const char* name :
             {"twocells", "twosuit", "suitruns", "twobakers", "putt", "runs", "twodecks"}) {
            for (uint16_t seed = 1; seed <= 4; seed++) {
                SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
                SolveDeal deal(game(name), seed);
                std::vector<Pile*> piles = table_piles(deal.table);
                MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
                Measure measure = make_measure(piles);
                std::vector<int> dealt_to = single_deal_piles(piles);
                PileValues values, lazy;
                Tops tops;
                std::vector<Candidate> candidates;
                for (int step = 0; step < 60; step++) {
                    find_tops(piles, tops);
                    candidate_actions(piles, moves, tops, candidates);
                    value_piles(piles, w, measure, values);
                    ASSERT_EQ(values.total, evaluate(piles, w, measure));
                    start_values(piles, measure, values.total, lazy);
                    std::vector<Action> playable;
                    for (const auto& [a, card] : candidates) {
                        std::string text = describe_action(a, piles, false);
                        uint32_t one = 0, b = 0;
                        bool two = changes_two_piles(a, dealt_to, one, b);
                        if (two) {
                            value_pile(piles, w, measure, lazy, one);
                            value_pile(piles, w, measure, lazy, b);
                        }
                        if (!apply_action(a, piles, deal.table)) continue;
                        playable.push_back(a);
                        if (two) {
                            deals += a.kind == ActionKind::deal;
                            goal_moves += measure.wants[one] || measure.wants[b];
                            EXPECT_EQ(evaluate_after(piles, w, measure, values, one, b),
                                      evaluate(piles, w, measure))
                                << text;
                            EXPECT_EQ(evaluate_after(piles, w, measure, lazy, one, b),
                                      evaluate(piles, w, measure))
                                << text << ", from the measure alone";
                        }
                        undo();
                    }
                    if (playable.empty()) break;
                    ASSERT_TRUE(
                        apply_action(playable[next_random() % playable.size()], piles, deal.table));
                }
                clear_history();
            }
        }
    }
    EXPECT_GT(goal_moves, 100);
    EXPECT_GT(deals, 20);
}

} // namespace
} // namespace qarn::test
