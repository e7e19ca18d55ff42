#include "solve/search.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "solve/position.h"
#include "solve/visited.h"

namespace qarn {

namespace {

bool scores(const PileRule& rule) {
    return rule.win_rank != RankRule::none && rule.win_rank != RankRule::empty;
}

} // namespace

void candidate_actions(const std::vector<Pile*>& piles, const std::vector<int>& group,
                       std::vector<Candidate>& out) {
    out.clear();
    auto visit = [&](Action a, Card* card) { out.push_back({a, card}); };
    auto n = static_cast<uint32_t>(piles.size());
    for (uint32_t s = 0; s < n; s++) {
        const Pile* pile = piles[s];
        if (pile_kind(pile) == PileKind::stock || pile_empty(pile)) continue;
        if (!last_card(pile->cards)->face_up) {
            visit({ActionKind::turn_up, s, 0, 0}, nullptr);
            return;
        }
    }
    static thread_local std::vector<char> empty_tried;
    for (uint32_t s = 0; s < n; s++) {
        const Pile* source = piles[s];
        if (pile_kind(source) == PileKind::stock) {
            visit({pile_empty(source) ? ActionKind::redeal : ActionKind::deal, s, 0, 0}, nullptr);
            continue;
        }
        uint32_t index = 0;
        for (Card* c = source->cards->next; c; c = c->next, index++) {
            if (!c->face_up) continue;
            // Empty piles of one group are alike: the card goes to the first of them.
            empty_tried.assign(group.size() + 1, 0);
            for (uint32_t d = 0; d < n; d++) {
                if (d == s) continue;
                int g = group[d];
                if (g >= 0 && pile_empty(piles[d])) {
                    if (empty_tried[g]) continue;
                    empty_tried[g] = 1;
                }
                visit({ActionKind::move, s, d, index}, c);
            }
        }
    }
}

namespace {

bool builds(RankRule rank) {
    return rank == RankRule::same || rank == RankRule::down || rank == RankRule::up ||
           rank == RankRule::up_down;
}

// True when the card could go next onto the pile, by the pile's own rule for its
// empty place or its top card.
bool wanted_by(const Card* card, const Pile* pile) {
    const PileRule& rule = *pile->rule;
    const Card* top = last_card(pile->cards);
    if (top == pile->cards)
        return suit_matches(card, rule.first_suit) && rank_matches(card, rule.first_rank);
    return suit_fits(card, top, rule.next_suit) && rank_fits(card, top, rule.next_rank);
}

// A rough measure of progress, for the order in which children are searched: cards
// on piles that count for victory, the cards above those that could go there next,
// cards built on each other by their pile's own rule, empty piles to work with;
// face-down cards and cards on piles that must end empty count against.
int evaluate(const std::vector<Pile*>& piles) {
    static thread_local std::vector<const Pile*> goals;
    goals.clear();
    for (const Pile* pile : piles)
        if (scores(*pile->rule)) goals.push_back(pile);
    int value = 0;
    for (const Pile* pile : piles) {
        const PileRule& rule = *pile->rule;
        if (rule.kind == PileKind::stock) continue;
        bool counts = scores(rule);
        if (counts) {
            value += 100 * (count_cards(pile->cards) - 1);
            continue;
        }
        if (pile_empty(pile)) value += 15;
        // A pile that must end empty: every card on it is still to be played.
        if (rule.win_rank == RankRule::empty) value -= 30 * (count_cards(pile->cards) - 1);
        bool built = builds(rule.next_rank);
        int above = count_cards(pile->cards) - 1;
        for (const Card* c = pile->cards->next; c; c = c->next) {
            above--;
            if (!c->face_up) {
                value -= 20;
            } else if (built && !is_placeholder(c->prev) && c->prev->face_up &&
                       suit_fits(c, c->prev, rule.next_suit) &&
                       rank_fits(c, c->prev, rule.next_rank)) {
                value += 5;
            }
            if (above > 0)
                for (const Pile* goal : goals)
                    if (wanted_by(c, goal)) {
                        value -= 10 * above;
                        break;
                    }
        }
    }
    return value;
}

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
                    s.waiting.push_back({evaluate(s.piles), node});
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

} // namespace

SearchResult search_deal(Pile* table, const SearchLimits& limits) {
    Clock::time_point start = Clock::now();
    SearchResult result;
    clear_history();
    Search s{table,
             table_piles(table),
             make_position_key(table),
             make_visited_set(limits.memory_bytes),
             {},
             {},
             0,
             limits.memory_bytes,
             0};
    s.nodes.push_back({});

    auto finish = [&](SearchOutcome outcome) {
        result.outcome = outcome;
        result.positions = s.visited.count;
        result.seconds = seconds_since(start);
        result.peak_bytes =
            std::max(s.peak, visited_bytes(s.visited) + other_bytes(s, s.waiting.capacity()));
        clear_history();
        return result;
    };

    remember(s);
    if (is_won(table)) return finish(SearchOutcome::won);
    s.waiting.push_back({0, 0});
    uint32_t steps = 0;
    while (!s.waiting.empty()) {
        if ((++steps & 63) == 0 && seconds_since(start) > limits.seconds)
            return finish(SearchOutcome::time_cap);
        std::pop_heap(s.waiting.begin(), s.waiting.end());
        uint32_t next = s.waiting.back().node;
        s.waiting.pop_back();
        if (!go_to(s, next)) break; // cannot happen: the engine is deterministic
        Expand e = expand(s);
        if (e == Expand::full) return finish(SearchOutcome::memory_cap);
        if (e == Expand::won) {
            for (uint32_t n = s.waiting.back().node; n != 0; n = s.nodes[n].parent)
                result.solution.push_back(s.nodes[n].action);
            std::reverse(result.solution.begin(), result.solution.end());
            return finish(SearchOutcome::won);
        }
    }
    return finish(SearchOutcome::not_winnable);
}

} // namespace qarn
