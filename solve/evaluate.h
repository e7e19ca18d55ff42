// A rough measure of a position's progress, from the rules of its piles alone; the
// search tries the children of a position in its order. Several sets of weights give
// the search different orders to try.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/table.h"
#include "solve/candidates.h"

namespace qarn {

struct Weights {
    int goal_card = 100; // a card on a pile that counts for victory
    int empty_pile = 15; // an empty pile that does not count for victory
    int face_down = 20;  // a face-down card (against)
    int built = 5;       // a card built on the one below by its pile's own rule
    int buried = 10;     // per card above one that a goal pile could take next (against)
    int to_clear = 30;   // a card on a pile that must end empty (against)
    // Where only runs built by a stricter rule than building itself move together
    // (of one suit where building ignores suits): a card in such a run, and a card
    // built on the one below by the looser rule alone.
    int run = 60;
    int placed = 5;
    // A card still in a stock that deals onto a tableau that builds by rank, or once
    // or a few times to a waste where every other card lies face up: every deal
    // covers cards, so a position that has dealt less is worth more.
    int kept = 20;
    // Where foundations build one suit in a fixed order: a card that lies above a card
    // of its suit that goes home before it, and so must leave its pile first (against).
    int blocked = 0;
};

// True when the pile counts for victory with cards on it (its win_rank names a rank
// or any).
bool counts_for_victory(const PileRule& rule);

// What the measure reads of the rules, tabled once per deal: per pile, the cards that
// a pile counting for victory takes next, and the cards that count as built on each
// card by its runs' rule and by its building rule (see Takes).
struct Measure {
    std::vector<const Takes*> wants; // null for a pile that does not count
    std::vector<const Takes*> runs, building;
    // Per pile, what its rules say: how its cards count (card by card; all alike on a
    // pile that counts for victory, or in a stock that deals onto a building tableau
    // or a limited number of times to a waste where the rest lies face up; not at all
    // in another stock), whether its runs build by rank and are stricter
    // than its building rule, and whether it must end empty.
    enum class Count : uint8_t { cards, goal, kept, none };
    std::vector<Count> count;
    std::vector<char> built, stricter, must_clear;
    // Per card of a deck, its place in its suit's order at home where every
    // foundation builds one suit from a fixed rank; empty where they do not.
    std::vector<int8_t> home_place;
    RuleTables tables;
};

Measure make_measure(const std::vector<Pile*>& piles);

int evaluate(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure);

// The measure of a position pile by pile, so that a child's can be worked out from
// the piles that its action changed.
struct PileValues {
    struct Context; // each pile's share, and what it looks at besides the pile
    std::unique_ptr<Context> context;
    int total = 0;
    PileValues();
    ~PileValues();
};
void value_piles(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure,
                 PileValues& out);
// The same where the position's measure is known (`total`, what evaluate gives it):
// each pile's share is then found only once a child needs it, by value_pile, which
// costs less where a position has few children or long piles that no action changes.
void start_values(const std::vector<Pile*>& piles, const Measure& measure, int total,
                  PileValues& out);
// Finds pile p's share of the position that `values` was started in, unless it is
// found already; the table must be in that position, or differ in other piles alone.
void value_pile(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure,
                PileValues& values, uint32_t p);
// The measure of the position after an action that changed piles a and b alone (b may
// be a), from the position `before` was found in, where the shares of a and b were
// found before the action: what evaluate gives.
int evaluate_after(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure,
                   PileValues& before, uint32_t a, uint32_t b);
// The same, with the rules tabled for this call alone.
int evaluate(const std::vector<Pile*>& piles, const Weights& w);

} // namespace qarn
