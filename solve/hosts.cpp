#include "solve/hosts.h"

#include <algorithm>
#include <bit>

#include "engine/moves.h"
#include "solve/candidates.h"

namespace qarn {

namespace {

constexpr uint64_t bit(int n) {
    return uint64_t{1} << n;
}

int base_of(const HostKey& k, size_t p) {
    return static_cast<int>(k.bases >> (4 * p) & 15);
}
void set_base(HostKey& k, size_t p, int n) {
    k.bases = (k.bases & ~(uint64_t{15} << (4 * p))) | static_cast<uint64_t>(n) << (4 * p);
}
int home_of(const HostKey& k, int s) {
    return static_cast<int>(k.home >> (4 * s) & 15);
}
void set_home(HostKey& k, int s, int n) {
    k.home = (k.home & ~(uint32_t{15} << (4 * s))) | static_cast<uint32_t>(n) << (4 * s);
}

// A base's top card that lies on a card of its host rank is a run card like any other.
void strip(const HostRules& h, HostKey& k, size_t p) {
    int n = base_of(k, p);
    const auto& cards = h.dealt[p];
    while (n > 1 && h.host[h.rank[cards[n - 1]]] == h.rank[cards[n - 2]])
        n--;
    set_base(k, p, n);
}

// What a position of the relaxed game holds: the cards of the bases and at home, the
// top card of each base.
struct Layout {
    uint64_t based = 0, home = 0;
    std::array<int, 14> tops{}; // per rank: the bases whose top card has it
};

Layout layout(const HostRules& h, const HostKey& k) {
    Layout l;
    for (size_t p = 0; p < h.dealt.size(); p++) {
        int n = base_of(k, p);
        l.based |= h.base_cards[p][n];
        if (n > 0) l.tops[h.rank[h.dealt[p][n - 1]]]++;
    }
    for (int s = 0; s < 4; s++)
        l.home |= h.home_cards[s * 14 + home_of(k, s)];
    return l;
}

// The cards at home that are dead: every card that may lie on one is at home and
// dead, and so are the cards below it at home. A dead card never helps away from
// home again.
uint64_t dead_cards(const HostRules& h, const HostKey& k, const Layout& l) {
    uint64_t dead = 0;
    std::array<int, 4> grown{};
    for (bool changed = true; changed;) {
        changed = false;
        for (int s = 0; s < 4; s++)
            for (; grown[s] < home_of(k, s); grown[s]++) {
                int c = h.at[s * 13 + grown[s]];
                if (h.lies_on[h.rank[c]] & ~(l.home & dead)) break;
                dead |= bit(c);
                changed = true;
            }
    }
    return dead;
}

// Per rank, the run cards of it, the run cards that lie on it, and the bases' top
// cards of it: a position's hosts, changed move by move, with the ranks changed.
struct Hosting {
    std::array<int8_t, 14> count{}, need{}, tops{};
    uint16_t changed = 0;
    void run(const HostRules& h, int card, int n) {
        int r = h.rank[card], on = h.host[r];
        count[r] = static_cast<int8_t>(count[r] + n);
        changed |= static_cast<uint16_t>(1u << r);
        if (on >= 0) {
            need[on] = static_cast<int8_t>(need[on] + n);
            changed |= static_cast<uint16_t>(1u << on);
        }
    }
    void top(const HostRules& h, int card, int n) {
        int r = h.rank[card];
        tops[r] = static_cast<int8_t>(tops[r] + n);
        changed |= static_cast<uint16_t>(1u << r);
    }
    // A base, of `before` cards, left with `after`: its top card no longer a top, the
    // cards between run cards, the card below them the top.
    void base(const HostRules& h, size_t p, int before, int after) {
        const auto& dealt = h.dealt[p];
        top(h, dealt[before - 1], -1);
        for (int i = after; i < before - 1; i++)
            run(h, dealt[i], 1);
        if (after > 0) top(h, dealt[after - 1], 1);
    }
    // True when the run cards all find hosts, each on a card of its host rank, one on
    // each: the ranks changed since a position where they did are looked at.
    bool suffice(const HostRules& h) const {
        for (unsigned m = changed; m; m &= m - 1) {
            int r = std::countr_zero(m);
            if (count[r] > 0 && h.host[r] < 0) return false;
            if (need[r] > count[r] + tops[r]) return false;
        }
        return true;
    }
};

Hosting hosting(const HostRules& h, const Layout& l) {
    Hosting x;
    for (int r = 1; r <= 13; r++)
        x.tops[r] = static_cast<int8_t>(l.tops[r]);
    for (uint64_t m = h.cards & ~l.based & ~l.home; m; m &= m - 1)
        x.run(h, std::countr_zero(m), 1);
    x.changed = 0;
    return x;
}

// The positions one move of the relaxed game leads to, where the hosts suffice; a
// card that no other needs goes home alone.
void successors(const HostRules& h, const HostKey& k, std::vector<HostKey>& out) {
    out.clear();
    Layout l = layout(h, k);
    uint64_t dead = dead_cards(h, k, l);
    const Hosting now = hosting(h, l);
    // Home: the next card of each suit, from a base's top or from a run.
    for (int s = 0; s < 4; s++) {
        int n = home_of(k, s);
        if (n == 13 || !(h.all_home >> (4 * s) & 15)) continue;
        int c = h.at[s * 13 + n];
        HostKey next = k;
        set_home(next, s, n + 1);
        Hosting after = now;
        bool placed = false;
        if (l.based & bit(c)) {
            for (size_t p = 0; p < h.dealt.size() && !placed; p++) {
                int b = base_of(k, p);
                if (b > 0 && h.dealt[p][b - 1] == c) {
                    set_base(next, p, b - 1);
                    strip(h, next, p);
                    after.base(h, p, b, base_of(next, p));
                    placed = true;
                }
            }
            if (!placed) continue; // deeper in its base
        } else {
            after.run(h, c, -1);
        }
        if (!after.suffice(h)) continue;
        // Dead once home: it goes there alone.
        bool below_dead = n == 0 || (dead & bit(h.at[s * 13 + n - 1]));
        if (below_dead && !(h.lies_on[h.rank[c]] & ~(l.home & dead))) {
            out.assign(1, next);
            return;
        }
        out.push_back(next);
    }
    // A base's top card to a run, once nothing lies on it: cards move one at a time,
    // so a run card on it must first find another card of its host rank uncovered.
    // (Going home, it leaves its rank one card short, which the hosts then must
    // suffice for: that tells the same.)
    for (size_t p = 0; p < h.dealt.size(); p++) {
        int b = base_of(k, p);
        if (b == 0) continue;
        int c = h.dealt[p][b - 1], r = h.rank[c];
        if (h.host[r] < 0 || now.need[r] >= now.count[r] + now.tops[r]) continue;
        HostKey next = k;
        set_base(next, p, b - 1);
        strip(h, next, p);
        Hosting after = now;
        after.base(h, p, b, base_of(next, p));
        after.run(h, c, 1);
        if (after.suffice(h)) out.push_back(next);
    }
    // A card back from home to a run, unless it is dead.
    for (int s = 0; s < 4; s++) {
        int n = home_of(k, s);
        if (n == 0) continue;
        int c = h.at[s * 13 + n - 1];
        if (h.host[h.rank[c]] < 0 || (dead & bit(c))) continue;
        HostKey next = k;
        set_home(next, s, n - 1);
        Hosting after = now;
        after.run(h, c, 1);
        if (after.suffice(h)) out.push_back(next);
    }
}

} // namespace

HostRules make_host_rules(const std::vector<Pile*>& piles, const SafeHome& safe) {
    HostRules h;
    if (!safe.applies || safe.duplicates) return h;
    std::vector<const PileRule*> building;
    const PileRule* foundation = nullptr;
    std::array<const Card*, 52> cards{};
    int count = 0;
    for (uint32_t i = 0; i < piles.size(); i++) {
        const Pile* pile = piles[i];
        PileKind kind = pile_kind(pile);
        if (kind != PileKind::tableau && kind != PileKind::foundation) return h;
        for (const PileRule* r = pile->rule; r; r = r->same_class.get()) {
            if (r->move_group != MoveGroup::one) return h;
            if (kind == PileKind::tableau) {
                // An empty tableau pile takes no card.
                if (r->first_rank != RankRule::none && r->first_suit != SuitRule::none) return h;
                building.push_back(r);
            }
        }
        if (kind == PileKind::foundation) {
            foundation = pile->rule;
            h.foundations.push_back(i);
        } else {
            if (count_cards(pile->cards) - 1 > 15) return h;
            h.tableau.push_back(i);
        }
        for (const Card* c = pile->cards->next; c; c = c->next) {
            int d = deck_index(c);
            if (d < 0 || !c->face_up || cards[d]) return h;
            cards[d] = c;
            count++;
        }
    }
    // Whole suits of one deck, every card to go home, each suit in order from the ace
    // up or from the king down; at most sixteen tableau piles.
    if (!foundation || count != 13 * static_cast<int>(h.foundations.size()) ||
        h.tableau.size() > 16)
        return h;
    for (int s = 0; s < 4; s++) {
        int of_suit = 0;
        for (int r = 0; r < 13; r++)
            of_suit += cards[s * 13 + r] != nullptr;
        if (of_suit != 0 && of_suit != 13) return h;
        if (of_suit) h.all_home |= uint32_t{13} << (4 * s);
    }
    bool up = foundation->next_rank == RankRule::up && foundation->first_rank == RankRule::a;
    bool down = foundation->next_rank == RankRule::down && foundation->first_rank == RankRule::k;
    if (!up && !down) return h;
    for (int d = 0; d < 52; d++) {
        if (!cards[d]) continue;
        h.rank[d] = static_cast<int8_t>(cards[d]->rank);
        h.suit[d] = static_cast<int8_t>(d / 13);
        h.place[d] = static_cast<int8_t>(up ? cards[d]->rank - 1 : 13 - cards[d]->rank);
        h.at[h.suit[d] * 13 + h.place[d]] = static_cast<int8_t>(d);
    }
    // Per rank the one rank it lies on, whatever the suits.
    h.host.fill(-1);
    for (int c = 0; c < 52; c++)
        for (int b = 0; b < 52; b++) {
            if (!cards[c] || !cards[b]) continue;
            bool fits = false;
            for (const PileRule* r : building)
                fits = fits || (b != c && suit_fits(cards[c], cards[b], r->next_suit) &&
                                rank_fits(cards[c], cards[b], r->next_rank));
            int r = h.rank[c];
            if (!fits) {
                // Every suit of that rank fits or none does.
                if (h.host[r] == h.rank[b] && b != c) return HostRules{};
                continue;
            }
            if (h.host[r] >= 0 && h.host[r] != h.rank[b]) return HostRules{};
            h.host[r] = h.rank[b];
        }
    // A rank that lies on itself, or on a rank that lies back on it, would make runs
    // without end.
    for (int r = 1; r <= 13; r++)
        for (int s = h.host[r], steps = 0; s >= 0; s = h.host[s])
            if (++steps > 13) return HostRules{};
    for (int c = 0; c < 52; c++)
        if (cards[c] && h.host[h.rank[c]] > 0) h.lies_on[h.host[h.rank[c]]] |= bit(c);
    h.cards = 0;
    for (int c = 0; c < 52; c++)
        if (cards[c]) h.cards |= bit(c);
    for (uint32_t i : h.tableau) {
        std::vector<int8_t> dealt;
        std::array<uint64_t, 16> prefix{};
        for (const Card* c = piles[i]->cards->next; c; c = c->next) {
            dealt.push_back(static_cast<int8_t>(deck_index(c)));
            prefix[dealt.size()] = prefix[dealt.size() - 1] | bit(dealt.back());
        }
        h.dealt.push_back(std::move(dealt));
        h.base_cards.push_back(prefix);
    }
    for (int s = 0; s < 4; s++)
        for (int n = 1; n <= 13 && (h.all_home >> (4 * s) & 15); n++)
            h.home_cards[s * 14 + n] = h.home_cards[s * 14 + n - 1] | bit(h.at[s * 13 + n - 1]);
    for (int c = 0; c < 52; c++)
        if (cards[c]) h.of_rank[h.rank[c]] |= bit(c);
    h.applies = true;
    return h;
}

namespace {

// A node of the map: its link, the key and verdict, the cached hash, as allocated.
constexpr size_t MEMO_NODE_BYTES = 48;

// The relaxed positions one search has met: open addressing, an empty slot marked by
// a home key that no position has, at most three quarters full.
constexpr uint32_t NO_KEY = ~uint32_t{0};

size_t slots_for(size_t most) {
    return std::bit_ceil(most + most / 3 + 4);
}

struct Seen {
    std::vector<HostKey> slots;
    size_t count = 0;
    explicit Seen(size_t most) : slots(std::min<size_t>(slots_for(most), 1024), {0, NO_KEY}) {}
    // The key's first slot, from bits that depend on all of it.
    static size_t first_slot(const HostKey& k, size_t mask) {
        uint64_t x = k.bases ^ (uint64_t{k.home} << 40 | k.home) * 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 31)) * 0xbf58476d1ce4e5b9ULL;
        return static_cast<size_t>(x ^ (x >> 29)) & mask;
    }
    void prefetch(const HostKey& k) const {
        __builtin_prefetch(&slots[first_slot(k, slots.size() - 1)]);
    }
    // False where the key was there already.
    bool insert(const HostKey& k) {
        if ((count + 1) * 4 > slots.size() * 3) grow();
        size_t mask = slots.size() - 1;
        for (size_t i = first_slot(k, mask);; i = (i + 1) & mask) {
            if (slots[i].home == NO_KEY) {
                slots[i] = k;
                count++;
                return true;
            }
            if (slots[i] == k) return false;
        }
    }
    void grow() {
        std::vector<HostKey> old(slots.size() * 2, {0, NO_KEY});
        old.swap(slots);
        size_t mask = slots.size() - 1;
        for (const HostKey& k : old) {
            if (k.home == NO_KEY) continue;
            size_t i = first_slot(k, mask);
            while (slots[i].home != NO_KEY)
                i = (i + 1) & mask;
            slots[i] = k;
        }
    }
    // Calls `each` on the keys until it returns false.
    template <typename Each> void for_each(Each each) const {
        for (const HostKey& k : slots)
            if (k.home != NO_KEY && !each(k)) return;
    }
};

} // namespace

