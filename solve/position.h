// Positions of a deal as the solver compares them: a 64-bit hash of every pile's
// cards and of the redeal counts that still limit a stock. Piles whose rules make
// them interchangeable hash as a set, in any order; piles whose order the engine
// uses (the piles a stock deals to, the waste a redeal takes, the stocks) never do.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"

namespace qarn {

struct PositionKey {
    std::vector<const Pile*> piles;       // table order
    std::vector<int> group;               // per pile: its group of interchangeable piles
    std::vector<std::vector<int>> groups; // the piles of each group with two or more
    std::vector<uint64_t> scratch;        // per-pile hashes while hashing
};

// Finds the interchangeable piles of a table (they depend on the rules only).
PositionKey make_position_key(const Pile* table);
// True when two rules are alike in everything the engine looks at during play.
bool same_play_rules(const PileRule& a, const PileRule& b);
// The position's hash; never 0.
uint64_t position_hash(PositionKey& key);

} // namespace qarn
