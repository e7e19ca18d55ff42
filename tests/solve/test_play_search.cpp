// The solver for a game in play: searches from the player's table leave every record
// of the player's state as it was; hints are the first action of a line that wins, or
// count the undo steps back to a position that can be won; winnable seeds are the
// first ones the solver wins.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "solve/play_search.h"
#include "solve_fixture.h"

namespace qarn::test {
namespace {

// Everything of the player's state that a search must leave as it was: every record
// of the table with its links and fields, the score, the message, the generator, and
// both history stacks entry by entry.
std::string snapshot(const Pile* table) {
    std::ostringstream out;
    for (const Pile* p = table; p; p = p->next) {
        out << "pile " << p << " " << p->rule << " " << p->redeals << ":";
        for (const Card* c = p->cards; c; c = c->next)
            out << " " << c << "/" << c->prev << "/" << int{c->suit} << "/" << int{c->rank} << "/"
                << int{c->face_up} << "/" << c->x << "," << c->y;
        out << "\n";
    }
    const EngineState& e = engine_state;
    out << e.score << " " << static_cast<const void*>(e.message) << " " << e.rand_state << " "
        << e.history.spare.get() << " " << e.history.spare_count << "\n";
    for (const std::unique_ptr<HistoryEntry>* stack : {&e.history.undo, &e.history.redo}) {
        for (const HistoryEntry* step = stack->get(); step; step = step->next.get())
            for (const HistoryEntry* h = step; h; h = h->group_next.get())
                out << h << " " << h->card << " " << h->prev << " " << int{h->face_up} << " "
                    << h->from_pile << " " << h->to_pile << " " << h->redeal_count << "\n";
        out << "--\n";
    }
    return out.str();
}

// The position alone: per pile its cards as rank, suit and face, and its redeals.
std::string position(const Pile* table) {
    std::ostringstream out;
    for (const Pile* p = table; p; p = p->next) {
        out << p->redeals << ":";
        for (const Card* c = p->cards->next; c; c = c->next)
            out << " " << int{c->rank} << "/" << int{c->suit} << (c->face_up ? "" : "v");
        out << "\n";
    }
    return out.str();
}

void play(Pile* table, const std::vector<Action>& actions) {
    std::vector<Pile*> piles = table_piles(table);
    for (const Action& a : actions)
        ASSERT_TRUE(apply_action(a, piles, table)) << describe_action(a, piles, false);
}

Action move(uint32_t source, uint32_t dest, uint32_t card = 0) {
    return {ActionKind::move, source, dest, card};
}

// The pit game: cells 0 to 12, the foundation 13, the pits 14 to 16.
constexpr uint32_t PIT_FOUNDATION = 13;

// The first pit that is empty.
uint32_t empty_pit(Pile* table) {
    std::vector<Pile*> piles = table_piles(table);
    for (uint32_t i = PIT_FOUNDATION + 1; i < piles.size(); i++)
        if (pile_empty(piles[i])) return i;
    return 99;
}

// The cell that holds the card of a rank.
uint32_t cell_of(Pile* table, int rank) {
    std::vector<Pile*> piles = table_piles(table);
    for (uint32_t i = 0; i < PIT_FOUNDATION; i++)
        if (!pile_empty(piles[i]) && piles[i]->cards->next->rank == rank) return i;
    return 99;
}

SearchLimits within(double seconds) {
    SearchLimits limits;
    limits.seconds = seconds;
    return limits;
}

// Checks that a hint and a search from the table leave the player's state as it was.
void expect_searches_leave_state(const Pile* table) {
    engine_state.message = MSG_NO_MORE_REDEALS;
    engine_state.score = -123;
    engine_state.rand_state = 4242;
    std::string before = snapshot(table);
    Hint hint = find_hint(table, within(60));
    EXPECT_NE(hint.outcome, HintOutcome::none);
    search_position(table, within(1));
    EXPECT_EQ(snapshot(table), before);
}

TEST_F(SolveTest, SearchesFromTheTableLeaveThePlayersStateAsItWas) {
    {
        // A Klondike in small played some way, with a step undone so that redo has one.
        SCOPED_TRACE("twosuit");
        SolveDeal deal(game("twosuit"), 3);
        SearchResult line = search_position(deal.table, within(60));
        ASSERT_EQ(line.outcome, SearchOutcome::won);
        play(deal.table, {line.solution.begin(), line.solution.begin() + 12});
        ASSERT_TRUE(undo());
        expect_searches_leave_state(deal.table);
        clear_history();
    }
    {
        // A position that cannot be won: the hint goes back through the history.
        SCOPED_TRACE("pit");
        SolveDeal deal(game("pit"), 4);
        for (uint32_t cell : {0, 5, 9})
            play(deal.table, {move(cell, empty_pit(deal.table))});
        expect_searches_leave_state(deal.table);
        clear_history();
    }
}

TEST_F(SolveTest, CopyOfATableAndItsHistoryUndoesBackToTheDeal) {
    // Moves and turn-ups from a line that wins, then the stock dealt out, redealt and
    // dealt again: every kind of history entry, stock turns merged into steps.
    const GameRule& twopass = game("twopass");
    uint16_t seed = 1;
    while (search_seed(twopass, seed, within(60)).outcome != SearchOutcome::won)
        seed++;
    SolveDeal deal(twopass, seed);
    SearchResult line = search_position(deal.table, within(60));
    ASSERT_EQ(line.outcome, SearchOutcome::won);
    clear_history();
    std::vector<Pile*> piles = table_piles(deal.table);
    const uint32_t stock = 6;
    ASSERT_EQ(pile_kind(piles[stock]), PileKind::stock);
    std::vector<Action> actions(line.solution.begin(), line.solution.begin() + 8);
    play(deal.table, actions);
    while (!pile_empty(piles[stock]))
        play(deal.table, {{ActionKind::deal, stock, 0, 0}});
    play(deal.table, {{ActionKind::redeal, stock, 0, 0}, {ActionKind::deal, stock, 0, 0}});

    TableCopy copy = copy_table(deal.table);
    EXPECT_EQ(position(copy.table), position(deal.table));
    for (const Pile* p = deal.table; p; p = p->next) {
        EXPECT_EQ(copy.pile(p)->rule, p->rule);
        for (const Card* c = p->cards; c; c = c->next) {
            ASSERT_NE(copy.card(c), nullptr);
            EXPECT_NE(copy.card(c), c);
        }
    }
    std::string played = snapshot(deal.table);
    {
        EngineStateAside aside;
        ASSERT_TRUE(
            copy_history_steps(aside.kept.history.undo.get(), copy, engine_state.history.undo));
        while (undo()) {
        }
        SolveDeal fresh(twopass, seed);
        EXPECT_EQ(position(copy.table), position(fresh.table));
    }
    EXPECT_EQ(snapshot(deal.table), played);
}

TEST_F(SolveTest, HintIsTheFirstActionOfALineThatWins) {
    SolveDeal cells(game("cells"), 1);
    Hint hint = find_hint(cells.table, within(60));
    ASSERT_EQ(hint.outcome, HintOutcome::win);
    EXPECT_EQ(hint.action.kind, ActionKind::move);
    EXPECT_EQ(hint.action.dest, 13u);
    EXPECT_EQ(action_card(hint.action, table_piles(cells.table))->rank, 1);

    // From the deal and from later positions of a Klondike in small, the hint leads
    // to a position that can still be won.
    const GameRule& twosuit = game("twosuit");
    for (uint16_t seed : {1, 3, 6}) {
        SolveDeal deal(twosuit, seed);
        SearchResult line = search_position(deal.table, within(60));
        if (line.outcome != SearchOutcome::won) continue;
        for (size_t played : {size_t{0}, line.solution.size() / 3, line.solution.size() - 1}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " after " + std::to_string(played));
            SolveDeal at(twosuit, seed);
            play(at.table, {line.solution.begin(), line.solution.begin() + played});
            hint = find_hint(at.table, within(60));
            ASSERT_EQ(hint.outcome, HintOutcome::win);
            play(at.table, {hint.action});
            if (played + 1 < line.solution.size())
                EXPECT_EQ(search_position(at.table, within(60)).outcome, SearchOutcome::won);
            else
                EXPECT_TRUE(is_won(at.table));
        }
    }
}

TEST_F(SolveTest, NoWinFromHereCountsTheUndoStepsBackToAPositionThatCanBeWon) {
    struct Row {
        int line;
        const char* game;
        std::vector<int> steps; // a rank into a pit, -rank home, 0 an undo
        HintOutcome outcome;
        int undo_steps;
    };
    const Row rows[] = {
        {__LINE__, "pit", {5}, HintOutcome::no_win_undo, 1},
        {__LINE__, "pit", {5, 7, 13}, HintOutcome::no_win_undo, 3},
        {__LINE__, "pit", {-1, 4, -2, -3}, HintOutcome::no_win_undo, 3},
        // The steps undone are not counted; redo would lead away again.
        {__LINE__, "pit", {6, 8, 9, 0}, HintOutcome::no_win_undo, 2},
        // The deal itself cannot be won.
        {__LINE__, "jammed", {}, HintOutcome::no_win, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        SolveDeal deal(game(row.game), 2);
        clear_history();
        for (int step : row.steps) {
            if (step == 0)
                ASSERT_TRUE(undo());
            else if (step > 0)
                play(deal.table, {move(cell_of(deal.table, step), empty_pit(deal.table))});
            else
                play(deal.table, {move(cell_of(deal.table, -step), PIT_FOUNDATION)});
        }
        Hint hint = find_hint(deal.table, within(60));
        EXPECT_EQ(hint.outcome, row.outcome);
        EXPECT_EQ(hint.undo_steps, row.undo_steps);
        clear_history();
    }
}

TEST_F(SolveTest, NoWinFromHereGoesBackThroughTheStock) {
    // A Klondike in small with one redeal, its stock dealt out twice without a card
    // played: the hint's count of steps back is the first count at which undo on the
    // table itself leads to a position that can be won.
    const GameRule& twopass = game("twopass");
    const uint32_t stock = 6;
    int checked = 0;
    for (uint16_t seed = 1; seed <= 30 && checked < 3; seed++) {
        SCOPED_TRACE(seed);
        SolveDeal deal(twopass, seed);
        clear_history();
        if (search_position(deal.table, within(60)).outcome != SearchOutcome::won) continue;
        std::vector<Pile*> piles = table_piles(deal.table);
        for (int pass = 0; pass < 2; pass++) {
            while (!pile_empty(piles[stock]))
                play(deal.table, {{ActionKind::deal, stock, 0, 0}});
            if (pass == 0) play(deal.table, {{ActionKind::redeal, stock, 0, 0}});
        }
        if (search_position(deal.table, within(60)).outcome != SearchOutcome::not_winnable)
            continue;
        Hint hint = find_hint(deal.table, within(60));
        int steps = 1;
        while (undo() && search_position(deal.table, within(60)).outcome != SearchOutcome::won)
            steps++;
        EXPECT_EQ(hint.outcome, HintOutcome::no_win_undo);
        EXPECT_EQ(hint.undo_steps, steps);
        clear_history();
        checked++;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(SolveTest, NoHintWhenTheTimeIsUpOrTheStopFlagIsRaised) {
    SolveDeal deal(game("sprawl"), 1);
    EXPECT_EQ(find_hint(deal.table, within(0.3)).outcome, HintOutcome::none);
    volatile std::sig_atomic_t stop = 1;
    SearchLimits stopped = within(100);
    stopped.stop_flag = &stop;
    EXPECT_EQ(find_hint(deal.table, stopped).outcome, HintOutcome::none);
    // A search for a winnable seed ends with the seed it was on.
    WinnableSeed w = find_winnable_seed(game("jammed"), 9, 100, stopped);
    EXPECT_FALSE(w.won);
    EXPECT_EQ(w.tried, 1);
    EXPECT_EQ(w.seed, 9);
}

TEST_F(SolveTest, WinnableSeedIsTheFirstSeedFromTheStartThatTheSolverWins) {
    // twopass wins some deals and not others; the seeds are tried in turn from one
    // that cannot be won.
    const GameRule& twopass = game("twopass");
    auto won = [&](int seed) {
        return search_seed(twopass, static_cast<uint16_t>(seed), within(60)).outcome ==
               SearchOutcome::won;
    };
    int start = 100;
    while (won(start))
        start++;
    int first_won = start + 1;
    while (!won(first_won))
        first_won++;
    std::vector<int> heard;
    WinnableSeed w = find_winnable_seed(twopass, static_cast<uint16_t>(start), 60, within(60),
                                        [&](int tried) { heard.push_back(tried); });
    EXPECT_TRUE(w.won);
    EXPECT_EQ(w.seed, first_won);
    EXPECT_EQ(w.tried, first_won - start + 1);
    ASSERT_EQ(heard.size(), static_cast<size_t>(w.tried));
    for (size_t i = 0; i < heard.size(); i++)
        EXPECT_EQ(heard[i], static_cast<int>(i));

    // Past 65535 the seeds go on from 0; a game that is never won is given up when
    // the time is up, on the last seed tried.
    w = find_winnable_seed(game("cells"), 65535, 60, within(60));
    EXPECT_TRUE(w.won);
    EXPECT_EQ(w.seed, 65535);
    w = find_winnable_seed(game("jammed"), 65534, 0.2, within(60));
    EXPECT_FALSE(w.won);
    EXPECT_GT(w.tried, 2);
    EXPECT_EQ(w.seed, static_cast<uint16_t>(65534 + w.tried - 1));
}

TEST_F(SolveTest, SeedSearchedIsReplayedOnAFreshDeal) {
    SearchResult won = search_seed(game("cells"), 8, within(60));
    EXPECT_EQ(won.outcome, SearchOutcome::won);
    EXPECT_EQ(won.solution.size(), 13u);
    EXPECT_EQ(search_seed(game("jammed"), 8, within(60)).outcome, SearchOutcome::not_winnable);
    EXPECT_EQ(search_seed(game("sprawl"), 8, within(0.2)).outcome, SearchOutcome::time_cap);
}

} // namespace
} // namespace qarn::test
