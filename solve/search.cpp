#include "solve/search.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "solve/candidates.h"
#include "solve/evaluate.h"
#include "solve/position.h"
#include "solve/visited.h"

namespace qarn {

namespace {

// One position met: how it was reached from its parent.
struct Node {
    uint32_t parent = 0;
    uint32_t depth = 0;
    Action action;
};

// A position waiting to be expanded; the most promising first, and among equals the
// newest, so that the search goes on from where it just was.
struct Waiting {
    int value;
    uint32_t node;
    bool operator<(const Waiting& other) const {
        return value != other.value ? value < other.value : node < other.node;
    }
};

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The search's state: the table is always in the position of node `at`, reached from
// the deal by the actions on the path to it, each one undo step of the engine.
struct Search {
    Pile* table;
    std::vector<Pile*> piles;
    PositionKey key;
    VisitedSet visited;
    std::deque<Node> nodes;       // node 0 is the deal
    std::vector<Waiting> waiting; // a heap
    const Weights* weights;
    uint32_t at = 0;
    size_t budget;
    size_t peak = 0;
};

// Bytes held besides the table of positions: the nodes (a deque, in blocks), the heap
// of waiting nodes with the given capacity, and the engine's history entries along
// the current path.
size_t other_bytes(const Search& s, size_t waiting_capacity) {
    return s.nodes.size() * (sizeof(Node) + 2) + 4096 + waiting_capacity * sizeof(Waiting) +
           s.nodes[s.at].depth * (sizeof(HistoryEntry) + 16);
}

// Marks the current position as met. The table of positions may grow only into what
// the rest of the search leaves of the budget, counting the old table while it grows.
Insert remember(Search& s) {
    size_t others = other_bytes(s, s.waiting.capacity());
    s.visited.budget = s.budget > others ? s.budget - others : 0;
    s.visited.peak = visited_bytes(s.visited);
    Insert added = visited_insert(s.visited, position_hash(s.key));
    s.peak = std::max(s.peak, s.visited.peak + others);
    return added;
}

// Plays the actions that lead from the current position to node `to`: back to the
// nearest common ancestor with undo, then forward along the path to `to`.
bool go_to(Search& s, uint32_t to) {
    static thread_local std::vector<uint32_t> forward;
    forward.clear();
    uint32_t a = s.at, b = to;
    while (s.nodes[a].depth > s.nodes[b].depth) {
        undo();
        a = s.nodes[a].parent;
    }
    while (s.nodes[b].depth > s.nodes[a].depth) {
        forward.push_back(b);
        b = s.nodes[b].parent;
    }
    while (a != b) {
        undo();
        a = s.nodes[a].parent;
        forward.push_back(b);
        b = s.nodes[b].parent;
    }
    s.at = a;
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
        // Each action was accepted once already from this very position.
        if (!apply_action(s.nodes[*it].action, s.piles, s.table)) return false;
        s.at = *it;
    }
    return true;
}

enum class Expand : uint8_t { done, won, full };

// Tries every candidate action of the current position; each one that leads to a
// position not met before becomes a node waiting to be expanded.
Expand expand(Search& s) {
    Expand result = Expand::done;
    uint32_t parent = s.at;
    uint32_t depth = s.nodes[parent].depth + 1;
    static thread_local std::vector<Candidate> candidates;
    candidate_actions(s.piles, s.key.group, candidates);
    for (const auto& [a, card] : candidates) {
        bool applied = card ? move_cards(s.piles[a.dest], card, s.piles[a.source], s.table)
                            : apply_action(a, s.piles, s.table);
        if (!applied) continue;
        bool won = is_won(s.table);
        Insert added = won ? Insert::added : remember(s);
        if (added == Insert::full) result = Expand::full;
        if (added == Insert::added) {
            // A full heap grows to twice its size, the old array held until it is copied.
            size_t capacity = s.waiting.capacity();
            if (s.waiting.size() == capacity) capacity += std::max<size_t>(1, 2 * capacity);
            size_t held = visited_bytes(s.visited) + other_bytes(s, capacity) + sizeof(Node);
            if (held > s.budget) {
                result = Expand::full;
            } else {
                s.nodes.push_back({parent, depth, a});
                auto node = static_cast<uint32_t>(s.nodes.size() - 1);
                if (won) {
                    result = Expand::won;
                    s.waiting.push_back({0, node});
                } else {
                    s.waiting.push_back({evaluate(s.piles, *s.weights), node});
                    std::push_heap(s.waiting.begin(), s.waiting.end());
                }
                s.peak = std::max(s.peak, held);
            }
        }
        undo();
        if (result != Expand::done) break;
    }
    return result;
}

// The orders tried one after another on a deal that an earlier one leaves undecided,
// each but the last up to a number of positions (so that the result does not depend
// on the machine's speed), the last until the time is up. Each is a complete search:
// whichever ends first with a win or with every position examined decides the deal.
struct Attempt {
    Weights weights;
    uint64_t positions; // 0: no limit
};

constexpr Attempt ATTEMPTS[] = {
    {{100, 15, 20, 5, 10, 30}, 150000},
    {{100, 15, 20, 5, 3, 30}, 150000},
    {{100, 0, 20, 5, 10, 30}, 150000},
    {{100, 40, 20, 20, 30, 30}, 0},
};

// One search from the dealt position until it ends or the deadline passes; the table
// is back in the dealt position afterwards.
SearchOutcome search_once(Search& s, Clock::time_point deadline, uint64_t max_positions,
                          std::vector<Action>& solution) {
    remember(s);
    if (is_won(s.table)) return SearchOutcome::won;
    s.waiting.push_back({0, 0});
    SearchOutcome outcome = SearchOutcome::not_winnable;
    uint32_t steps = 0;
    while (!s.waiting.empty()) {
        if (((++steps & 63) == 0 && Clock::now() > deadline) ||
            (max_positions && s.visited.count > max_positions)) {
            outcome = SearchOutcome::time_cap;
            break;
        }
        std::pop_heap(s.waiting.begin(), s.waiting.end());
        uint32_t next = s.waiting.back().node;
        s.waiting.pop_back();
        if (!go_to(s, next)) {
            outcome = SearchOutcome::fault;
            break;
        }
        Expand e = expand(s);
        if (e == Expand::full) {
            outcome = SearchOutcome::memory_cap;
            break;
        }
        if (e == Expand::won) {
            for (uint32_t n = s.waiting.back().node; n != 0; n = s.nodes[n].parent)
                solution.push_back(s.nodes[n].action);
            std::reverse(solution.begin(), solution.end());
            outcome = SearchOutcome::won;
            break;
        }
    }
    go_to(s, 0);
    return outcome;
}

} // namespace

SearchResult search_deal(Pile* table, const SearchLimits& limits) {
    Clock::time_point start = Clock::now();
    auto total =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    SearchResult result;
    for (const Attempt& attempt : ATTEMPTS) {
        clear_history();
        Search s{table,
                 table_piles(table),
                 make_position_key(table),
                 make_visited_set(limits.memory_bytes),
                 {},
                 {},
                 &attempt.weights,
                 0,
                 limits.memory_bytes,
                 0};
        s.nodes.push_back({});
        result.outcome = search_once(s, start + total, attempt.positions, result.solution);
        result.positions += s.visited.count;
        result.peak_bytes =
            std::max({result.peak_bytes, s.peak,
                      visited_bytes(s.visited) + other_bytes(s, s.waiting.capacity())});
        if (result.outcome == SearchOutcome::won || result.outcome == SearchOutcome::not_winnable ||
            result.outcome == SearchOutcome::fault)
            break;
        if (Clock::now() >= start + total) break;
    }
    clear_history();
    result.seconds = seconds_since(start);
    return result;
}

} // namespace qarn
