// The search on small games whose answers are known by hand: its outcome, the
// positions it examined, and solutions that replay to a win on a fresh deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "solve/action.h"
#include "solve/candidates.h"
#include "solve/position.h"
#include "solve/search.h"
#include "solve/solve_main.h"
#include "solve_fixture.h"

namespace qarn::test {
namespace {

bool replays_to_win(const GameRule& g, uint16_t seed, const std::vector<Action>& actions) {
    std::vector<std::string> words;
    return replay_solution(g, seed, actions, false, words);
}

SearchResult search(const GameRule& g, uint16_t seed, SearchLimits limits = {}) {
    SolveDeal deal(g, seed);
    return search_deal(deal.table, limits);
}

bool has_action(const SearchResult& r, ActionKind kind) {
    return std::any_of(r.solution.begin(), r.solution.end(),
                       [&](const Action& a) { return a.kind == kind; });
}

TEST_F(SolveTest, EveryCardFromItsCellIsAWinInThirteenMoves) {
    for (uint16_t seed : {1, 2, 500, 65535}) {
        SCOPED_TRACE(seed);
        SearchResult r = search(game("cells"), seed);
        ASSERT_EQ(r.outcome, SearchOutcome::won);
        ASSERT_EQ(r.solution.size(), 13u);
        for (const Action& a : r.solution) {
            EXPECT_EQ(a.kind, ActionKind::move);
            EXPECT_EQ(a.dest, 13); // the foundation
        }
        EXPECT_TRUE(replays_to_win(game("cells"), seed, r.solution));
    }
}

TEST_F(SolveTest, ReplayCatchesASolutionThatDoesNotWin) {
    SearchResult r = search(game("cells"), 8);
    ASSERT_EQ(r.outcome, SearchOutcome::won);
    std::vector<std::string> words;
    ASSERT_TRUE(replay_solution(game("cells"), 8, r.solution, false, words));
    EXPECT_EQ(words.size(), 13u);
    EXPECT_EQ(words[0].substr(0, 7), "Ah from");

    struct Row {
        int line;
        std::vector<Action> actions;
    };
    std::vector<Action> short_by_one(r.solution.begin(), r.solution.end() - 1);
    std::vector<Action> swapped = r.solution;
    std::swap(swapped[0], swapped[1]); // the 2 before the ace: refused
    std::vector<Action> no_such_pile = r.solution;
    no_such_pile[3].dest = 99;
    std::vector<Action> no_such_card = r.solution;
    no_such_card[0].card = 5;
    const Row rows[] = {
        {__LINE__, short_by_one}, {__LINE__, swapped}, {__LINE__, no_such_pile},
        {__LINE__, no_such_card}, {__LINE__, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        EXPECT_FALSE(replays_to_win(game("cells"), 8, row.actions));
    }
    // The solution of another seed is not this seed's.
    EXPECT_FALSE(replays_to_win(game("cells"), 9, r.solution));
}

TEST_F(SolveTest, JammedDealIsExaminedWholeAndNotWinnable) {
    // The deal, one top card in a cell (either cell: they are interchangeable), both
    // top cards in the cells: three positions.
    for (uint16_t seed : {1, 77}) {
        SCOPED_TRACE(seed);
        SearchResult r = search(game("jammed"), seed);
        EXPECT_EQ(r.outcome, SearchOutcome::not_winnable);
        EXPECT_EQ(r.positions, 3u);
        EXPECT_TRUE(r.solution.empty());
    }
}

// The stock's cards from its top, the order in which it deals them.
std::vector<int> stock_order(const GameRule& g, uint16_t seed) {
    SolveDeal deal(g, seed);
    std::vector<int> ranks;
    for (Card* c = last_card(deal.table->cards); !is_placeholder(c); c = c->prev)
        ranks.push_back(c->rank);
    return ranks;
}

// With one pass, the waste is a stack: the deal is won when dealing every card and
// playing the waste's top whenever it is the next rank plays all thirteen.
bool one_pass_wins(const std::vector<int>& order) {
    std::vector<int> waste;
    int next = 1;
    for (int rank : order) {
        waste.push_back(rank);
        while (!waste.empty() && waste.back() == next) {
            waste.pop_back();
            next++;
        }
    }
    return next == 14;
}

TEST_F(SolveTest, RedealingTheStockWinsWhatOnePassCannot) {
    int one_pass_won = 0, one_pass_lost = 0;
    for (uint16_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        bool expected = one_pass_wins(stock_order(game("onepass"), seed));
        SearchResult once = search(game("onepass"), seed);
        EXPECT_EQ(once.outcome, expected ? SearchOutcome::won : SearchOutcome::not_winnable);
        (expected ? one_pass_won : one_pass_lost)++;

        SearchResult cycling = search(game("cycle"), seed);
        ASSERT_EQ(cycling.outcome, SearchOutcome::won);
        EXPECT_TRUE(replays_to_win(game("cycle"), seed, cycling.solution));
        if (!expected) {
            EXPECT_TRUE(has_action(cycling, ActionKind::redeal));
        }
    }
    // Both kinds of deal were met.
    EXPECT_GT(one_pass_lost, 0);
    EXPECT_EQ(one_pass_won + one_pass_lost, 40);
}

TEST_F(SolveTest, StockThatDealsToTheTableau) {
    for (uint16_t seed : {3, 4}) {
        SCOPED_TRACE(seed);
        SearchResult r = search(game("spread"), seed);
        ASSERT_EQ(r.outcome, SearchOutcome::won);
        EXPECT_TRUE(has_action(r, ActionKind::deal));
        EXPECT_TRUE(replays_to_win(game("spread"), seed, r.solution));
    }
}

TEST_F(SolveTest, MemoryCapMakesALargeSearchUndecidedWithinTheCap) {
    for (size_t megabytes : {1, 3}) {
        SCOPED_TRACE(megabytes);
        SearchLimits limits;
        limits.memory_bytes = megabytes << 20;
        limits.seconds = 60;
        SearchResult r = search(game("sprawl"), 1, limits);
        EXPECT_EQ(r.outcome, SearchOutcome::memory_cap);
        EXPECT_LE(r.peak_bytes, limits.memory_bytes);
        EXPECT_GT(r.peak_bytes, limits.memory_bytes / 2);
        EXPECT_GT(r.positions, 1000u);
    }
}

TEST_F(SolveTest, TimeCapMakesALargeSearchUndecided) {
    SearchLimits limits;
    limits.seconds = 0.2;
    SearchResult r = search(game("sprawl"), 2, limits);
    EXPECT_EQ(r.outcome, SearchOutcome::time_cap);
    EXPECT_GE(r.seconds, 0.2);
}

// The cards that the candidate moves of one pile take, by their index in the pile.
std::vector<uint32_t> moved_cards(const std::vector<Candidate>& candidates, uint32_t pile) {
    std::vector<uint32_t> cards;
    for (const Candidate& c : candidates)
        if (c.action.kind == ActionKind::move && c.action.source == pile &&
            (cards.empty() || cards.back() != c.action.card))
            cards.push_back(c.action.card);
    return cards;
}

// The candidates of the table's position, as the search finds them.
void find_candidates(const std::vector<Pile*>& piles, Pile* table, std::vector<Candidate>& out) {
    Tops tops;
    find_tops(piles, tops);
    candidate_actions(piles, make_move_table(piles, make_position_key(table).group), tops, out);
}

TEST_F(SolveTest, CandidatesAreWhatAPlayerCanTake) {
    // A waste is not fanned: only its top card can be taken, and only where it fits.
    SolveDeal deal(game("cycle"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    uint32_t dealt = 0;
    do {
        ASSERT_TRUE(turn_stock(last_card(piles[0]->cards), piles[0], deal.table));
    } while (last_card(piles[1]->cards)->rank != 1 && ++dealt < 13);
    ASSERT_FALSE(pile_empty(piles[0])); // this seed's ace is not the last card
    std::vector<Candidate> candidates;
    find_candidates(piles, deal.table, candidates);
    EXPECT_EQ(moved_cards(candidates, 1), std::vector<uint32_t>{dealt});
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(candidates[0].action.kind, ActionKind::deal);
    ASSERT_TRUE(turn_stock(last_card(piles[0]->cards), piles[0], deal.table));
    find_candidates(piles, deal.table, candidates);
    EXPECT_EQ(moved_cards(candidates, 1), std::vector<uint32_t>{});
    clear_history();

    // Every face-up card of a tableau, with the cards on it, to each other tableau
    // pile; the top card alone to the first of the empty interchangeable cells, which
    // take one card at a time.
    SolveDeal wide(game("sprawl"), 1);
    piles = table_piles(wide.table);
    find_candidates(piles, wide.table, candidates);
    std::vector<uint32_t> all(13);
    for (uint32_t i = 0; i < 13; i++)
        all[i] = i;
    EXPECT_EQ(moved_cards(candidates, 0), all);
    // 7 other tableau piles for 13 cards of each of 8 piles, and 1 cell for each top
    // card; the foundation takes no card.
    EXPECT_EQ(candidates.size(), 13u * 8u * 7u + 8u);

    // A face-down top card is turned up before anything else is tried.
    last_card(piles[3]->cards)->face_up = 0;
    find_candidates(piles, wide.table, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].action.kind, ActionKind::turn_up);
    EXPECT_EQ(candidates[0].action.source, 3u);
}

// The positions that the moves a player could choose lead to, as the engine accepts
// them: a tableau's face-up cards with the cards on them, the top card of another
// pile, and the deeper face-up cards that the automatic moves offer to a foundation
// taking several cards; each move made and taken back.
std::vector<uint64_t> accepted_moves(const std::vector<Pile*>& piles, Pile* table,
                                     PositionKey& key) {
    std::vector<uint64_t> reached;
    auto n = static_cast<uint32_t>(piles.size());
    for (uint32_t s = 0; s < n; s++) {
        Pile* source = piles[s];
        if (pile_kind(source) == PileKind::stock) continue;
        for (Card* c = source->cards->next; c; c = c->next) {
            if (!c->face_up) continue;
            for (uint32_t d = 0; d < n; d++) {
                bool deeper = c->next && pile_kind(source) != PileKind::tableau;
                if (d == s || (deeper && (pile_kind(piles[d]) != PileKind::foundation ||
                                          piles[d]->rule->move_group == MoveGroup::one)))
                    continue;
                if (!move_cards(piles[d], c, source, table)) continue;
                reached.push_back(position_hash(key));
                undo();
            }
        }
    }
    return reached;
}

// Every candidate move of the table's position is accepted by the engine, and the
// candidates reach every position that an accepted move reaches (onto empty
// interchangeable piles, the first of them). The candidates that the engine accepts
// are added to `playable`; `deeper` counts those that move several cards.
void expect_candidates_accepted(const std::vector<Pile*>& piles, Pile* table,
                                std::vector<Action>& playable, int& deeper) {
    PositionKey key = make_position_key(table);
    Tops tops;
    find_tops(piles, tops);
    std::vector<Candidate> candidates;
    // A face-down top card is turned up before anything else is tried.
    bool turn_up_alone =
        candidate_actions(piles, make_move_table(piles, key.group), tops, candidates);
    std::vector<uint64_t> offered;
    for (const auto& [a, card] : candidates) {
        if (!card) {
            if (apply_action(a, piles, table)) {
                playable.push_back(a);
                undo();
            }
            continue;
        }
        ASSERT_TRUE(move_cards(piles[a.dest], card, piles[a.source], table))
            << describe_action(a, piles, false);
        offered.push_back(position_hash(key));
        undo();
        playable.push_back(a);
        deeper += card->next != nullptr;
    }
    if (turn_up_alone) return;
    std::vector<uint64_t> reached = accepted_moves(piles, table, key);
    for (uint64_t hash : reached)
        EXPECT_NE(std::find(offered.begin(), offered.end(), hash), offered.end());
    for (uint64_t hash : offered)
        EXPECT_NE(std::find(reached.begin(), reached.end(), hash), reached.end());
}

TEST_F(SolveTest, CandidateMovesAreTheMovesTheEngineAccepts) {
    // Along winning lines and random walks through games where runs move through free
    // cells, where any cards move together, where runs of one suit move and a
    // foundation takes whole runs of thirteen, where cards move one at a time.
    uint32_t state = 1;
    auto next_random = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    int deeper = 0, won = 0;
    for (const char* name :
         {"twocells", "twoalaska", "suitruns", "sprawl", "twobakers", "twosuit"}) {
        for (uint16_t seed = 1; seed <= 6; seed++) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            // Sprawl has far too many positions to search: its random walks alone.
            SearchResult r;
            if (std::string(name) != "sprawl") r = search(game(name), seed);
            won += r.outcome == SearchOutcome::won;
            SolveDeal deal(game(name), seed);
            std::vector<Pile*> piles = table_piles(deal.table);
            std::vector<Action> playable;
            for (const Action& action : r.solution) {
                expect_candidates_accepted(piles, deal.table, playable, deeper);
                ASSERT_TRUE(apply_action(action, piles, deal.table));
            }
            clear_history();
            SolveDeal walked(game(name), seed);
            piles = table_piles(walked.table);
            for (int step = 0; step < 40; step++) {
                playable.clear();
                expect_candidates_accepted(piles, walked.table, playable, deeper);
                if (playable.empty()) break;
                ASSERT_TRUE(
                    apply_action(playable[next_random() % playable.size()], piles, walked.table));
            }
            clear_history();
        }
    }
    // Groups were offered, and some lines won.
    EXPECT_GT(deeper, 100);
    EXPECT_GT(won, 6);
}

TEST_F(SolveTest, MovesThatShiftARunLeaveAFaceUpCardThatNoFoundationTakes) {
    // Four tableau piles of three cards with the top one face up, two empty
    // foundations that take aces first.
    SolveDeal deal(game("twosuit"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
    Card* bottom = piles[0]->cards->next;
    Card* middle = bottom->next;
    Card* top = middle->next;
    uint32_t foundation = 4;
    ASSERT_EQ(pile_kind(piles[foundation]), PileKind::foundation);
    struct Case {
        int line;
        uint8_t middle_face_up, middle_rank;
        Card* moved;
        uint32_t dest;
        bool shifts;
    } cases[] = {
        {__LINE__, 1, 5, top, 1, true},           // a five is left on top
        {__LINE__, 1, 1, top, 1, false},          // an ace, which goes home
        {__LINE__, 0, 5, top, 1, false},          // a face-down card, to turn up
        {__LINE__, 1, 5, middle, 1, false},       // the run takes the face-up card along
        {__LINE__, 1, 5, top, foundation, false}, // not onto a tableau
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        bottom->face_up = 0;
        middle->face_up = c.middle_face_up;
        middle->rank = c.middle_rank;
        uint32_t index = c.moved == top ? 2 : 1;
        EXPECT_EQ(shifts_run(piles, moves, {ActionKind::move, 0, c.dest, index}, c.moved),
                  c.shifts);
    }
}

TEST_F(SolveTest, IdleMovesTakeARunOffItsHostOntoOneThatBuildsItNoBetter) {
    // Spider of hearts and spades, every card face up: the five of hearts on top of
    // the first pile moves onto the second pile's top card, or the third pile empty.
    SolveDeal deal(game("suitruns"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    Card* moved = last_card(piles[0]->cards);
    Card* below = moved->prev;
    Card* host = last_card(piles[1]->cards);
    Card* emptied = cut_before(piles[2]->cards->next);
    uint32_t foundation = 8;
    ASSERT_EQ(pile_kind(piles[foundation]), PileKind::foundation);
    moved->suit = HEART;
    moved->rank = 5;
    struct Case {
        int line;
        uint8_t below_face_up, below_suit, below_rank, host_suit;
        uint32_t dest;
        bool idle;
    } cases[] = {
        {__LINE__, 1, SPADE, 6, SPADE, 1, true},  // from one six of another suit to another
        {__LINE__, 1, SPADE, 6, HEART, 1, false}, // onto a six of its suit, with which it runs
        {__LINE__, 1, HEART, 6, SPADE, 1, true},  // off a six of its suit
        {__LINE__, 1, HEART, 6, HEART, 1, true},  // from a six of its suit to another
        {__LINE__, 0, SPADE, 6, SPADE, 1, false}, // off a face-down card, to turn up
        {__LINE__, 1, SPADE, 9, SPADE, 1, false}, // off a card it is not built on
        {__LINE__, 1, SPADE, 6, SPADE, 2, false}, // onto an empty pile, uncovering a host
        {__LINE__, 1, HEART, 6, SPADE, 2, true},  // split off its run onto an empty pile
        {__LINE__, 0, HEART, 6, SPADE, 2, false}, // onto an empty pile, to turn up
        {__LINE__, 1, SPADE, 6, SPADE, foundation, false}, // not onto a tableau
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        below->face_up = c.below_face_up;
        below->suit = c.below_suit;
        below->rank = c.below_rank;
        host->suit = c.host_suit;
        host->rank = 6;
        auto index = static_cast<uint32_t>(count_cards(piles[0]->cards) - 2);
        EXPECT_EQ(idle_move(piles, {ActionKind::move, 0, c.dest, index}, moved), c.idle);
    }
    // A whole pile onto the empty one changes places; onto a card, it empties a pile.
    Card* whole = piles[3]->cards->next;
    EXPECT_TRUE(idle_move(piles, {ActionKind::move, 3, 2, 0}, whole));
    EXPECT_FALSE(idle_move(piles, {ActionKind::move, 3, 1, 0}, whole));
    append_cards(piles[2]->cards, emptied);
    // Where runs follow the rule of building itself, as in Yukon, a card built on the
    // one below and moved onto an empty pile uncovers a host like no other.
    SolveDeal yukon(game("twoyukon"), 1);
    std::vector<Pile*> twin = table_piles(yukon.table);
    Card* built = last_card(twin[0]->cards);
    built->suit = HEART;
    built->rank = 5;
    built->prev->suit = SPADE;
    built->prev->rank = 6;
    built->prev->face_up = 1;
    Card* cut = cut_before(twin[1]->cards->next);
    auto top = static_cast<uint32_t>(count_cards(twin[0]->cards) - 2);
    EXPECT_FALSE(idle_move(twin, {ActionKind::move, 0, 1, top}, built));
    append_cards(twin[1]->cards, cut);
}

TEST_F(SolveTest, MovesThatShareNoPileCommuteAndOneOrderOfThemIsLeftOut) {
    // Spider of hearts and spades, every card face up, along a walk of its moves: of
    // two moves that share no pile, the search leaves out exactly one order, and made
    // in either order they lead to the same cards on the same piles; of two that share
    // a pile, neither order is left out.
    SolveDeal deal(game("suitruns"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
    auto layout = [&piles] {
        std::string cards;
        for (const Pile* p : piles) {
            for (const Card* c = p->cards->next; c; c = c->next)
                cards += {static_cast<char>(c->suit), static_cast<char>(c->rank),
                          static_cast<char>(c->face_up)};
            cards += '|';
        }
        return cards;
    };
    auto both = [&](const Action& first, const Action& second) {
        EXPECT_TRUE(apply_action(first, piles, deal.table));
        EXPECT_TRUE(apply_action(second, piles, deal.table));
        std::string after = layout();
        undo();
        undo();
        return after;
    };
    Tops tops;
    std::vector<Candidate> list;
    int disjoint = 0, shared = 0;
    for (int step = 0; step < 12; step++) {
        find_tops(piles, tops);
        candidate_actions(piles, moves, tops, list);
        std::erase_if(list, [](const Candidate& c) { return !c.card; });
        if (list.empty()) break;
        for (size_t i = 0; i < list.size(); i++) {
            for (size_t j = i + 1; j < list.size(); j++) {
                const Action& a = list[i].action;
                const Action& b = list[j].action;
                SCOPED_TRACE(testing::Message() << "step " << step << ": " << a.source << "->"
                                                << a.dest << " and " << b.source << "->" << b.dest);
                if (a.source == b.source || a.source == b.dest || a.dest == b.source ||
                    a.dest == b.dest) {
                    EXPECT_FALSE(out_of_order(a, b));
                    EXPECT_FALSE(out_of_order(b, a));
                    shared++;
                    continue;
                }
                EXPECT_NE(out_of_order(a, b), out_of_order(b, a));
                EXPECT_EQ(both(a, b), both(b, a));
                disjoint++;
            }
        }
        // A stock action is no move between piles.
        EXPECT_FALSE(out_of_order({ActionKind::deal, 9, 0, 0}, list[0].action));
        const Action& next = list[static_cast<size_t>(step) % list.size()].action;
        ASSERT_TRUE(apply_action(next, piles, deal.table));
    }
    EXPECT_GT(disjoint, 0);
    EXPECT_GT(shared, 0);
}

TEST_F(SolveTest, MovesOntoAPileFromTheCardPlacesAreThoseOnThePiles) {
    // Along winning lines of a small Klondike, every position: the moves onto each
    // pile whose top is a card, found on the piles and found in the card places.
    int found = 0;
    for (uint16_t seed = 1; seed <= 10; seed++) {
        SCOPED_TRACE(seed);
        SearchResult r = search(game("twosuit"), seed);
        if (r.outcome != SearchOutcome::won) continue;
        SolveDeal deal(game("twosuit"), seed);
        std::vector<Pile*> piles = table_piles(deal.table);
        MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
        Tops tops;
        CardPlaces places;
        std::vector<Candidate> walked, placed;
        for (const Action& action : r.solution) {
            find_tops(piles, tops);
            find_card_places(piles, moves, places);
            ASSERT_TRUE(places.usable);
            for (uint32_t d = 0; d < piles.size(); d++) {
                if (is_placeholder(tops[d]) || !tops[d]->face_up) continue;
                moves_onto(piles, moves, tops, d, walked);
                moves_onto(piles, moves, tops, d, placed, &places);
                ASSERT_EQ(placed.size(), walked.size()) << d;
                for (size_t i = 0; i < walked.size(); i++) {
                    EXPECT_EQ(placed[i].card, walked[i].card);
                    EXPECT_EQ(placed[i].action.source, walked[i].action.source);
                    EXPECT_EQ(placed[i].action.dest, d);
                    EXPECT_EQ(placed[i].action.card, walked[i].action.card);
                }
                found += static_cast<int>(walked.size());
            }
            ASSERT_TRUE(apply_action(action, piles, deal.table));
        }
        clear_history();
    }
    EXPECT_GT(found, 50);
}

TEST_F(SolveTest, SearchLeavesNoHistoryBehind) {
    SolveDeal deal(game("cycle"), 5);
    search_deal(deal.table, {});
    EXPECT_FALSE(engine_state.history.undo);
    EXPECT_FALSE(engine_state.history.redo);
}

} // namespace
} // namespace qarn::test
