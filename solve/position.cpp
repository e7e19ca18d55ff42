#include "solve/position.h"

#include <algorithm>

#include "engine/moves.h"

namespace qarn {

namespace {

bool same_sub_rule(const std::unique_ptr<PileRule>& a, const std::unique_ptr<PileRule>& b) {
    if (!a || !b) return !a && !b;
    return same_play_rules(*a, *b);
}

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A pile's hash is a running hash of its cards from the bottom up, finished by
// pile_end.
constexpr uint64_t PILE_START = 0x9e3779b97f4a7c15ULL;

uint64_t add_card(uint64_t h, const Card* c, uint64_t face) {
    h = (h ^ (uint64_t{c->suit} << 9 | uint64_t{c->rank} << 1 | face)) * 0x100000001b3ULL;
    return (h << 7) | (h >> 57);
}

uint64_t pile_end(const Pile* pile, uint64_t h) {
    // Redeals matter only while they are limited.
    if (pile_kind(pile) == PileKind::stock && pile->rule->redeal >= 0)
        h ^= mix(uint64_t(pile->redeals) + 1);
    return mix(h);
}

// The hash of a pile's cards from its bottom up to `end` (null: all of them), then
// of the chain of cards from `extra` on (null: none) as if they lay there, or with
// `alone` of that one card face up. Of a pile that no card ever leaves, the top card
// alone: the cards below it can never be moved, shown on top again or looked at by
// any rule.
uint64_t pile_hash(const Pile* pile, bool top_only, const Card* end = nullptr,
                   const Card* extra = nullptr, bool alone = false) {
    bool stock = pile_kind(pile) == PileKind::stock;
    uint64_t h = PILE_START;
    auto add = [&h, stock](const Card* c, uint64_t face) {
        // Cards in a stock count as face down whatever their flag.
        h = add_card(h, c, stock ? 0 : face);
    };
    const Card* last = extra; // the last card of `extra` that counts
    if (extra && !alone)
        while (last->next)
            last = last->next;
    if (top_only) {
        const Card* top = last ? last : end ? end->prev : last_card(pile->cards);
        if (!is_placeholder(top)) add(top, alone ? 1 : top->face_up);
    } else {
        for (const Card* c = pile->cards->next; c != end; c = c->next)
            add(c, c->face_up);
        for (const Card* c = extra; c; c = c == last ? nullptr : c->next)
            add(c, alone ? 1 : c->face_up);
    }
    return pile_end(pile, h);
}

// True when a waste of k of the cycling stock's n cards, dealt `turn` at a time, is on
// the stock's round: a multiple of `turn` cards, or all of them.
bool on_round(int k, int n, int turn) {
    return k % turn == 0 || k == n;
}

// The cards of a cycling stock and its waste in the order they are dealt: the
// waste from its bottom, then the stock from its top. Where the pass has reached
// does not count, unless it is off the round. `skip` is a card left out, and with
// `above` the waste's cards above it as well; the waste then holds the cards before
// it.
uint64_t cycle_hash(const Pile* stock, const Pile* waste, int turn, const Card* skip = nullptr,
                    bool above = false) {
    uint64_t h = 0x51afd7ed558ccd1fULL;
    int n = 0, k = -1; // the cards added, and those before `skip`
    auto add = [&h, &n](const Card* c) {
        h = (h ^ (uint64_t{c->suit} << 8 | c->rank)) * 0x100000001b3ULL;
        h = (h << 7) | (h >> 57);
        n++;
    };
    for (const Card* c = waste->cards->next; c; c = c->next) {
        if (c == skip) k = n;
        if (c == skip && above) break;
        if (c != skip) add(c);
    }
    if (k < 0 && !skip) k = n;
    for (const Card* c = last_card(stock->cards); c != stock->cards; c = c->prev) {
        if (c == skip) k = n;
        if (c != skip) add(c);
    }
    if (turn > 1 && k >= 0 && !on_round(k, n, turn)) h ^= mix(static_cast<uint64_t>(k) + 1);
    return mix(h);
}

// True when the pile takes every card the stock deals, one at a time.
bool takes_every_dealt_card(const Pile* waste, const Pile* stock) {
    const PileRule& rule = move_rule(waste, stock);
    return (rule.from == PileKind::any || rule.from == PileKind::stock) &&
           rule.move_group != MoveGroup::all && rule.first_suit == SuitRule::any &&
           rule.first_rank == RankRule::any && rule.next_suit == SuitRule::any &&
           rule.next_rank == RankRule::any;
}

// Finds the stock that cycles, if the table has one: the only stock, dealing to the
// only waste, with no limit on redeals.
void find_cycle(PositionKey& key) {
    int stock = -1, waste = -1, stocks = 0, wastes = 0;
    for (size_t i = 0; i < key.piles.size(); i++) {
        PileKind kind = pile_kind(key.piles[i]);
        if (kind == PileKind::stock) stock = static_cast<int>(i), stocks++;
        if (kind == PileKind::waste) waste = static_cast<int>(i), wastes++;
    }
    if (stocks != 1 || wastes != 1) return;
    const PileRule& rule = *key.piles[stock]->rule;
    if (rule.to != PileKind::waste || rule.turn < 1 || rule.redeal >= 0) return;
    if (!takes_every_dealt_card(key.piles[waste], key.piles[stock])) return;
    key.cycle_stock = stock;
    key.cycle_waste = waste;
    key.cycle_turn = rule.turn;
}

// The groups that the piles a single stock deals to form once it is empty: the
// stock's order of dealing is all that tells them apart. Where the table has a waste
// and the stock may be redealt, a redeal may fill it again.
void find_late_groups(PositionKey& key, const std::vector<PileKind>& dealt_to) {
    size_t n = key.piles.size();
    key.late_group.assign(n, -1);
    int stock = -1;
    bool waste = false;
    for (size_t i = 0; i < n; i++) {
        PileKind kind = pile_kind(key.piles[i]);
        if (kind == PileKind::stock) stock = static_cast<int>(i);
        waste = waste || kind == PileKind::waste;
    }
    if (dealt_to.size() != 1 || stock < 0) return;
    const PileRule& rule = *key.piles[stock]->rule;
    if (rule.to == PileKind::waste || rule.to == PileKind::stock || (waste && rule.redeal != 0))
        return;
    std::vector<std::vector<int>> all;
    for (size_t i = 0; i < n; i++) {
        if (pile_kind(key.piles[i]) != rule.to) continue;
        int g = -1;
        for (size_t k = 0; k < all.size() && g < 0; k++)
            if (same_play_rules(*key.piles[all[k][0]]->rule, *key.piles[i]->rule))
                g = static_cast<int>(k);
        if (g < 0) {
            g = static_cast<int>(all.size());
            all.emplace_back();
        }
        all[g].push_back(static_cast<int>(i));
    }
    int groups = 0;
    for (const auto& g : all) {
        if (g.size() < 2) continue;
        for (int i : g)
            key.late_group[i] = groups;
        groups++;
    }
    if (groups) key.late_stock = stock;
}

} // namespace

bool same_play_rules(const PileRule& a, const PileRule& b) {
    return a.kind == b.kind && a.redeal == b.redeal && a.first_suit == b.first_suit &&
           a.first_rank == b.first_rank && a.next_suit == b.next_suit &&
           a.next_rank == b.next_rank && a.move_group == b.move_group && a.from == b.from &&
           a.to == b.to && a.win_rank == b.win_rank && a.pile_class == b.pile_class &&
           a.turn == b.turn && same_sub_rule(a.same_class, b.same_class) &&
           same_sub_rule(a.valid_group, b.valid_group);
}

PositionKey make_position_key(const Pile* table) {
    PositionKey key;
    bool has_stock = false;
    std::vector<PileKind> dealt_to; // kinds a stock deals to, in table order
    for (const Pile* p = table; p; p = p->next) {
        key.piles.push_back(p);
        if (pile_kind(p) == PileKind::stock) {
            has_stock = true;
            dealt_to.push_back(p->rule->to);
        }
    }
    auto ordered = [&](const Pile* p) {
        PileKind kind = pile_kind(p);
        if (kind == PileKind::stock) return true;
        if (kind == PileKind::waste && has_stock) return true; // a redeal takes the first
        return std::find(dealt_to.begin(), dealt_to.end(), kind) != dealt_to.end();
    };
    size_t n = key.piles.size();
    key.group.assign(n, -1);
    std::vector<std::vector<int>> all;
    for (size_t i = 0; i < n; i++) {
        if (ordered(key.piles[i])) continue;
        for (size_t g = 0; g < all.size() && key.group[i] < 0; g++)
            if (same_play_rules(*key.piles[all[g][0]]->rule, *key.piles[i]->rule)) {
                all[g].push_back(static_cast<int>(i));
                key.group[i] = static_cast<int>(g);
            }
        if (key.group[i] < 0) {
            key.group[i] = static_cast<int>(all.size());
            all.push_back({static_cast<int>(i)});
        }
    }
    // Groups of one pile are ordinary piles.
    for (size_t i = 0; i < n; i++)
        if (key.group[i] >= 0 && all[key.group[i]].size() < 2) key.group[i] = -1;
    for (auto& g : all)
        if (g.size() >= 2) key.groups.push_back(g);
    for (size_t i = 0; i < n; i++)
        key.group[i] = -1;
    for (size_t g = 0; g < key.groups.size(); g++)
        for (int i : key.groups[g])
            key.group[i] = static_cast<int>(g);
    key.top_only.assign(n, 0);
    key.changed.assign(n, 0);
    find_cycle(key);
    find_late_groups(key, dealt_to);
    return key;
}

void keep_order(PositionKey& key) {
    key.late_stock = -1;
    key.late_group.assign(key.piles.size(), -1);
}

namespace {

// The place whose hash stands for pile i: a cycling stock and its waste count
// together, in the stock's place.
uint32_t slot_of(const PositionKey& key, uint32_t i) {
    int p = static_cast<int>(i);
    return key.cycle_stock >= 0 && p == key.cycle_waste ? static_cast<uint32_t>(key.cycle_stock)
                                                        : i;
}

uint64_t hash_slot(const PositionKey& key, uint32_t slot) {
    if (static_cast<int>(slot) == key.cycle_stock && key.cycle_waste >= 0)
        return cycle_hash(key.piles[key.cycle_stock], key.piles[key.cycle_waste], key.cycle_turn);
    return pile_hash(key.piles[slot], key.top_only[slot]);
}

// A pile's share of the position's hash. The shares are added up, so that piles of
// one group of interchangeable piles, which share a salt, count in any order.
uint64_t share(const PositionKey& key, uint32_t slot, uint64_t h, bool late) {
    int g = key.group[slot];
    uint64_t salt = g >= 0 ? 0x8000 + static_cast<uint64_t>(g) : slot;
    if (late && key.late_group[slot] >= 0)
        salt = 0x9000 + static_cast<uint64_t>(key.late_group[slot]);
    return mix(h + salt * 0x9e3779b97f4a7c15ULL);
}

uint64_t share(const PositionKey& key, uint32_t slot, uint64_t h) {
    return share(key, slot, h, key.late);
}

// True when the stock that orders some piles is empty now.
bool is_late(const PositionKey& key) {
    return key.late_stock >= 0 && pile_empty(key.piles[key.late_stock]);
}

uint64_t finish(uint64_t total) {
    uint64_t h = mix(total);
    return h ? h : 1;
}

bool counted(const PositionKey& key, uint32_t i) {
    return static_cast<int>(i) != key.cycle_waste || key.cycle_stock < 0;
}

} // namespace

int cycle_steps(const PositionKey& key) {
    if (key.cycle_stock < 0) return 0;
    int n = cycle_cards(key), t = key.cycle_turn;
    int k = count_cards(key.piles[key.cycle_waste]->cards) - 1;
    int round = (n + t - 1) / t;
    return on_round(k, n, t) ? round : (n - k + t - 1) / t + round;
}

uint64_t position_hash(PositionKey& key) {
    uint64_t total = 0;
    bool late = is_late(key);
    for (uint32_t i = 0; i < key.piles.size(); i++)
        if (counted(key, i)) total += share(key, i, hash_slot(key, i), late);
    return finish(total);
}

namespace {

// Hashes slot i afresh, with its running hashes where it has them: a stock's cards
// count as face down there too.
uint64_t hash_slot_running(PositionKey& key, uint32_t i) {
    const Pile* pile = key.piles[i];
    if (static_cast<int>(i) == key.cycle_stock || key.top_only[i]) {
        key.running_at[i] = UINT32_MAX;
        return hash_slot(key, i);
    }
    bool stock = pile_kind(pile) == PileKind::stock;
    uint32_t at = i * key.region;
    key.running_at[i] = at;
    uint64_t* running = &key.running[at];
    uint64_t h = PILE_START;
    *running = h;
    uint32_t size = 0;
    for (const Card* c = pile->cards->next; c; c = c->next)
        running[++size] = h = add_card(h, c, stock ? 0 : c->face_up);
    key.sizes[i] = size;
    return pile_end(pile, h);
}

} // namespace

void hash_piles(PositionKey& key) {
    size_t n = key.piles.size();
    key.hashes.assign(n, 0);
    key.shares.assign(n, 0);
    key.running_at.assign(n, UINT32_MAX);
    key.sizes.resize(n);
    // Room for every card of the table on any pile: no action makes or takes a card.
    uint32_t cards = 0;
    for (const Pile* p : key.piles)
        cards += static_cast<uint32_t>(count_cards(p->cards) - 1);
    key.region = cards + 1;
    key.running.resize(n * key.region);
    key.total = 0;
    key.late = is_late(key);
    for (uint32_t i = 0; i < n; i++) {
        if (!counted(key, i)) continue;
        key.hashes[i] = hash_slot_running(key, i);
        key.shares[i] = share(key, i, key.hashes[i]);
        key.total += key.shares[i];
    }
    std::fill(key.changed.begin(), key.changed.end(), 0);
    key.all_changed = false;
}

void hash_changed_piles(PositionKey& key) {
    // Once the stock that orders some piles empties, or fills again, every share changes.
    if (key.all_changed || is_late(key) != key.late) {
        hash_piles(key);
        return;
    }
    for (uint32_t i = 0; i < key.piles.size(); i++) {
        if (!key.changed[i]) continue;
        key.changed[i] = 0;
        // A cycling stock's waste counts in the stock's slot.
        uint32_t slot = slot_of(key, i);
        if (slot != i && key.changed[slot]) continue; // hashed with the stock, marked too
        key.total -= key.shares[slot];
        key.hashes[slot] = hash_slot_running(key, slot);
        key.shares[slot] = share(key, slot, key.hashes[slot]);
        key.total += key.shares[slot];
    }
}

uint64_t position_hash_moving(PositionKey& key, uint32_t s, uint32_t d, const Card* card,
                              bool pass_card, uint32_t index) {
    uint32_t ss = slot_of(key, s), sd = slot_of(key, d);
    if (index != UINT32_MAX && key.running_at[ss] != UINT32_MAX &&
        (key.running_at[sd] != UINT32_MAX || key.top_only[sd])) {
        // The running hashes of both piles: the source's below the card, the
        // destination's after its top card, then the moved cards.
        uint64_t from = pile_end(key.piles[ss], key.running[key.running_at[ss] + index]);
        uint64_t to;
        if (key.top_only[sd]) {
            to = pile_hash(key.piles[sd], true, nullptr, card, pass_card);
        } else {
            uint64_t h = key.running[key.running_at[sd] + key.sizes[sd]];
            if (pass_card)
                h = add_card(h, card, 1);
            else
                for (const Card* c = card; c; c = c->next)
                    h = add_card(h, c, c->face_up);
            to = pile_end(key.piles[sd], h);
        }
        uint64_t total = key.total;
        total += share(key, ss, from) - key.shares[ss];
        total += share(key, sd, to) - key.shares[sd];
        return finish(total);
    }
    bool cycle = key.cycle_stock >= 0;
    if (cycle && static_cast<int>(sd) == key.cycle_stock) return 0;
    if (ss == sd) return 0;
    uint64_t from;
    if (cycle && static_cast<int>(ss) == key.cycle_stock) {
        if (static_cast<int>(s) == key.cycle_stock && !pass_card) return 0;
        from = cycle_hash(key.piles[key.cycle_stock], key.piles[key.cycle_waste], key.cycle_turn,
                          card, !pass_card);
    } else {
        from = pile_hash(key.piles[ss], key.top_only[ss], card);
    }
    uint64_t to = pile_hash(key.piles[sd], key.top_only[sd], nullptr, card, pass_card);
    uint64_t total = key.total;
    total += share(key, ss, from) - key.shares[ss];
    total += share(key, sd, to) - key.shares[sd];
    return finish(total);
}

uint64_t position_hash_dealing(PositionKey& key, uint32_t s, uint32_t d) {
    const Pile* stock = key.piles[s];
    if (key.cycle_stock >= 0 || key.late_stock >= 0 || stock->rule->turn != 1 ||
        pile_kind(stock) != PileKind::stock || pile_empty(stock) || s == d)
        return 0;
    // A deal of one card is the move of the stock's top card alone, face up; from the
    // stock's running hashes where it has them.
    if (key.running_at[s] != UINT32_MAX && key.sizes[s] > 0 &&
        (key.running_at[d] != UINT32_MAX || key.top_only[d])) {
        const Card* top = last_card(stock->cards);
        return position_hash_moving(key, s, d, top, true, key.sizes[s] - 1);
    }
    return position_hash_moving(key, s, d, last_card(stock->cards), true);
}

uint64_t position_hash_after(PositionKey& key, uint32_t a, uint32_t b) {
    uint64_t total = key.total;
    uint32_t sa = slot_of(key, a), sb = slot_of(key, b);
    total += share(key, sa, hash_slot(key, sa)) - key.shares[sa];
    if (sb != sa) total += share(key, sb, hash_slot(key, sb)) - key.shares[sb];
    return finish(total);
}

} // namespace qarn
