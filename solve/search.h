// The search for a winning sequence of player actions: depth first, every action
// played through the engine and taken back with its undo, every position met kept
// as a hash so that none is searched twice, under a memory and a time budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/table.h"
#include "solve/action.h"

namespace qarn {

struct SearchLimits {
    size_t memory_bytes = size_t{256} << 20; // what the search may hold
    double seconds = 10;
};

enum class SearchOutcome : uint8_t { won, not_winnable, memory_cap, time_cap };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::not_winnable;
    std::vector<Action> solution; // won: the actions from the deal to the win
    uint64_t positions = 0;       // distinct positions examined
    double seconds = 0;
    size_t peak_bytes = 0; // the most the search held at once
};

// Searches the deal on `table`. The engine's history is cleared before and after;
// the table is left in whatever position the search ended in.
SearchResult search_deal(Pile* table, const SearchLimits& limits);

// An action to try, with the card that a move takes (null for other actions).
struct Candidate {
    Action action;
    Card* card;
};

// The actions to try from the table's position: a face-down top card to turn up
// (alone, since turning up only adds moves), else every move of a face-up card, every
// deal and redeal. Moves to empty piles of one group of interchangeable piles go to
// the first of them only.
void candidate_actions(const std::vector<Pile*>& piles, const std::vector<int>& group,
                       std::vector<Candidate>& out);

} // namespace qarn
