// Which piles the position hash treats as interchangeable, and that it tells apart
// what the engine tells apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "solve/action.h"
#include "solve/candidates.h"
#include "solve/position.h"
#include "solve_fixture.h"

namespace qarn::test {
namespace {

// The groups as lists of pile indexes.
std::vector<std::vector<int>> groups_of(const std::string& name) {
    const GameRule* g = get_game(name);
    if (!g) return {};
    SolveDeal deal(*g, 1);
    return make_position_key(deal.table).groups;
}

// As the search does: a pile outside stock and waste whose deeper cards nothing takes
// hashes by its top card alone.
void hash_tops_alone(PositionKey& key, const std::vector<Pile*>& piles, const MoveTable& moves) {
    for (uint32_t i = 0; i < piles.size(); i++)
        key.top_only[i] = pile_kind(piles[i]) != PileKind::stock &&
                          pile_kind(piles[i]) != PileKind::waste && never_left(moves, i);
}

TEST_F(SolveTest, InterchangeablePilesAreThoseWithTheSameRulesOutsideTheStockOrder) {
    struct Row {
        int line;
        const char* game;
        std::vector<std::vector<int>> groups;
    };
    const Row rows[] = {
        {__LINE__, "jammed", {{1, 2}}}, // the two cells
        {__LINE__, "spread", {}},       // the stock deals to the tableau
        {__LINE__, "cycle", {}},        // one pile of each kind
        {__LINE__, "sprawl", {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        EXPECT_EQ(groups_of(row.game), row.groups);
    }
}

TEST_F(SolveTest, HashFollowsCardsAndFacesButNotTheOrderOfInterchangeablePiles) {
    SolveDeal deal(game("jammed"), 1);
    PositionKey key = make_position_key(deal.table);
    Pile* tableau = deal.table;
    Pile* cell_a = tableau->next;
    Pile* cell_b = cell_a->next;
    uint64_t dealt = position_hash(key);

    ASSERT_TRUE(move_cards(cell_a, last_card(tableau->cards), tableau, deal.table));
    uint64_t in_a = position_hash(key);
    EXPECT_NE(in_a, dealt);
    ASSERT_TRUE(undo());
    ASSERT_TRUE(move_cards(cell_b, last_card(tableau->cards), tableau, deal.table));
    EXPECT_EQ(position_hash(key), in_a);
    ASSERT_TRUE(undo());
    EXPECT_EQ(position_hash(key), dealt);

    // A face-down card is another position.
    last_card(tableau->cards)->face_up = 0;
    EXPECT_NE(position_hash(key), dealt);
    clear_history();
}

TEST_F(SolveTest, PilesAStockDealsToHashInAnyOrderOnceItIsEmpty) {
    SolveDeal deal(game("spread"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    PositionKey key = make_position_key(deal.table);
    ASSERT_EQ(key.late_stock, 0);
    Pile* stock = piles[0];
    Pile* first = piles[1];
    Pile* second = piles[2];
    // The cards of the two tableau piles change places.
    auto swap = [&] {
        Card* a = cut_before(first->cards->next);
        Card* b = cut_before(second->cards->next);
        append_cards(first->cards, b);
        append_cards(second->cards, a);
    };
    // While the stock holds cards, it deals the next one to the first pile.
    ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
    uint64_t dealt = position_hash(key);
    swap();
    EXPECT_NE(position_hash(key), dealt);
    swap();
    while (!pile_empty(stock))
        ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
    uint64_t emptied = position_hash(key);
    hash_piles(key);
    swap();
    EXPECT_EQ(position_hash(key), emptied);
    // And so do the hashes worked out from the piles' shares.
    EXPECT_EQ(position_hash_after(key, 1, 2), emptied);
    swap();
    clear_history();
}

TEST_F(SolveTest, StockDealtThreeAtATimeHashesAlikeOnItsRoundAndBySizeOffIt) {
    SolveDeal deal(game("twothree"), 1);
    PositionKey key = make_position_key(deal.table);
    ASSERT_GE(key.cycle_stock, 0);
    Pile* stock = table_piles(deal.table)[key.cycle_stock];
    Pile* waste = table_piles(deal.table)[key.cycle_waste];
    ASSERT_EQ(count_cards(stock->cards) - 1, 14);
    auto deal_three = [&] { ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table)); };
    // The round: 0, 3, ..., 12 and 14 cards in the waste, five steps each way round.
    uint64_t round = position_hash(key);
    EXPECT_EQ(cycle_steps(key), 5);
    for (int i = 0; i < 5; i++) {
        deal_three();
        EXPECT_EQ(position_hash(key), round);
        EXPECT_EQ(cycle_steps(key), 5);
    }
    ASSERT_TRUE(redeal_stock(stock, deal.table));
    EXPECT_EQ(position_hash(key), round);
    // A card taken off a waste of three leaves two, off the round: two and five cards
    // in the waste are other positions, and the stock empty is on the round again.
    deal_three();
    Card* taken = unlink_card(last_card(waste->cards));
    uint64_t two = position_hash(key);
    EXPECT_EQ(cycle_steps(key), 4 + 5); // 5, 8, 11 and 13 cards, then round
    deal_three();
    uint64_t five = position_hash(key);
    EXPECT_NE(two, five);
    while (!pile_empty(stock))
        deal_three();
    uint64_t emptied = position_hash(key);
    EXPECT_NE(emptied, two);
    EXPECT_NE(emptied, five);
    ASSERT_TRUE(redeal_stock(stock, deal.table));
    deal_three();
    EXPECT_EQ(position_hash(key), emptied);
    clear_history();
    free_cards(taken);
}

TEST_F(SolveTest, StockThatCyclesHashesAlikeAtEveryPointOfItsPass) {
    struct Row {
        int line;
        const char* game;
        bool cycles;
    };
    const Row rows[] = {
        {__LINE__, "cycle", true},    // a stock and a waste alone
        {__LINE__, "twosuit", true},  // one card at a time
        {__LINE__, "twothree", true}, // three cards at a time
        {__LINE__, "onepass", false}, // no redeal
        {__LINE__, "spread", false},  // the stock deals to the tableau
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        SolveDeal deal(game(row.game), 1);
        EXPECT_EQ(make_position_key(deal.table).cycle_stock >= 0, row.cycles);
    }

    SolveDeal deal(game("cycle"), 3);
    PositionKey key = make_position_key(deal.table);
    Pile* stock = deal.table;
    uint64_t dealt = position_hash(key);
    for (int i = 0; i < 13; i++) {
        ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
        EXPECT_EQ(position_hash(key), dealt);
    }
    ASSERT_TRUE(redeal_stock(stock, deal.table));
    EXPECT_EQ(position_hash(key), dealt);
    // A card out of the pass is another position.
    do {
        ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
    } while (last_card(stock->next->cards)->rank != 1);
    ASSERT_TRUE(
        move_cards(stock->next->next, last_card(stock->next->cards), stock->next, deal.table));
    EXPECT_NE(position_hash(key), dealt);
    clear_history();
}

// The hash of a child found from its parent's pile hashes, as the search finds it,
// against the hash of the whole position, along a walk through each game; on a
// cycling stock after some of its pass has been dealt as well. A move's hash is also
// worked out before it is made: for a card of the pass, both from the position the
// pass starts from and from the step that brings it to the waste's top.
TEST_F(SolveTest, HashAfterAMoveIsTheHashOfTheWholePosition) {
    int deals = 0, dealt_ahead = 0; // deals onto one pile; those hashed before the deal
    for (const char* name : {"cycle", "twosuit", "twothree", "sprawl", "spread", "runs",
                             "dealtruns", "jammed", "putt", "onepass", "twopass", "twodecks"}) {
        SCOPED_TRACE(name);
        SolveDeal deal(game(name), 2);
        std::vector<Pile*> piles = table_piles(deal.table);
        PositionKey key = make_position_key(deal.table);
        MoveTable moves = make_move_table(piles, key.group);
        hash_tops_alone(key, piles, moves);
        std::vector<Candidate> candidates;
        std::vector<uint64_t> before; // per candidate, worked out before the pass
        Tops tops;
        std::vector<int> dealt_to = single_deal_piles(piles);
        int checked = 0, predicted = 0, indexed = 0;
        // Each candidate move or turn the engine takes, from the hashed position, and
        // each deal onto one pile alone where emptying the stock frees no pile order.
        auto check = [&](bool pass) {
            for (size_t k = 0; k < candidates.size(); k++) {
                const auto& [a, card] = candidates[k];
                uint32_t one = 0, two = 0;
                if (a.kind == ActionKind::deal && !pass && key.cycle_stock < 0 &&
                    key.late_stock < 0 && changes_two_piles(a, dealt_to, one, two)) {
                    uint64_t dealing = position_hash_dealing(key, one, two);
                    if (apply_action(a, piles, deal.table)) {
                        uint64_t whole = position_hash(key);
                        EXPECT_EQ(position_hash_after(key, one, two), whole);
                        if (dealing) {
                            EXPECT_EQ(dealing, whole);
                        }
                        deals++;
                        dealt_ahead += dealing != 0;
                        undo();
                    }
                }
                if (a.kind != ActionKind::move && a.kind != ActionKind::turn_up) continue;
                bool from_pass = pass && static_cast<int>(a.source) == key.cycle_waste;
                uint64_t ahead = a.kind == ActionKind::move
                                     ? position_hash_moving(key, a.source, a.dest, card, from_pass)
                                     : 0;
                // From the running hashes of the piles, where the card's place is known.
                uint64_t placed = a.kind == ActionKind::move && !from_pass
                                      ? position_hash_moving(key, a.source, a.dest, card, false,
                                                             a.card)
                                      : 0;
                if (!apply_action(a, piles, deal.table)) continue; // candidates may be refused
                uint32_t other = a.kind == ActionKind::move ? a.dest : a.source;
                uint64_t whole = position_hash(key);
                EXPECT_EQ(position_hash_after(key, a.source, other), whole);
                if (ahead) {
                    EXPECT_EQ(ahead, whole);
                    predicted++;
                }
                if (placed) {
                    EXPECT_EQ(placed, whole);
                    indexed++;
                }
                if (k < before.size() && before[k]) {
                    EXPECT_EQ(before[k], whole);
                }
                checked++;
                undo();
            }
        };
        for (uint32_t step = 0; step < 60; step++) {
            hash_piles(key);
            find_tops(piles, tops);
            candidate_actions(piles, moves, tops, candidates);
            check(false);
            if (key.cycle_stock >= 0) {
                auto stock = static_cast<uint32_t>(key.cycle_stock);
                auto waste = static_cast<uint32_t>(key.cycle_waste);
                // At every step of the pass, through the redeal into the waste's cards.
                for (uint32_t turns = 1; turns <= static_cast<uint32_t>(cycle_steps(key));
                     turns++) {
                    auto turn = [&](bool forth) {
                        for (uint32_t t = 0; t < turns; t++)
                            if (forth)
                                ASSERT_TRUE(
                                    apply_action(stock_action(piles, stock), piles, deal.table));
                            else
                                undo();
                    };
                    turn(true);
                    find_tops(piles, tops);
                    waste_moves(piles, moves, waste, tops, candidates);
                    turn(false);
                    before.clear();
                    for (const auto& [a, card] : candidates)
                        before.push_back(a.source == waste ? position_hash_moving(
                                                                 key, a.source, a.dest, card, true)
                                                           : 0);
                    turn(true);
                    check(true);
                    before.clear();
                    turn(false);
                }
            }
            // On along the walk: some candidate the engine takes, or the stock.
            find_tops(piles, tops);
            candidate_actions(piles, moves, tops, candidates);
            bool moved = false;
            for (size_t k = 0; k < candidates.size() && !moved; k++)
                moved = apply_action(candidates[(step * 7 + k) % candidates.size()].action, piles,
                                     deal.table);
            if (!moved) break;
        }
        EXPECT_GT(checked, 0);
        EXPECT_GT(predicted, 0);
        EXPECT_GT(indexed, 0);
        clear_history();
    }
    EXPECT_GT(deals, 5);
    EXPECT_GT(dealt_ahead, 5);
}

TEST_F(SolveTest, HashOfTheChangedPilesIsTheHashOfEveryPile) {
    // Along walks that go forth and back by several actions at a time, as a search
    // goes from one position to the next, marking the piles each action changes:
    // stocks that cycle, deal three at a time, deal onto a foundation, a waste or a
    // tableau that orders its piles until the stock is empty.
    int compared = 0, emptied = 0;
    for (const char* name :
         {"cycle", "twothree", "twosuit", "putt", "runs", "dealtruns", "twovegas", "spread"}) {
        SCOPED_TRACE(name);
        SolveDeal deal(game(name), 3);
        std::vector<Pile*> piles = table_piles(deal.table);
        PositionKey key = make_position_key(deal.table);
        MoveTable moves = make_move_table(piles, key.group);
        hash_tops_alone(key, piles, moves);
        std::vector<int> dealt_to = single_deal_piles(piles);
        auto mark = [&](const Action& a) {
            uint32_t one = 0, two = 0;
            if (changes_two_piles(a, dealt_to, one, two)) {
                mark_changed(key, one);
                mark_changed(key, two);
            } else {
                mark_all_changed(key);
            }
        };
        std::vector<Action> path;
        std::vector<Candidate> candidates;
        Tops tops;
        hash_piles(key);
        for (uint32_t step = 0; step < 120; step++) {
            if (step % 5 == 4) {
                // Back by up to three actions.
                for (uint32_t k = 0; k < 1 + step % 3 && !path.empty(); k++) {
                    mark(path.back());
                    undo();
                    path.pop_back();
                }
            } else {
                find_tops(piles, tops);
                candidate_actions(piles, moves, tops, candidates);
                if (key.cycle_stock >= 0)
                    candidates.push_back(
                        {stock_action(piles, static_cast<uint32_t>(key.cycle_stock)), nullptr});
                // Every third step a stock's action where there is one, so that the
                // stocks empty.
                if (step % 3 == 0)
                    std::stable_partition(candidates.begin(), candidates.end(),
                                          [](const Candidate& c) { return !c.card; });
                bool moved = false;
                for (size_t k = 0; k < candidates.size() && !moved; k++) {
                    size_t at = step % 3 == 0 ? k : (step * 7 + k) % candidates.size();
                    const Action& a = candidates[at].action;
                    mark(a);
                    moved = apply_action(a, piles, deal.table);
                    if (moved) path.push_back(a);
                }
                if (!moved) break;
            }
            if (step % 2) continue; // two steps between looks, now and then
            hash_changed_piles(key);
            PositionKey whole = key;
            hash_piles(whole);
            ASSERT_EQ(key.total, whole.total) << "step " << step;
            ASSERT_EQ(key.hashes, whole.hashes) << "step " << step;
            for (uint32_t i = 0; i < piles.size(); i++) {
                ASSERT_EQ(key.running_at[i], whole.running_at[i]) << "pile " << i;
                if (key.running_at[i] == UINT32_MAX) continue;
                ASSERT_EQ(key.sizes[i], whole.sizes[i]) << "pile " << i;
                for (uint32_t k = 0; k <= key.sizes[i]; k++)
                    ASSERT_EQ(key.running[key.running_at[i] + k],
                              whole.running[whole.running_at[i] + k])
                        << "pile " << i << " card " << k;
            }
            compared++;
            emptied += key.late_stock >= 0 && pile_empty(piles[key.late_stock]);
        }
        clear_history();
    }
    EXPECT_GT(compared, 200);
    EXPECT_GT(emptied, 0);
}

// Every pile's cards, faces and redeals, to tell which piles an action changed.
std::vector<std::string> pile_contents(const std::vector<Pile*>& piles) {
    std::vector<std::string> out;
    for (const Pile* p : piles) {
        std::string text = std::to_string(p->redeals) + ":";
        for (const Card* c = p->cards->next; c; c = c->next)
            text += {static_cast<char>(c->suit), static_cast<char>(c->rank),
                     static_cast<char>(c->face_up)};
        out.push_back(text);
    }
    return out;
}

TEST_F(SolveTest, AnActionSaidToChangeTwoPilesChangesNoOther) {
    // Along walks through deals with stocks that deal onto a foundation, a waste or a
    // tableau of several piles (which a deal changes all at once), every candidate.
    int deals = 0; // deals onto one pile alone that changed it and the stock
    for (const char* name : {"putt", "twovegas", "runs", "dealtruns", "cycle", "onepass"}) {
        SCOPED_TRACE(name);
        for (uint16_t seed = 1; seed <= 3; seed++) {
            SolveDeal deal(game(name), seed);
            std::vector<Pile*> piles = table_piles(deal.table);
            MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
            std::vector<int> dealt_to = single_deal_piles(piles);
            std::vector<Candidate> candidates;
            Tops tops;
            for (uint32_t step = 0; step < 50; step++) {
                find_tops(piles, tops);
                candidate_actions(piles, moves, tops, candidates);
                std::vector<std::string> was = pile_contents(piles);
                for (const auto& [a, card] : candidates) {
                    uint32_t one = 0, two = 0;
                    bool two_alone = changes_two_piles(a, dealt_to, one, two);
                    if (!apply_action(a, piles, deal.table)) continue;
                    std::vector<std::string> now = pile_contents(piles);
                    int changed = 0;
                    for (uint32_t p = 0; p < piles.size(); p++) {
                        changed += now[p] != was[p] ? 1 : 0;
                        if (two_alone && p != one && p != two) {
                            EXPECT_EQ(now[p], was[p])
                                << describe_action(a, piles, false) << ": pile " << p;
                        }
                    }
                    deals += a.kind == ActionKind::deal && two_alone && changed == 2;
                    undo();
                }
                bool moved = false;
                for (size_t k = 0; k < candidates.size() && !moved; k++)
                    moved = apply_action(candidates[(step * 5 + k) % candidates.size()].action,
                                         piles, deal.table);
                if (!moved) break;
            }
            clear_history();
        }
    }
    EXPECT_GT(deals, 5);
}

} // namespace
} // namespace qarn::test
