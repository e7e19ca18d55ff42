// The solver for a game in play: a search from the position on the player's table, a
// hint drawn from it (and, where no win is left, from the positions the undo history
// leads back to), and the search for a seed whose deal can be won. Every search runs
// on a copy of the table with the engine's process-wide state set aside, so that the
// player's table, score, message, history and generator come back exactly as they
// were; every line found is replayed on another copy before it is handed out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/game_records.h"
#include "engine/engine_state.h"
#include "engine/history.h"
#include "engine/table.h"
#include "solve/action.h"
#include "solve/search.h"

namespace qarn {

// Sets the engine's state aside for the life of the scope, with a fresh one in its
// place, and puts it back as it was when the scope ends.
struct EngineStateAside {
    EngineState kept;
    EngineStateAside();
    ~EngineStateAside();
    EngineStateAside(const EngineStateAside&) = delete;
    EngineStateAside& operator=(const EngineStateAside&) = delete;
};

// The deal of a seed: its deck and its table, released together.
struct DealtTable {
    Card* deck;
    Pile* table;
    DealtTable(const GameRule& game, uint16_t seed);
    ~DealtTable();
    DealtTable(const DealtTable&) = delete;
    DealtTable& operator=(const DealtTable&) = delete;
};

// The position of a table as a table of its own: piles over the same rules with the
// same redeal counts, new cards with the same ranks, suits and faces. The copy frees
// its piles and cards; `cards` and `piles` lead from the original's records to the
// copy's (placeholders included).
struct TableCopy {
    Pile* table = nullptr;
    std::unordered_map<const Card*, Card*> cards;
    std::unordered_map<const Pile*, Pile*> piles;
    TableCopy() = default;
    TableCopy(TableCopy&& other) noexcept;
    ~TableCopy();
    TableCopy(const TableCopy&) = delete;
    TableCopy& operator=(const TableCopy&) = delete;
    Card* card(const Card* original) const; // null for a record not on the table
    Pile* pile(const Pile* original) const;
};

TableCopy copy_table(const Pile* table);

// Copies a stack of history steps made on the original of `copy` onto the copy, so
// that undo on the copy leads back as undo on the original would; false (with the
// steps copied so far in `into`) when an entry names a record not on the table.
bool copy_history_steps(const HistoryEntry* stack, const TableCopy& copy,
                        std::unique_ptr<HistoryEntry>& into);

// The card an action moves (the card at its place in the source pile), or the top
// card it turns up or deals; null when the pile has no such card.
Card* action_card(const Action& action, const std::vector<Pile*>& piles);

// Plays the actions on the table through the engine; true when every one is accepted
// and the table ends won. The actions in words, up to the first refused, go to
// `words` when it is given. The engine's state is the caller's to set aside.
bool replay_on_table(Pile* table, const std::vector<Action>& actions, bool utf8,
                     std::vector<std::string>* words = nullptr);

// Searches the position on `table`, which is left as it is. A win whose line does not
// replay to a win from a copy of the table is reported as a fault.
SearchResult search_position(const Pile* table, const SearchLimits& limits);

enum class HintOutcome : uint8_t {
    win,         // a win from here; `action` is its first action
    no_win,      // no win from here, and none found from the positions before it
    no_win_undo, // no win from here, but one after `undo_steps` steps of undo
    none,        // neither within the limits
};

struct Hint {
    HintOutcome outcome = HintOutcome::none;
    Action action;      // win
    int undo_steps = 0; // no_win_undo
};

// The hint for the position on `table`, within the limits as a whole: a search from
// here, and when every position reachable from here is examined and none is won, a
// search from each position the undo history leads back to, the latest first, until
// one is won, one is undecided or the time is up. A raised stop flag ends it as the
// time would.
Hint find_hint(const Pile* table, const SearchLimits& limits);

// The deal of a seed searched (on its own deal, engine state set aside) and the line
// found replayed on a fresh deal of the seed; a line that does not replay is a fault.
SearchResult search_seed(const GameRule& game, uint16_t seed, const SearchLimits& limits);

struct WinnableSeed {
    uint16_t seed = 0; // the seed won, else the last one tried
    bool won = false;
    int tried = 0; // seeds searched
};

// Tries the seeds from `first` on (first + 1, + 2, ... modulo 65536), each under
// `per_seed`, until the solver wins one, `seconds` have passed in all or the stop flag
// of `per_seed` is raised; `progress` hears the number of seeds tried so far before
// each search (0 before the first).
WinnableSeed find_winnable_seed(const GameRule& game, uint16_t first, double seconds,
                                const SearchLimits& per_seed,
                                const std::function<void(int tried)>& progress = {});

} // namespace qarn