size_t host_memo_most_bytes(size_t most) {
    // The buckets at most twice as many as the nodes, while the map grows.
    return most * (MEMO_NODE_BYTES + 2 * sizeof(void*));
}

size_t host_search_most_bytes(size_t most) {
    // The table of positions met, and while it doubles the one before.
    return slots_for(most) * sizeof(HostKey) * 3 / 2;
}

bool hosts_locked(const HostRules& h, const std::vector<Pile*>& piles, size_t most,
                  HostMemo* memo, SearchStop* stop) {
    if (!h.applies) return false;
    // The position's key: each base as far as the dealt cards lie as dealt, less its
    // run on top; the cards at home per suit.
    HostKey start;
    for (size_t p = 0; p < h.tableau.size(); p++) {
        const auto& dealt = h.dealt[p];
        int n = 0;
        for (const Card* c = piles[h.tableau[p]]->cards->next;
             c && n < static_cast<int>(dealt.size()) && deck_index(c) == dealt[n]; c = c->next)
            n++;
        set_base(start, p, n);
        strip(h, start, p);
    }
    for (uint32_t f : h.foundations) {
        const Card* bottom = piles[f]->cards->next;
        if (bottom) set_home(start, h.suit[deck_index(bottom)], count_cards(bottom));
    }
    auto verdict = [memo](const HostKey& k) -> const HostVerdict* {
        if (!memo) return nullptr;
        auto it = memo->known.find(k);
        return it == memo->known.end() ? nullptr : &it->second;
    };
    auto keep = [memo](const HostKey& k, HostVerdict v) {
        if (memo->known.size() < memo->most || memo->known.count(k)) memo->known[k] = v;
    };
    if (const HostVerdict* v = verdict(start)) return *v == HostVerdict::lost;
    // Depth first through the relaxed game from the position, each position once; a
    // position found lost before leads nowhere, one found won wins. The positions one
    // move leads to are marked met as they are found, and wait on one stack, each
    // level's from `begin`.
    struct Level {
        HostKey key;
        size_t begin, tried;
    };
    static thread_local std::vector<Level> path;
    static thread_local std::vector<HostKey> waiting, next_keys;
    path.clear();
    waiting.clear();
    Seen seen(most);
    seen.insert(start);
    // False where the search must end: a won position met, or too many to tell.
    auto enter = [&](const HostKey& k) {
        path.push_back({k, waiting.size(), waiting.size()});
        successors(h, k, next_keys);
        for (const HostKey& n : next_keys)
            seen.prefetch(n);
        for (const HostKey& n : next_keys) {
            if (const HostVerdict* v = verdict(n)) {
                if (*v == HostVerdict::won) return false;
                if (*v == HostVerdict::lost) continue;
            }
            if (seen.insert(n)) waiting.push_back(n);
        }
        return seen.count <= most;
    };
    auto won = [&] {
        if (memo)
            for (const Level& l : path)
                keep(l.key, HostVerdict::won);
        return false;
    };
    auto open = [&] {
        if (memo) keep(start, HostVerdict::open);
        return false;
    };
    if (!enter(start)) return seen.count > most ? open() : won();
    size_t entered = 0;
    while (!path.empty()) {
        Level& top = path.back();
        if (top.key.home == h.all_home) return won();
        if (top.tried == waiting.size()) {
            waiting.resize(top.begin);
            path.pop_back();
            continue;
        }
        HostKey next = waiting[top.tried++];
        // Too many to tell, or no time left: that claims nothing.
        if (stop && (++entered & 255) == 0 && must_stop(*stop)) return open();
        if (!enter(next)) return seen.count > most ? open() : won();
    }
    // Every position met leads only to positions met or found lost before, and none
    // of them is won.
    // (Once the memo is full, the rest would only be looked up in vain.)
    if (memo)
        seen.for_each([&](const HostKey& k) {
            keep(k, HostVerdict::lost);
            return memo->known.size() < memo->most;
        });
    return true;
}

} // namespace qarn
