#include "solve/search.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <span>

#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "solve/candidates.h"
#include "solve/clearing.h"
#include "solve/dominance.h"
#include "solve/evaluate.h"
#include "solve/frontier.h"
#include "solve/hosts.h"
#include "solve/locks.h"
#include "solve/position.h"
#include "solve/stop.h"
#include "solve/visited.h"

namespace qarn {

namespace {

using Clock = SearchClock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a focused search leaves out, besides nothing: the moves that shift a run
// (shifts_run), and with them the moves of cards back off a foundation; or the idle
// moves of a run between hosts (idle_move), and with them, ordered, the second of two
// moves that share no pile where it comes first in their order (out_of_order). A
// complete search could not leave that out: the position the two lead to may have been
// met first by another way, from which the moves left out here are tried no more.
enum class Focus : uint8_t { whole, no_shifts, no_shifts_or_returns, no_idle, no_idle_ordered };

// The search's state: the table is always in the position of node `at`, reached from
// the deal by the actions on the path to it, each one undo step of the engine.
struct Search {
    Pile* table;
    std::vector<Pile*> piles;
    PositionKey key;
    SafeHome safe;
    const MoveTable& moves;
    const Measure& measure;
    // Per pile, the cards that wait there when they come from the waste, one bit per
    // card of a deck (delayed_placements); empty where none waits.
    const std::vector<uint64_t>& waits;
    VisitedSet visited;
    NodeStore nodes; // node 0 is the deal
    // The most promising first, and among equals the newest, so that the search goes
    // on from where it just was.
    WaitingQueue waiting;
    const Weights* weights;
    uint32_t at = 0;
    size_t budget;
    size_t peak = 0;
    Focus focus = Focus::whole;
    // What add_placement finds, per depth of its recursion, kept for the next call.
    struct Placing {
        std::vector<Candidate> onto;
        std::vector<PassMove> pass, all;
        Tops tops;
    };
    std::deque<Placing> placing;
    size_t placing_depth = 0;
    Tops tops; // of the position being expanded, unless its one move is forced
    // Where its face-up cards lie, for the searches where cards from the waste wait,
    // and the cards of the cycling stock and its waste, less those placed since:
    // found with the first card from the waste that would wait.
    bool places_found = false;
    CardPlaces places;
    uint64_t pass_cards = 0;
    // Victory looks at the cycling stock or its waste: any step of the pass and any
    // card taken off the waste might win the game.
    bool pass_counts = true;
    // Where positions that can never be won are told apart, the rules for it.
    LockRules* locks;
    // Asked at every step within an expansion too: one step of a game of many decks
    // can take longer than a thousand expansions of an ordinary one.
    SearchStop* stop;
    // The measure of the position being expanded, pile by pile, found with its first
    // child: a move's child differs in the two piles it names.
    PileValues values;
    bool values_found = false;
    // Stock actions commute with every move but those off the waste (deals_commute).
    bool deals_commute = false;
    uint32_t won = 0; // the node of a won position, once one is met
    int at_value = 0; // the measure of node `at`, as it waited
    // Per pile, for a stock that deals onto one pile alone, that pile; else -1.
    std::vector<int> dealt_to{};
    // Where built cards need hosts (hosts.h): its rules and what the searches of its
    // relaxed game found so far, shared by every order; else null.
    const HostRules* hosts = nullptr;
    HostMemo* host_memo = nullptr;
    // Where a game is won only with every tableau pile empty (clearing.h): its rules;
    // else null.
    const ClearRules* clears = nullptr;
    // The top cards of the table, per pile where `fresh` says it is known: the actions
    // played on the way from one expansion to the next keep them where they can.
    Tops known_tops{};
    std::vector<char> fresh{};
};

bool is_stock_action(const Action& a) {
    return a.kind == ActionKind::deal || a.kind == ActionKind::redeal;
}

// True where a stock action changes no pile that another action looks at but the
// stock and the wastes that only it feeds, and no cycling stock makes its deals part
// of the position: one stock, dealing to wastes. A move that neither leaves nor enters
// those piles then leads to the same position made before a stock action as after
// it, so a winning line stays one with every such move made before the stock actions
// it follows; after a stock action the next action is then another or a move off a
// waste.
bool deals_commute(const std::vector<Pile*>& piles, const PositionKey& key) {
    if (key.cycle_stock >= 0) return false;
    int stocks = 0;
    for (const Pile* p : piles) {
        const PileRule& rule = *p->rule;
        if (rule.kind == PileKind::stock) {
            stocks++;
            if (rule.to != PileKind::waste || rule.win_rank != RankRule::none) return false;
        } else if (rule.kind == PileKind::waste &&
                   (!fed_by_stock_only(rule) || rule.win_rank != RankRule::none)) {
            return false;
        }
    }
    return stocks == 1;
}

// Bytes held besides the table of positions and the nodes with those waiting
// (`frontier`): the engine's history entries along the current path and those it
// keeps for new ones.
size_t other_bytes(const Search& s, size_t frontier) {
    return frontier + 4096 +
           (node_depth(s.nodes, s.at) + SPARE_ENTRIES) * (sizeof(HistoryEntry) + 16);
}

size_t frontier_bytes(const Search& s) {
    return node_bytes(s.nodes) + waiting_bytes(s.waiting);
}

// The hash of the position an action led to from the one whose piles were hashed
// last, after `turns` stock steps: a move or a turn changes the piles it names alone,
// and a deal onto one pile alone that pile and the stock, where the stock orders no
// piles that emptying it would free.
uint64_t hash_after(Search& s, const Action& a, uint16_t turns) {
    switch (a.kind) {
    case ActionKind::move: return position_hash_after(s.key, a.source, a.dest);
    case ActionKind::turn_up: return position_hash_after(s.key, a.source, a.source);
    case ActionKind::deal:
        if (uint32_t one = 0, two = 0; turns == 0 && s.key.cycle_stock < 0 &&
                                       s.key.late_stock < 0 &&
                                       changes_two_piles(a, s.dealt_to, one, two))
            return position_hash_after(s.key, one, two);
        return position_hash(s.key);
    default: return position_hash(s.key);
    }
}

// Marks the position with this hash as met. The table of positions may grow only
// into what the rest of the search leaves of the budget, counting the old table while
// it grows; and only where the nodes of the positions that the table holds before it
// grows, at their present cost, still fit beside the grown table: else growing would
// stop the search sooner than a full table.
Insert remember(Search& s, uint64_t hash) {
    size_t others = other_bytes(s, frontier_bytes(s));
    s.visited.budget = s.budget > others ? s.budget - others : 0;
    double per_position =
        static_cast<double>(others) / static_cast<double>(std::max<size_t>(s.visited.count, 1));
    s.visited.level_bytes =
        static_cast<size_t>(static_cast<double>(s.budget) /
                            (1 + VISITED_MOST_FILL / 2 * per_position / sizeof(uint64_t)));
    s.visited.peak = visited_bytes(s.visited);
    Insert added = visited_insert(s.visited, hash);
    s.peak = std::max(s.peak, s.visited.peak + others);
    return added;
}

// The next step of the cycling stock's pass.
Action stock_step(const Search& s) {
    return stock_action(s.piles, static_cast<uint32_t>(s.key.cycle_stock));
}

// Marks the piles that the stock steps and the action of a node change, for
// hash_changed_piles, and unless `keeps_tops` says the caller keeps them, their top
// cards as not known.
void mark_node(Search& s, const Node& node, bool keeps_tops = false) {
    auto mark = [&s, keeps_tops](uint32_t p) {
        mark_changed(s.key, p);
        if (!keeps_tops) s.fresh[p] = 0;
    };
    if (node.turns > 0 && s.key.cycle_stock >= 0) {
        mark(static_cast<uint32_t>(s.key.cycle_stock));
        mark(static_cast<uint32_t>(s.key.cycle_waste));
    }
    if (uint32_t a = 0, b = 0; changes_two_piles(node.action, s.dealt_to, a, b)) {
        mark(a);
        mark(b);
    } else {
        mark_all_changed(s.key);
        std::fill(s.fresh.begin(), s.fresh.end(), 0);
    }
}

// Plays again, as replay_action does, a move or a deal of one card onto the one pile
// its stock deals to, with the top cards known of the piles it changes, and keeps
// their new tops; false, with nothing done, for another action.
bool replay_keeping_tops(Search& s, const Action& a) {
    auto known = [&s](uint32_t p) {
        return s.fresh[p] ? const_cast<Card*>(s.known_tops[p]) : nullptr;
    };
    Pile* source = s.piles[a.source];
    if (a.kind == ActionKind::move) {
        Card* card = card_at_index(source, a.card);
        Card* moved_top = known(a.source);
        Card* below = card->prev;
        move_cards_accepted(s.piles[a.dest], card, source, known(a.dest));
        s.known_tops[a.dest] = moved_top ? moved_top : last_card(card);
        s.known_tops[a.source] = below;
        s.fresh[a.source] = s.fresh[a.dest] = 1;
        return true;
    }
    uint32_t stock = 0, pile = 0;
    if (a.kind != ActionKind::deal || source->rule->turn != 1 ||
        !changes_two_piles(a, s.dealt_to, stock, pile))
        return false;
    Card* card = known(stock);
    if (!card) card = last_card(source->cards);
    Card* below = card->prev;
    turn_stock_accepted(card, source, s.table, s.piles[pile], known(pile));
    s.known_tops[pile] = card;
    s.known_tops[stock] = below;
    s.fresh[stock] = s.fresh[pile] = 1;
    return true;
}

// Plays the stock steps and the action of a node from its parent's position; false
// when the search may stop and must on the way. Each was accepted from that very
// position when the node was made, and is made again without the engine judging it;
// with `played`, where they are written out, the engine judges each again, and a
// refusal returns false.
bool play_node(Search& s, const Node& node, bool may_stop, std::vector<Action>* played = nullptr) {
    if (!played && node.turns == 0 && replay_keeping_tops(s, node.action)) {
        mark_node(s, node, true);
        return true;
    }
    mark_node(s, node);
    auto play = [&s, played](const Action& a) {
        if (!played) {
            replay_action(a, s.piles, s.table, s.dealt_to);
            return true;
        }
        played->push_back(a);
        return apply_action(a, s.piles, s.table);
    };
    for (uint16_t t = 0; t < node.turns; t++) {
        if (may_stop && must_stop(*s.stop)) return false;
        if (!play(stock_step(s))) return false;
    }
    return play(node.action);
}

// Takes back the action and the stock steps of a node; false when the search may
// stop and must on the way.
bool take_back_node(Search& s, const Node& node, bool may_stop) {
    mark_node(s, node);
    for (uint16_t t = 0; t <= node.turns; t++) {
        if (may_stop && t > 0 && must_stop(*s.stop)) return false;
        undo();
    }
    return true;
}

// Plays the actions that lead from the current position to node `to`: back to the
// nearest common ancestor with undo, then forward along the path to `to`. When it
// may stop and must, it stops on the way, at node s.at.
bool go_to(Search& s, uint32_t to, bool may_stop = true) {
    static thread_local std::vector<uint32_t> forward;
    forward.clear();
    uint32_t a = s.at, b = to;
    // Depths grow along every path: the deeper node is not an ancestor of the other.
    while (a != b) {
        if (may_stop && must_stop(*s.stop)) {
            s.at = a;
            return false;
        }
        if (node_depth(s.nodes, a) >= node_depth(s.nodes, b)) {
            if (!take_back_node(s, node_at(s.nodes, a), may_stop)) {
                s.at = a; // halfway back from it: the search ends here
                return false;
            }
            a = node_parent(s.nodes, a);
        } else {
            forward.push_back(b);
            b = node_parent(s.nodes, b);
        }
    }
    s.at = a;
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) {
        if (may_stop && must_stop(*s.stop)) return false;
        // Each action was accepted once already from this very position.
        if (!play_node(s, node_at(s.nodes, *it), may_stop)) return false;
        s.at = *it;
    }
    return true;
}

// The most positions of the relaxed game of hosts examined at the deal, and from a
// position met on the way. At the deal that game is searched as far as half the
// memory allows, up to a number of positions: where it can be won, it mostly is
// within a few hundred of them, but where it cannot, proving so may take millions,
// which is still far fewer than the real game has.
constexpr size_t HOST_POSITIONS = 6000000;
constexpr size_t HOST_POSITIONS_ON_THE_WAY = 2000;
constexpr size_t HOST_MEMO_POSITIONS = 100000;

// stopped: the search must stop (must_stop); the table is left where it got to.
enum class Expand : uint8_t { done, won, full, fault, stopped };

// Takes back `steps` stock steps after trying what they led to. Only when that ended
// nothing (done) may the search stop on the way; a stopped one takes nothing back.
Expand take_back_steps(Search& s, uint32_t steps, Expand e) {
    for (; steps > 0 && e != Expand::stopped; steps--) {
        if (e == Expand::done && must_stop(*s.stop)) return Expand::stopped;
        undo();
    }
    return e;
}

// Keeps the position the table is in, reached from node `parent` by `turns` stock
// steps and `action`, as a node waiting to be expanded unless it was met before.
// `hash` is the position's, when it was worked out before the action (else 0).
// With `direct`, the position is the one being expanded after `action` alone, and
// s.values holds the measure of that one's piles.
Expand add_child(Search& s, uint32_t parent, const Action& action, uint16_t turns,
                 uint64_t hash = 0, bool direct = false) {
    bool won = is_won(s.table);
    Insert added = won ? Insert::added : remember(s, hash ? hash : hash_after(s, action, turns));
    if (added == Insert::full) return Expand::full;
    if (added == Insert::present) return Expand::done;
    // Such a position is never met otherwise, so what is tried from it does not depend
    // on the way it was met: the stock's deals since the deal, or since the last
    // redeal, are all on its wastes, and any other way to the same stock passes through
    // a move off a waste after the last of them, where no card comes back.
    bool dealt = s.deals_commute && is_stock_action(action);
    size_t held =
        visited_bytes(s.visited) +
        other_bytes(s, node_bytes_after_add(s.nodes) + waiting_bytes_after_push(s.waiting));
    if (held > s.budget) return Expand::full;
    auto node = s.nodes.size;
    if (!add_node(s.nodes,
                  {parent, node_depth(s.nodes, parent) + turns + 1u, action, turns, dealt}))
        return Expand::full;
    s.peak = std::max(s.peak, held);
    if (won) {
        s.won = node;
        return Expand::won;
    }
    uint32_t a = 0, b = 0;
    int value = direct && changes_two_piles(action, s.dealt_to, a, b)
                    ? evaluate_after(s.piles, *s.weights, s.measure, s.values, a, b)
                    : evaluate(s.piles, *s.weights, s.measure);
    waiting_push(s.waiting, value, node);
    return Expand::done;
}

// Deals the pass on from `steps` steps to the step of `m`, counting them; the move of
// the card it brings to the waste's top, or nothing when the pass brings up another
// card than the one `m` names.
std::optional<Action> deal_to(Search& s, const PassMove& m, uint16_t& steps) {
    while (steps < m.step && !must_stop(*s.stop) && apply_action(stock_step(s), s.piles, s.table))
        steps++;
    auto waste = static_cast<uint32_t>(s.key.cycle_waste);
    const Pile* pile = s.piles[waste];
    if (steps < m.step || last_card(pile->cards) != m.card) return std::nullopt;
    return Action{ActionKind::move, waste, m.dest,
                  static_cast<uint32_t>(count_cards(pile->cards) - 2)};
}

// True for a move of a card off a cycling stock's waste onto a pile where it may wait
// until a card goes onto it; the move is made.
bool placement_waits(const Search& s, const Action& a) {
    if (s.waits.empty() || static_cast<int>(a.source) != s.key.cycle_waste) return false;
    int c = deck_index(last_card(s.piles[a.dest]->cards));
    return c >= 0 && (s.waits[a.dest] >> c & 1);
}

// True when `card`, put from the waste onto pile d where it waits, could never have a
// card put onto it from the position as it stands: no face-up card of another pile
// and no other card of the pass fits on it. Then nothing comes of the placement.
bool placement_idle(Search& s, uint32_t d, const Card* card) {
    int c = deck_index(card);
    if (s.waits.empty() || c < 0 || !(s.waits[d] >> c & 1)) return false;
    if (!s.places_found) {
        // Only the stock and the waste differ from the position being expanded.
        find_card_places(s.piles, s.moves, s.places);
        s.pass_cards = 0;
        for (int p : {s.key.cycle_stock, s.key.cycle_waste})
            for (const Card* k = s.piles[p]->cards->next; k; k = k->next)
                if (int i = deck_index(k); i >= 0) s.pass_cards |= uint64_t{1} << i;
        s.places_found = true;
    }
    if (s.pass_counts || !s.places.usable) return false;
    // A card that could complete its pile might win the game there.
    RankRule win = s.piles[d]->rule->win_rank;
    if (win != RankRule::none && rank_matches(card, win)) return false;
    uint64_t pass = s.pass_cards & ~(uint64_t{1} << c);
    for (const auto& [source, entry] : s.moves.into[d]) {
        uint64_t there = static_cast<int>(source) == s.key.cycle_waste   ? pass
                         : static_cast<int>(source) == s.key.cycle_stock ? 0
                                                                         : s.places.cards[source];
        if ((*s.moves.from[source][entry].takes)[c] & there) return false;
    }
    return true;
}

// The table is in the position that a card from the waste put on a pile leads to,
// reached from node `from` by `turns` stock steps and `move`. That position is not
// kept: only the moves that put a card onto the placed one are worth making from it
// (a card from the waste again waits for its own), and each of their positions
// becomes a child, through a node for the placement that is never expanded itself.
Expand add_placement(Search& s, uint32_t from, const Action& move, uint16_t turns) {
    if (is_won(s.table)) return add_child(s, from, move, turns);
    uint32_t d = move.dest;
    auto stock = static_cast<uint32_t>(s.key.cycle_stock);
    auto waste = static_cast<uint32_t>(s.key.cycle_waste);
    Pile* waste_pile = s.piles[waste];
    if (s.placing.size() == s.placing_depth) s.placing.emplace_back();
    auto& [onto, pass, all, tops] = s.placing[s.placing_depth];
    struct Deeper {
        size_t& depth;
        ~Deeper() { depth--; }
    } deeper{++s.placing_depth};
    pass.clear();
    // Only the stock, the waste and pile d differ from the position being expanded.
    tops = s.tops;
    tops[stock] = last_card(s.piles[stock]->cards);
    tops[waste] = last_card(waste_pile->cards);
    tops[d] = last_card(s.piles[d]->cards);
    uint64_t pass_cards = s.pass_cards;
    struct Restore {
        uint64_t& cards;
        uint64_t kept;
        ~Restore() { cards = kept; }
    } restore{s.pass_cards, pass_cards};
    if (int c = deck_index(tops[d]); c >= 0) s.pass_cards &= ~(uint64_t{1} << c);
    moves_onto(s.piles, s.moves, tops, d, onto, s.places_found ? &s.places : nullptr);
    // The waste's top as it is, then each card its pass brings up.
    if (!pile_empty(waste_pile) && may_take(s.piles[d], tops[waste], waste_pile))
        pass.push_back({0, d, tops[waste]});
    pass_moves(s.piles, s.moves, tops, stock, waste, static_cast<uint32_t>(cycle_cards(s.key)), all,
               d);
    pass.insert(pass.end(), all.begin(), all.end());
    if (onto.empty() && pass.empty()) return Expand::done;
    auto placed = s.nodes.size;
    if (!add_node(s.nodes, {from, node_depth(s.nodes, from) + turns + 1u, move, turns}))
        return Expand::full;
    Expand e = Expand::done;
    for (const auto& [a, card] : onto) {
        if (must_stop(*s.stop)) return Expand::stopped;
        if (s.safe.applies && pile_kind(s.piles[a.source]) == PileKind::foundation &&
            is_dead(s.safe, card))
            continue;
        if (!move_cards(s.piles[d], card, s.piles[a.source], s.table)) continue;
        e = add_child(s, placed, a, 0, position_hash(s.key));
        undo();
        if (e != Expand::done) return e;
    }
    // The pass is dealt on from one move to the next, in the pass's order.
    uint16_t steps = 0;
    for (const PassMove& m : pass) {
        if (placement_idle(s, d, m.card)) continue;
        std::optional<Action> next = deal_to(s, m, steps);
        if (!next) {
            e = s.stop->stopped ? Expand::stopped : Expand::fault;
            break;
        }
        if (move_cards(s.piles[d], last_card(waste_pile->cards), waste_pile, s.table)) {
            e = placement_waits(s, *next) ? add_placement(s, placed, *next, steps)
                                          : add_child(s, placed, *next, steps);
            undo();
        }
        if (e != Expand::done) break;
    }
    e = take_back_steps(s, steps, e);
    if (e != Expand::done) return e;
    if (s.nodes.size == placed + 1u) drop_last_node(s.nodes); // no child came through it
    return e;
}

// The hash of the position that a deal onto one pile alone leads to from the position
// hashed last, worked out before the deal; 0 for another action, or where it cannot
// be told so (position_hash_dealing).
uint64_t deal_hash(Search& s, const Action& a) {
    uint32_t stock = 0, pile = 0;
    if (a.kind != ActionKind::deal || !changes_two_piles(a, s.dealt_to, stock, pile)) return 0;
    return position_hash_dealing(s.key, stock, pile);
}

// Tries each candidate from the current position, reached from node `parent` by
// `turns` stock steps.
Expand try_candidates(Search& s, const std::vector<Candidate>& candidates, uint32_t parent,
                      uint16_t turns, bool forced = false) {
    // The hash of each move's position, worked out before any is made, so that the
    // slots of the table of positions are fetched while the others are worked out.
    static thread_local std::vector<uint64_t> hashes;
    hashes.resize(candidates.size());
    for (size_t i = 0; i < candidates.size(); i++) {
        if (must_stop(*s.stop)) return Expand::stopped;
        const auto& [a, card] = candidates[i];
        hashes[i] = card    ? position_hash_moving(s.key, a.source, a.dest, card, false, a.card)
                    : turns ? 0
                            : deal_hash(s, a);
        if (hashes[i]) visited_prefetch(s.visited, hashes[i]);
    }
    // The move that led here, past the cards it turned up: of two moves that share no
    // pile, one after the other, an ordered search tries one order only.
    std::optional<Action> last;
    if (s.focus == Focus::no_idle_ordered && turns == 0) {
        uint32_t n = parent;
        while (n != 0 && node_at(s.nodes, n).action.kind == ActionKind::turn_up)
            n = node_parent(s.nodes, n);
        if (n != 0) last = node_at(s.nodes, n).action;
    }
    for (size_t i = 0; i < candidates.size(); i++) {
        if (must_stop(*s.stop)) return Expand::stopped;
        const auto& [a, card] = candidates[i];
        if (last && out_of_order(*last, a)) continue;
        if (s.key.cycle_stock >= 0 && a.source == static_cast<uint32_t>(s.key.cycle_stock))
            continue; // its deals and redeals stay within the position
        // A dead card is better left at home.
        if (card && s.safe.applies && pile_kind(s.piles[a.source]) == PileKind::foundation &&
            is_dead(s.safe, card))
            continue;
        if (card && (s.focus == Focus::no_idle || s.focus == Focus::no_idle_ordered)) {
            if (idle_move(s.piles, a, card)) continue;
        } else if (card && s.focus != Focus::whole &&
                   (shifts_run(s.piles, s.moves, a, card) ||
                    (s.focus == Focus::no_shifts_or_returns &&
                     pile_kind(s.piles[a.source]) == PileKind::foundation))) {
            continue;
        }
        // A move to a position met before is not worth making.
        uint64_t hash = hashes[i];
        if (hash && visited_contains(s.visited, hash)) continue;
        if (card && !forced && static_cast<int>(a.source) == s.key.cycle_waste &&
            placement_idle(s, a.dest, card))
            continue;
        bool direct = turns == 0 && !forced;
        if (direct && !s.values_found) {
            start_values(s.piles, s.measure, s.at_value, s.values);
            s.values_found = true;
        }
        // The shares of the piles the action changes, before it changes them.
        if (uint32_t one = 0, two = 0; direct && changes_two_piles(a, s.dealt_to, one, two)) {
            value_pile(s.piles, *s.weights, s.measure, s.values, one);
            value_pile(s.piles, *s.weights, s.measure, s.values, two);
        }
        bool applied = card ? move_cards(s.piles[a.dest], card, s.piles[a.source], s.table)
                            : apply_action(a, s.piles, s.table);
        if (!applied) continue;
        Expand e = card && !forced && placement_waits(s, a)
                       ? add_placement(s, parent, a, turns)
                       : add_child(s, parent, a, turns, hash, direct);
        undo();
        if (e != Expand::done) return e;
    }
    return Expand::done;
}

// Sends home a dead card of the cycling stock's pass, dealt up to it, when there is
// one: all the other moves can wait.
bool cycle_home(Search& s, uint32_t parent, Expand& e) {
    if (!s.safe.applies || s.safe.waste != s.key.cycle_waste) return false;
    const Pile* stock = s.piles[s.key.cycle_stock];
    auto waste = static_cast<uint32_t>(s.key.cycle_waste);
    const Pile* waste_pile = s.piles[waste];
    int w = count_cards(waste_pile->cards) - 1;
    int all = w + count_cards(stock->cards) - 1;
    // The pass in dealing order: the waste from its bottom, then the stock from its top.
    int i = 0;
    int found = -1, home = -1;
    for (const Card* c = waste_pile->cards->next; c && found < 0; c = c->next, i++)
        if ((home = dead_card_home(s.safe, s.piles, c, waste_pile)) >= 0) found = i;
    for (const Card* c = last_card(stock->cards); c != stock->cards && found < 0; c = c->prev, i++)
        if ((home = dead_card_home(s.safe, s.piles, c, waste_pile)) >= 0) found = i;
    if (found < 0) return false;
    // Deals up to it, through a redeal if it was dealt before.
    int turns = found + 1 > w ? found + 1 - w : all - w + 1 + found + 1;
    int steps = 0;
    e = Expand::done;
    while (steps < turns && !must_stop(*s.stop) && apply_action(stock_step(s), s.piles, s.table))
        steps++;
    if (s.stop->stopped) {
        e = Expand::stopped;
        return true;
    }
    Card* card = last_card(waste_pile->cards);
    Action move{ActionKind::move, waste, static_cast<uint32_t>(home),
                static_cast<uint32_t>(count_cards(waste_pile->cards) - 2)};
    if (steps == turns && move_cards(s.piles[home], card, s.piles[waste], s.table)) {
        e = add_child(s, parent, move, static_cast<uint16_t>(turns));
        undo();
    } else {
        e = Expand::fault; // the engine refused what its own rules allowed
    }
    e = take_back_steps(s, steps, e);
    return true;
}

// Tries the moves of a cycling stock's pass, dealing up to a move's step only when it
// leads to a position not met before.
Expand try_pass(Search& s, uint32_t parent, const std::vector<PassMove>& moves) {
    auto waste = static_cast<uint32_t>(s.key.cycle_waste);
    Pile* waste_pile = s.piles[waste];
    Expand e = Expand::done;
    uint16_t steps = 0;
    static thread_local std::vector<uint64_t> hashes; // as in try_candidates
    hashes.resize(moves.size());
    for (size_t i = 0; i < moves.size(); i++) {
        if (must_stop(*s.stop)) return Expand::stopped;
        hashes[i] = position_hash_moving(s.key, waste, moves[i].dest, moves[i].card, true);
        if (hashes[i]) visited_prefetch(s.visited, hashes[i]);
    }
    for (size_t i = 0; i < moves.size(); i++) {
        const PassMove& m = moves[i];
        uint64_t hash = hashes[i];
        if (hash && visited_contains(s.visited, hash)) continue;
        if (placement_idle(s, m.dest, m.card)) continue;
        std::optional<Action> move = deal_to(s, m, steps);
        if (!move) {
            // Stopped, or the pass deals otherwise than its cards lie.
            e = s.stop->stopped ? Expand::stopped : Expand::fault;
            break;
        }
        if (!move_cards(s.piles[m.dest], last_card(waste_pile->cards), waste_pile, s.table))
            continue;
        e = placement_waits(s, *move) ? add_placement(s, parent, *move, steps)
                                      : add_child(s, parent, *move, steps, hash);
        undo();
        if (e != Expand::done) break;
    }
    return take_back_steps(s, steps, e);
}

// Tries every candidate action of the current position; each one that leads to a
// position not met before becomes a node waiting to be expanded. With a cycling
// stock, the waste's moves are tried at every step of a whole pass as well.
Expand expand(Search& s) {
    uint32_t parent = s.at;
    // The top cards not known are found: the actions tried from the position expanded
    // last were all taken back, and the way here kept those it could.
    for (uint32_t p = 0; p < s.piles.size(); p++)
        if (!s.fresh[p]) {
            s.known_tops[p] = last_card(s.piles[p]->cards);
            s.fresh[p] = 1;
        }
    // The children differ from it in a pile or two; the pass of a cycling stock
    // changes nothing its hash looks at.
    hash_changed_piles(s.key);
    s.places_found = false;
    s.values_found = false;
    static thread_local std::vector<Candidate> candidates;
    Tops& tops = s.tops;
    Candidate home;
    bool forced = safe_home_move(s.safe, s.piles, home, &s.known_tops);
    // A move may have taken the last place another card could go: a position that can
    // never be won is not expanded. Turning a card up takes no place, and neither does
    // dealing, but onto a waste that is a stack: there the dealt card covers the top.
    Node from = node_at(s.nodes, parent);
    ActionKind last = from.action.kind;
    if (s.locks && parent != 0 &&
        (last == ActionKind::move || (last == ActionKind::deal && s.locks->stacked >= 0)) &&
        is_locked(*s.locks, s.safe, s.piles))
        return Expand::done;
    // So may a move have left the built cards too few hosts for good: a base card
    // moved onto a run takes a host, a card sent home gives one up.
    if (s.hosts && parent != 0 && last == ActionKind::move &&
        hosts_locked(*s.hosts, s.piles, HOST_POSITIONS_ON_THE_WAY, s.host_memo))
        return Expand::done;
    // Or a move or a deal may have left no tableau pile that can ever be emptied: each
    // covers a card.
    if (s.clears && parent != 0 && (last == ActionKind::move || last == ActionKind::deal) &&
        never_clears(*s.clears, s.piles, s.known_tops))
        return Expand::done;
    if (forced) {
        candidates.assign(1, home);
    } else {
        tops = s.known_tops;
        forced = candidate_actions(s.piles, s.moves, tops, candidates);
        if (from.dealt)
            std::erase_if(candidates, [&s](const Candidate& c) {
                return !is_stock_action(c.action) &&
                       pile_kind(s.piles[c.action.source]) != PileKind::waste;
            });
        Expand sent;
        if (!forced && s.key.cycle_stock >= 0 && cycle_home(s, parent, sent)) return sent;
    }
    // A dead card sent home is the only move tried, so it never waits.
    Expand e = try_candidates(s, candidates, parent, 0, forced);
    if (e != Expand::done || forced || s.key.cycle_stock < 0) return e;
    auto pass = static_cast<uint16_t>(cycle_steps(s.key));
    auto stock = static_cast<uint32_t>(s.key.cycle_stock);
    auto waste = static_cast<uint32_t>(s.key.cycle_waste);
    static thread_local std::vector<PassMove> pass_list;
    if (!s.pass_counts && pass_moves(s.piles, s.moves, tops, stock, waste, pass, pass_list))
        return try_pass(s, parent, pass_list);
    uint16_t steps = 0;
    while (e == Expand::done && steps < pass) {
        if (must_stop(*s.stop)) return Expand::stopped;
        Action step = stock_step(s);
        if (!apply_action(step, s.piles, s.table)) break;
        steps++;
        // A game that is won with its stock or waste in some state: elsewhere the pass
        // changes nothing that victory looks at.
        if (s.pass_counts && is_won(s.table)) {
            e = add_child(s, parent, step, steps - 1);
            break;
        }
        // Only the stock's and the waste's tops change through the pass.
        tops[stock] = last_card(s.piles[stock]->cards);
        tops[waste] = last_card(s.piles[waste]->cards);
        waste_moves(s.piles, s.moves, waste, tops, candidates);
        e = try_candidates(s, candidates, parent, steps);
    }
    return take_back_steps(s, steps, e);
}

// The orders tried one after another on a deal that an earlier one leaves undecided,
// each but the last up to a number of positions (so that the result does not depend
// on the machine's speed), the last until the time is up; one after a search without
// a number of positions runs where that stopped at the memory cap. Each but the
// focused ones is a complete search: whichever ends first with a win or with every
// position examined decides the deal.
// Where cards from a cycling stock's waste wait for their use (delayed_placements):
// nowhere, on the tableau alone, or on the foundations as well.
enum class Waits : uint8_t { never, on_tableau, everywhere };

struct Attempt {
    Weights weights;
    uint64_t positions; // 0: no limit
    Waits waiting;      // cards from a cycling stock's waste wait for their use
    // Moves left out: that wins some deals much sooner, but when every position is
    // examined the deal is still undecided.
    Focus focus = Focus::whole;
    // Positions that can never be won are told apart even where the search stops at a
    // number of positions.
    bool locks = false;
    // Where every card is dealt face up with neither stock nor free cell and cards
    // leave one at a time, the others count a card above one of its suit that goes
    // home before it against the position (Weights::blocked); this one does not.
    bool unblocked = false;
};

// The third weighs runs of one suit no more than other built cards and keeps nothing
// for the stock: deals of one suit, where every built card is a run card, often go
// faster so.
constexpr Weights FIRST{100, 15, 20, 5, 10, 30, 60, 5, 20};
constexpr Weights SECOND{100, 15, 20, 5, 3, 30, 60, 5, 20};
constexpr Weights THIRD{100, 0, 20, 5, 10, 30, 5, 0, 0};
constexpr Weights LAST{100, 40, 20, 20, 30, 30, 60, 5, 20};
// The last without the weights of built and of buried cards, so that in a game like
// Klondike only cards at home, empty piles and face-down cards count. On the deals
// that need millions of positions it wins more of them sooner.
constexpr Weights PLAIN{100, 40, 20, 0, 0, 30, 60, 5, 20};
// The first with built cards weighed three times as much.
constexpr Weights BUILT{100, 15, 20, 15, 10, 30, 60, 5, 20};
// A few short searches first, each in another order, so that a deal that one order
// wins at once does not wait while another wanders: FreeCell seeds 1-1000, 2.9
// million positions in all against 5.4 million without them, and 66,000 at most
// for one deal against 306,000.
constexpr Attempt ATTEMPTS[] = {
    {BUILT, 6000, Waits::never},   {THIRD, 10000, Waits::never},  {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never}, {SECOND, 150000, Waits::never}, {THIRD, 150000, Waits::never},
    {LAST, 0, Waits::never},
};
// Where cards from the waste may wait for their use: far fewer positions to examine,
// which decides deals that cannot be won, but some winning lines are found later, so
// only the last search holds them back on the foundations too. There the focused
// searches, tried first, win many deals sooner. Klondike seeds 1-2000 at 10 s each:
// 74 to 80 left undecided over runs, against 132 with the plain orders and the
// tableau alone. Where the stock deals three cards at a time no card waits, and the
// focused searches still gain: Klondike dealt three at a time, seeds 1-100 at 5 s,
// 89 to 90 decided against 81 with the plain orders. Every search there tells apart
// the positions that can never be won: a lost deal then often ends each focused search
// within a few thousand positions instead of a limit of 800,000 (Klondike seed 13 is
// proven lost in 20,222 positions in all against 1.45 million). Klondike seeds 1-1000
// at 10 s: 989 decided against 988 in half the processor time (240 s against 461);
// seeds 1-100 at 5 s: Klondike dealt three at a time 95 against 92.
constexpr Attempt ATTEMPTS_WAITING[] = {
    {PLAIN, 800000, Waits::never, Focus::no_shifts, true},
    {THIRD, 50000, Waits::never, Focus::whole, true},
    {FIRST, 800000, Waits::on_tableau, Focus::no_shifts_or_returns, true},
    {LAST, 150000, Waits::never, Focus::whole, true},
    {PLAIN, 0, Waits::everywhere},
};
// The same where no card from the waste waits, as the stock deals several cards at a
// time or only once: there the second focused search wins its deals within a few
// thousand positions, and the short complete search before the last wins nothing
// more, so the last comes sooner. Seeds 1-200 at 5 s: Vegas 189 decided against 186
// (seeds 1-100: 97 against 96), Klondike dealt three at a time 188 as before.
constexpr Attempt ATTEMPTS_NOT_WAITING[] = {
    ATTEMPTS_WAITING[0],
    ATTEMPTS_WAITING[1],
    {FIRST, 30000, Waits::never, Focus::no_shifts_or_returns, true},
    {PLAIN, 0, Waits::never},
};

// Where every card but the stock's lies face up and the stock is dealt to a waste a
// limited number of times, more orders searched for a while each before the last:
// Forty Thieves, Josephine, Maria and Streets seeds 1-30 at 5 s, 77 decided against
// 70. EMPTIES values empty piles four times as much. Then two more that the
// undecided deals of these games answer to, each winning deals that none of the
// others wins within 2 million positions: BLOCKED counts each card above a lower
// card of its suit against (in the waste too, which only its top card leaves) and
// keeps the stock's cards twice as dear, SPARE weighs empty piles as EMPTIES does with
// the stock's cards at the usual weight. Of seeds 1-100 undecided at 5 s, searched
// alone up to 200,000 and 260,000 positions: Forty Thieves 5 and 0 of 56 won, Maria 0
// and 3 of 53, Josephine 2 and 0 of 44, Streets 0 and 4 of 25. The four games' seeds
// 1-100 at 5 s, run alike: 230 decided against 222, Forty Thieves 48 against 44.
constexpr Weights EMPTIES{100, 60, 20, 5, 10, 30, 60, 5, 30};
constexpr Weights BLOCKED{100, 60, 20, 5, 10, 30, 60, 5, 40, 80};
constexpr Weights SPARE{100, 60, 20, 5, 10, 30, 60, 5, 20};
constexpr Attempt ATTEMPTS_DEALT_ONCE[] = {
    {BUILT, 6000, Waits::never},    {THIRD, 10000, Waits::never},   {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never},  {SECOND, 150000, Waits::never}, {THIRD, 150000, Waits::never},
    {BUILT, 150000, Waits::never},  {PLAIN, 150000, Waits::never},  {EMPTIES, 150000, Waits::never},
    {BLOCKED, 200000, Waits::never}, {SPARE, 260000, Waits::never}, {LAST, 0, Waits::never},
};

// The same, where every tableau card moves alone: after the first four, BLOCKED,
// then four orders that count each card above a lower card of its suit against the
// position at half BLOCKED's weight, one of them leaving out the idle moves of a
// card between hosts, before the rest but the plain order, which wins least there.
// Of the 138 deals of Forty Thieves, Maria, Streets and Limited (seeds 1-100) that the
// orders before left undecided at 5 s, each of the four, searched alone up to 200,000
// positions, wins 5 to 19, 32 together.
constexpr Weights THIRD_BLOCKED{100, 0, 20, 5, 10, 30, 5, 0, 0, 40};
constexpr Weights SECOND_BLOCKED{100, 15, 20, 5, 3, 30, 60, 5, 20, 40};
constexpr Weights FIRST_BLOCKED{100, 15, 20, 5, 10, 30, 60, 5, 20, 40};
constexpr Weights LAST_BLOCKED{100, 40, 20, 20, 30, 30, 60, 5, 20, 40};
constexpr Attempt ATTEMPTS_DEALT_ONCE_SINGLE[] = {
    {BUILT, 6000, Waits::never},
    {THIRD, 10000, Waits::never},
    {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never},
    {BLOCKED, 200000, Waits::never},
    {THIRD_BLOCKED, 200000, Waits::never},
    {SECOND_BLOCKED, 200000, Waits::never},
    {FIRST_BLOCKED, 200000, Waits::never, Focus::no_idle},
    {LAST_BLOCKED, 200000, Waits::never},
    {SECOND, 150000, Waits::never},
    {THIRD, 150000, Waits::never},
    {BUILT, 150000, Waits::never},
    {EMPTIES, 150000, Waits::never},
    {SPARE, 260000, Waits::never},
    {LAST, 0, Waits::never},
};

// The same where built runs move together on the tableau, with two decks or more and
// every card but the stock's face up, as in Josephine: after the first four, fewer
// orders, each searched for longer, since there each order wins its deals after
// 150,000 to 400,000 positions, and the last comes sooner. The first with the idle
// moves of a run between hosts left out comes among them, as it wins deals the
// others win late (of Josephine seeds 1-200, each searched alone up to 400,000
// positions: BUILT wins 98, this one 97, FIRST 94, BLOCKED 94, the plain order 22).
// Josephine at 5 s, side by side: seeds 1-100, 59 decided against 58; seeds 101-200,
// 62 against 58; seeds 201-300, 58 against 56.
constexpr Attempt ATTEMPTS_DEALT_ONCE_GROUPS[] = {
    {BUILT, 6000, Waits::never},
    {THIRD, 10000, Waits::never},
    {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never},
    {BUILT, 300000, Waits::never},
    {FIRST, 300000, Waits::never, Focus::no_idle},
    {BLOCKED, 400000, Waits::never},
    {LAST, 0, Waits::never},
};

// Where the game holds cards alike, built runs move together on the tableau, cards
// are dealt face down and the stock deals to a waste a limited number of times, as in
// Gargantua and Number Ten: focused searches first, two without the idle moves of a
// run between hosts (a run may lie on either of two cards alike), one without the
// shifts of a run that uncover no card a foundation takes, and one without idle moves
// that tries two moves sharing no pile in one order only; then the plain orders.
// Seeds 1-100 at 5 s, 2 at once: Gargantua 84 decided against 67, Number Ten 88
// against 69. Where every card is dealt face up they lose (Josephine 52 against 58).
constexpr Attempt GROUPS_FOCUSED[] = {
    {THIRD, 100000, Waits::never, Focus::no_idle},
    {FIRST, 400000, Waits::never, Focus::no_idle},
    {FIRST, 400000, Waits::never, Focus::no_shifts},
    {THIRD, 200000, Waits::never, Focus::no_idle_ordered},
};
constexpr auto ATTEMPTS_GROUPS = [] {
    std::array<Attempt, std::size(GROUPS_FOCUSED) + std::size(ATTEMPTS)> orders{};
    size_t i = 0;
    for (const Attempt& a : GROUPS_FOCUSED)
        orders[i++] = a;
    for (const Attempt& a : ATTEMPTS)
        orders[i++] = a;
    return orders;
}();

// Where a stock deals onto a tableau whose runs move by a stricter rule than its
// building, as in Spider: searches that leave out the idle moves of runs between hosts
// first, the first one digging and dealing freely, then the plain orders. Seeds 1-60
// within 1.5 million positions each: Spider of one suit 57 won against 51, of two
// suits 55 against 19, of four 13 against 5, Spiderette 32 decided against 27. Where
// the last stops at the memory cap, another focused search takes the time left, in
// a table of its own (Spider seeds 1-20 at 60 s and 400 MB: 10 won against 9). The
// third focused search weighs face-down cards three times as much as the last order
// does, since with the last order's weights it wins almost only what the second wins
// (Spider seeds 1-40 within 600,000 positions: the second 15 won, the last order 16 of
// them with one more, this one 11 with four that neither wins). Spider seeds 1-100 at
// 5 s, side by side: 49 won against 38.
// With two decks a focused search in the last order's weights that tries moves sharing
// no pile in one order only comes first: searched alone, it wins other deals than the
// rest (Spider seeds 1-100 within 2 million positions each: 45 won, and 78 with five
// other orders, against 68 with those alone). The first order before, which weighs
// runs of one suit no more than other built cards, is left out: alone it won 4 of
// those seeds within 400,000 positions. Each focused search stops at 400,000
// positions, so that all three and the plain orders come within 5 s. Spider seeds 1-100 at 5 s:
// 60 won against 52; seeds 101-200, side by side: 73 against 62; Spider of two suits
// 99 against 97 on both.
constexpr Weights UNCOVERING{100, 40, 60, 20, 30, 30, 60, 5, 20};
constexpr Attempt ATTEMPTS_RUNS[] = {
    {LAST, 400000, Waits::never, Focus::no_idle_ordered},
    {UNCOVERING, 400000, Waits::never, Focus::no_idle},
    {FIRST, 400000, Waits::never, Focus::no_idle},
    {BUILT, 6000, Waits::never},
    {THIRD, 10000, Waits::never},
    {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never},
    {SECOND, 150000, Waits::never},
    {THIRD, 150000, Waits::never},
    {LAST, 0, Waits::never},
    {FIRST, 0, Waits::never, Focus::no_idle},
};

// Where the deal holds one deck, the focused searches try moves that share no pile in
// one order only, and so get further within their positions (Spiderette seeds 1-100
// at 5 s: 59 decided against 55; with two decks they win fewer deals so, Spider of two
// suits seeds 1-30: 23 won against 27). There the orders differ too: each focused
// search of the list above, searched alone, wins deals the others win late or never,
// and a search that keeps the stock's cards three times as dear, so that it deals
// later, wins the most alone (84 of Spiderette's seeds 1-100 within 5 s, against
// 72 for the second of the list above); one that weighs face-down cards three times
// as much wins others still. The plain orders and the last come after them. Spiderette
// seeds 1-100 at 5 s: 92 decided against 75; seeds 101-200: 88 against 79. With two
// decks the first loses (Spider seeds 1-40 within 600,000 positions: 6 won, against 16
// with the last order's weights).
constexpr Weights DEALING_LATE{100, 40, 20, 20, 30, 30, 60, 5, 60};
constexpr Attempt ATTEMPTS_RUNS_ONE_DECK[] = {
    {DEALING_LATE, 420000, Waits::never, Focus::no_idle_ordered},
    {THIRD, 200000, Waits::never, Focus::no_idle_ordered},
    {UNCOVERING, 1100000, Waits::never, Focus::no_idle_ordered},
    {BUILT, 6000, Waits::never},
    {THIRD, 10000, Waits::never},
    {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never},
    {LAST, 0, Waits::never},
    {FIRST, 0, Waits::never, Focus::no_idle_ordered},
};

// Where there is no stock, any face-up card moves with every card on it and a card
// may lie on either of two cards alike for the rules, as in Yukon: a short search
// that leaves out the moves of a card off one of them onto the other (idle_move)
// first, then three short plain orders, and a last one that weighs the cards above
// one that goes home next three times as much; the test of positions that can never
// be won in every search. Yukon seeds 1-100 at 5 s: 99 decided against 96, in 20 s
// of processor time against 43; seeds 101-200: 96 against 88 before this work.
constexpr Weights DIGGING{100, 40, 20, 20, 90, 30, 60, 5, 20};
constexpr Attempt ATTEMPTS_TWINS[] = {
    {THIRD, 100000, Waits::never, Focus::no_idle, true},
    {BUILT, 6000, Waits::never, Focus::whole, true},
    {THIRD, 10000, Waits::never, Focus::whole, true},
    {SECOND, 30000, Waits::never, Focus::whole, true},
    {DIGGING, 0, Waits::never, Focus::whole, true},
};

// Where every card lies face up, with neither stock nor free cell, cards move one at
// a time and an empty tableau pile takes a card: after the short plain orders,
// searches that leave out the idle moves of a card between hosts, then the last plain
// order. Streets and Alleys seeds 1-100 at 5 s: 97 decided against 92, three of them
// deals still open after 120 s before. Where an empty pile takes no card they win
// nothing and cost the deals that the plain orders win (Baker's Dozen: 88 against 91).
constexpr Attempt ATTEMPTS_OPEN[] = {
    {BUILT, 6000, Waits::never},
    {THIRD, 10000, Waits::never},
    {SECOND, 30000, Waits::never},
    {BUILT, 1200000, Waits::never, Focus::no_idle},
    {LAST, 300000, Waits::never, Focus::no_idle},
    {LAST, 0, Waits::never},
};

// Where every card lies face up, with neither stock nor free cell, cards move one at
// a time and an empty tableau pile takes no card: the short plain orders but the two
// longest, which won none of Baker's Dozen seeds 1-200, then four more before the
// last that win other deals. The first two value empty piles, which take nothing,
// not at all, nor cards above a lower card of their suit, and test for positions
// that can never be won, the second weighing built cards; the third leaves out the
// weights of built and buried cards; the fourth is the first with those cards
// counted against. Baker's Dozen at 5 s, seeds 1-100: 96 decided against 92 with the
// plain orders, 93 with the third alone; seeds 101-200: 97 against 95.
constexpr Weights NO_EMPTIES{100, 0, 20, 0, 30, 30, 60, 5, 20};
constexpr Weights NO_EMPTIES_BUILT{100, 0, 20, 10, 30, 30, 60, 5, 20};
constexpr Attempt ATTEMPTS_CLOSED[] = {
    {BUILT, 6000, Waits::never},
    {THIRD, 10000, Waits::never},
    {SECOND, 30000, Waits::never},
    {FIRST, 150000, Waits::never},
    {NO_EMPTIES, 300000, Waits::never, Focus::whole, true, true},
    {NO_EMPTIES_BUILT, 300000, Waits::never, Focus::whole, true, true},
    {PLAIN, 400000, Waits::never},
    {NO_EMPTIES, 300000, Waits::never, Focus::whole, true},
    {LAST, 0, Waits::never},
};

// True where some card of a deck takes on a tableau pile just the cards that another
// takes: a card that lies on one of them could as well lie on the other.
bool twin_hosts(const std::vector<Pile*>& piles, const Measure& measure) {
    for (size_t i = 0; i < piles.size(); i++) {
        if (pile_kind(piles[i]) != PileKind::tableau) continue;
        const Takes& takes = *measure.building[i];
        for (int a = 0; a < 52; a++)
            for (int b = a + 1; b < 52; b++)
                if (takes[a] && takes[a] == takes[b]) return true;
    }
    return false;
}

// The orders a deal is searched in, one after another, chosen from its rules.
std::span<const Attempt> orders_for(const std::vector<Pile*>& piles, const PositionKey& key,
                                    const LockRules& locks, const Measure& measure,
                                    bool face_down, bool open) {
    bool dealt_to_tableau = false, stricter_runs = false, stock = false, carried = false;
    bool groups = false, to_waste = false, alike = false;
    bool alone = true; // every tableau card moves alone, by each of the pile's rules
    int cards = 0;
    std::array<uint8_t, CARD_IDS> copies{};
    for (size_t i = 0; i < piles.size(); i++) {
        const PileRule& rule = *piles[i]->rule;
        stock |= rule.kind == PileKind::stock;
        dealt_to_tableau |= rule.kind == PileKind::stock && rule.to == PileKind::tableau;
        to_waste |= rule.kind == PileKind::stock && rule.to == PileKind::waste;
        stricter_runs |= rule.kind == PileKind::tableau && measure.stricter[i];
        cards += count_cards(piles[i]->cards) - 1;
        for (const Card* c = piles[i]->cards->next; c; c = c->next)
            alike |= copies[card_id(c)]++ > 0;
        for (const PileRule* r = &rule; r; r = r->same_class.get()) {
            carried |= r->kind == PileKind::tableau && r->move_group == MoveGroup::any;
            groups |= r->kind == PileKind::tableau && r->move_group == MoveGroup::group;
            alone &= r->kind != PileKind::tableau || r->move_group == MoveGroup::one;
        }
    }
    if (dealt_to_tableau && stricter_runs) {
        if (cards <= 52) return ATTEMPTS_RUNS_ONE_DECK;
        return ATTEMPTS_RUNS;
    }
    if (carried && !stock && twin_hosts(piles, measure)) return ATTEMPTS_TWINS;
    if (groups && alike && to_waste && face_down && key.cycle_stock < 0) return ATTEMPTS_GROUPS;
    for (uint32_t i = 0; i < piles.size(); i++)
        if (measure.count[i] == Measure::Count::kept && piles[i]->rule->to == PileKind::waste) {
            if (alone) return ATTEMPTS_DEALT_ONCE_SINGLE;
            if (groups && alike && !face_down) return ATTEMPTS_DEALT_ONCE_GROUPS;
            return ATTEMPTS_DEALT_ONCE;
        }
    // Where one deck is dealt with cards face down and the stock is dealt once to a
    // waste, the focused searches first win more deals as well: Vegas seeds 1-100 at
    // 5 s, 24 won against 18. Where every card is dealt face up they lose (Whitehead
    // 96 decided against 98), and so they do in games of two decks.
    if (key.cycle_stock >= 0 && key.cycle_turn == 1) return ATTEMPTS_WAITING;
    if (key.cycle_stock >= 0 || (locks.stacked >= 0 && face_down)) return ATTEMPTS_NOT_WAITING;
    if (!open) return ATTEMPTS;
    for (const Pile* p : piles)
        for (const PileRule* r = p->rule; r; r = r->same_class.get())
            if (r->kind == PileKind::tableau && r->first_rank != RankRule::none &&
                r->first_suit != SuitRule::none)
                return ATTEMPTS_OPEN;
    return ATTEMPTS_CLOSED;
}

// One search from the dealt position until it ends or must stop; the table is back in
// the dealt position afterwards, unless the search was stopped.
SearchOutcome search_once(Search& s, uint64_t max_positions, std::vector<Action>& solution) {
    remember(s, position_hash(s.key));
    if (is_won(s.table)) return SearchOutcome::won;
    waiting_push(s.waiting, evaluate(s.piles, *s.weights, s.measure), 0);
    SearchOutcome outcome = SearchOutcome::not_winnable;
    auto stopped = [&s] {
        return s.stop->interrupted ? SearchOutcome::interrupted : SearchOutcome::time_cap;
    };
    while (!waiting_empty(s.waiting)) {
        if (must_stop(*s.stop)) return stopped();
        if (max_positions && s.visited.count > max_positions) {
            outcome = SearchOutcome::time_cap;
            break;
        }
        s.at_value = waiting_top_value(s.waiting);
        uint32_t next = waiting_pop(s.waiting);
        if (!go_to(s, next)) {
            if (s.stop->stopped) return stopped();
            outcome = SearchOutcome::fault;
            break;
        }
        Expand e = expand(s);
        // A stopped search leaves the table where it is: going back would take as long
        // again as the way there.
        if (e == Expand::stopped) return stopped();
        if (e == Expand::full || e == Expand::fault) {
            outcome = e == Expand::full ? SearchOutcome::memory_cap : SearchOutcome::fault;
            break;
        }
        if (e == Expand::won) {
            // The path replayed from the deal, each stock step written out.
            std::vector<uint32_t> path;
            for (uint32_t n = s.won; n != 0; n = node_parent(s.nodes, n))
                path.push_back(n);
            go_to(s, 0, false);
            outcome = SearchOutcome::won;
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                if (!play_node(s, node_at(s.nodes, *it), false, &solution)) {
                    outcome = SearchOutcome::fault;
                    break;
                }
                s.at = *it;
            }
            break;
        }
    }
    go_to(s, 0, false);
    return outcome;
}

} // namespace

