// The search for a winning sequence of player actions: best first by a measure of
// progress, every action played through the engine and taken back with its undo,
// every position met kept as a hash so that none is searched twice, under a memory
// and a time budget. A deal that one order leaves undecided is searched again in
// other orders.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/table.h"
#include "solve/action.h"

namespace qarn {

struct SearchLimits {
    size_t memory_bytes = size_t{256} << 20; // what the search may hold
    double seconds = 10;
    // When given and raised (by a signal handler), the search stops at once and the
    // deal is left undecided.
    const volatile std::sig_atomic_t* stop_flag = nullptr;
    // Only the orders in which cards from a cycling stock's waste wait for their use,
    // where the rules allow it (for tests of that search).
    bool waiting_only = false;
    // Only the orders that leave out the moves that shift a run (for tests of them).
    bool focused_only = false;
};

// fault: the engine refused an action it had accepted from the same position, which
// a deterministic engine never does; the deal is then left undecided.
// interrupted: the stop flag was raised; the deal is undecided.
enum class SearchOutcome : uint8_t { won, not_winnable, memory_cap, time_cap, fault, interrupted };

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::not_winnable;
    std::vector<Action> solution; // won: the actions from the deal to the win
    uint64_t positions = 0;       // distinct positions examined, by every search made
    uint64_t last_positions = 0;  // those of the last search made alone
    double seconds = 0;
    size_t peak_bytes = 0; // the most the search held at once
};

// Searches the deal on `table`. The engine's history is cleared before and after;
// the table is left in whatever position the search ended in (a stopped search does
// not take its actions back).
SearchResult search_deal(Pile* table, const SearchLimits& limits);

} // namespace qarn