SearchResult search_deal(Pile* table, const SearchLimits& limits) {
    Clock::time_point start = Clock::now();
    auto total =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    SearchResult result;
    SearchStop stop{start + total, limits.stop_flag};
    // What the rules and the dealt cards settle, the same for every order.
    std::vector<Pile*> piles = table_piles(table);
    PositionKey key = make_position_key(table);
    SafeHome safe = make_safe_home(piles);
    MoveTable moves = make_move_table(piles, key.group);
    Measure measure = make_measure(piles);
    // A pile that no card ever leaves counts by its top card alone. A redeal takes a
    // waste back, and a stock's cards are dealt off it, so neither is such a pile.
    for (uint32_t i = 0; i < piles.size(); i++) {
        PileKind kind = pile_kind(piles[i]);
        key.top_only[i] =
            kind != PileKind::stock && kind != PileKind::waste && never_left(moves, i);
    }
    // A stock that some pile may put cards back into can deal again after it is empty.
    if (key.late_stock >= 0)
        for (const auto& [source, entry] : moves.into[key.late_stock])
            for (uint64_t cards : *moves.from[source][entry].takes)
                if (cards) keep_order(key);
    // A deal whose cards lie so that some can never go home, whose built cards can
    // never all find hosts, or none of whose tableau piles can ever be emptied where
    // all must be, is decided at once. The relaxed game of hosts is searched up to a
    // number of its positions that half the memory holds, and until the time is up
    // (HOST_POSITIONS).
    find_dead_cards(safe, piles);
    LockRules locks = make_lock_rules(piles, safe);
    HostRules hosts = make_host_rules(piles, safe);
    HostMemo host_memo;
    host_memo.most = HOST_MEMO_POSITIONS;
    ClearRules clears = make_clear_rules(piles, moves);
    Tops tops;
    find_tops(piles, tops);
    size_t host_positions = HOST_POSITIONS;
    while (host_positions > 1000 &&
           host_search_most_bytes(host_positions) > limits.memory_bytes / 2)
        host_positions /= 2;
    if (never_clears(clears, piles, tops) || is_locked(locks, safe, piles) ||
        hosts_locked(hosts, piles, host_positions, &host_memo, &stop)) {
        result.outcome = SearchOutcome::not_winnable;
        result.positions = result.last_positions = 1;
        result.peak_bytes = lock_rules_bytes(locks);
        result.seconds = seconds_since(start);
        return result;
    }
    // Where cards from the waste may wait for their use, the cards that wait on each
    // pile: any card on the tableau, on a foundation one that another may follow.
    std::vector<char> delayed;
    // Dealt several at a time, a card taken off the waste changes which of the others
    // the stock's round brings to its top: none could be sure to wait.
    if (key.cycle_stock >= 0 && key.cycle_turn == 1)
        delayed = delayed_placements(piles, moves, static_cast<uint32_t>(key.cycle_waste));
    static const std::vector<uint64_t> none;
    std::vector<uint64_t> everywhere, on_tableau;
    for (uint32_t i = 0; i < delayed.size(); i++) {
        bool tableau = pile_kind(piles[i]) == PileKind::tableau;
        uint64_t cards = !delayed[i] ? 0 : tableau ? ~uint64_t{0} : cards_followed(moves, i);
        everywhere.push_back(cards);
        on_tableau.push_back(tableau ? cards : 0);
    }
    bool pass_counts =
        key.cycle_stock >= 0 && (piles[key.cycle_stock]->rule->win_rank != RankRule::none ||
                                 piles[key.cycle_waste]->rule->win_rank != RankRule::none);
    // The rules of locked positions are held by every search, and so is the memo of
    // the relaxed game of hosts, at its largest.
    size_t lock_bytes = lock_rules_bytes(locks) +
                        (hosts.applies ? host_memo_most_bytes(host_memo.most) : 0);
    size_t budget = limits.memory_bytes > lock_bytes ? limits.memory_bytes - lock_bytes : 0;
    bool commute = deals_commute(piles, key);
    std::vector<int> dealt_to = single_deal_piles(piles);
    bool face_down = false;
    for (const Pile* p : piles)
        for (const Card* c = p->cards->next; c && pile_kind(p) != PileKind::stock; c = c->next)
            face_down = face_down || !c->face_up;
    // Where every card is dealt face up, there is no stock and cards leave a pile one
    // at a time from its top (no free cell, no group moves), a card that lies above one
    // of its suit going home before it must find a place elsewhere first: it counts
    // against. Baker's Dozen seeds 1-100 at 5 s: 90 decided against 89, Streets and
    // Alleys 92 against 90.
    bool open = !face_down;
    for (const Pile* p : piles) {
        open = open && pile_kind(p) != PileKind::stock && pile_kind(p) != PileKind::cell;
        for (const PileRule* r = p->rule; r && open; r = r->same_class.get())
            open = r->move_group == MoveGroup::one;
    }
    std::span<const Attempt> attempts = orders_for(piles, key, locks, measure, face_down, open);
    for (const Attempt& attempt : attempts) {
        Weights weights = attempt.weights;
        if (open && !attempt.unblocked) weights.blocked = 20;
        if (limits.waiting_only && !delayed.empty() && attempt.waiting == Waits::never) continue;
        if (limits.focused_only && attempt.focus == Focus::whole) continue;
        clear_history();
        Search s{table,
                 piles,
                 key,
                 safe,
                 moves,
                 measure,
                 attempt.waiting == Waits::never        ? none
                 : attempt.waiting == Waits::on_tableau ? on_tableau
                                                        : everywhere,
                 make_visited_set(budget),
                 {},
                 {},
                 &weights,
                 0,
                 budget,
                 0,
                 attempt.focus,
                 {},
                 0,
                 {},
                 false,
                 {},
                 0,
                 pass_counts,
                 // A search stopped at a number of positions gains less time than the
                 // test costs; one of every position saves far more than it costs.
                 // Where the waste is a stack, the test finds many positions that can
                 // never be won soon enough to pay in the short searches too, and so
                 // it does where the order says so (where cards from a cycling stock's
                 // waste may wait for their use).
                 attempt.positions == 0 || attempt.locks || locks.stacked >= 0 ? &locks : nullptr,
                 &stop,
                 {},
                 false};
        s.deals_commute = commute;
        s.dealt_to = dealt_to;
        if (clears.applies) s.clears = &clears;
        s.known_tops.resize(piles.size());
        s.fresh.assign(piles.size(), 0);
        if (hosts.applies) {
            s.hosts = &hosts;
            s.host_memo = &host_memo;
        }
        add_node(s.nodes, {});
        result.outcome = search_once(s, attempt.positions, result.solution);
        if (attempt.focus != Focus::whole && result.outcome == SearchOutcome::not_winnable)
            result.outcome = SearchOutcome::time_cap; // what was left out might win
        result.positions += s.visited.count;
        result.last_positions = s.visited.count;
        result.peak_bytes = std::max(
            {result.peak_bytes, s.peak + lock_bytes,
             visited_bytes(s.visited) + other_bytes(s, frontier_bytes(s)) + lock_bytes});
        if (result.outcome != SearchOutcome::memory_cap &&
            result.outcome != SearchOutcome::time_cap)
            break;
        if (stop.stopped || Clock::now() >= stop.deadline) break;
    }
    clear_history();
    result.seconds = seconds_since(start);
    return result;
}

} // namespace qarn
