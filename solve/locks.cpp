#include "solve/locks.h"

#include "engine/moves.h"

namespace qarn {

namespace {

// Every rule that judges a pile's moves or the groups moved onto it, one of each
// way of building.
void add_rules(const PileRule* rule, std::vector<const PileRule*>& out) {
    auto add = [&out](const PileRule* r) {
        for (const PileRule* o : out)
            if (o->next_suit == r->next_suit && o->next_rank == r->next_rank) return;
        out.push_back(r);
    };
    for (; rule; rule = rule->same_class.get()) {
        add(rule);
        if (rule->valid_group) add(rule->valid_group.get());
    }
}

bool joined(const LockRules& locks, const Card* card, const Card* below) {
    return locks.joined[card_id(below) * CARD_IDS + card_id(card)];
}

// The number of cards a foundation of this rule holds when complete.
int foundation_size(const PileRule& rule) {
    int first = static_cast<int>(rule.first_rank);
    return rule.next_rank == RankRule::up ? 13 - first + 1 : first;
}

} // namespace

LockRules make_lock_rules(const std::vector<Pile*>& piles, const SafeHome& safe) {
    LockRules locks;
    if (!safe.applies) return locks;
    std::vector<const PileRule*> joins;
    const PileRule* foundation = nullptr;
    std::vector<const Card*> cards;
    int foundations = 0;
    for (size_t i = 0; i < piles.size(); i++) {
        const PileRule& rule = *piles[i]->rule;
        for (const PileRule* r = &rule; r; r = r->same_class.get())
            if (r->move_group == MoveGroup::any) return locks; // cards move any way
        add_rules(&rule, joins);
        for (const Card* c = piles[i]->cards->next; c; c = c->next)
            cards.push_back(c);
        switch (rule.kind) {
        case PileKind::foundation:
            if (rule.win_rank == RankRule::none) return locks;
            foundation = &rule;
            foundations++;
            break;
        case PileKind::stock:
            if (rule.to != PileKind::waste) return locks;
            break;
        default:
            if (!fed_by_stock_only(rule)) locks.piles.push_back(static_cast<uint32_t>(i));
            break;
        }
    }
    // Every card must end at home.
    if (static_cast<int>(cards.size()) != foundations * foundation_size(*foundation)) return locks;

    locks.joined.assign(CARD_IDS * CARD_IDS, 0);
    for (const Card* below : cards)
        for (const Card* c : cards)
            for (const PileRule* r : joins)
                if (suit_fits(c, below, r->next_suit) && rank_fits(c, below, r->next_rank))
                    locks.joined[card_id(below) * CARD_IDS + card_id(c)] = 1;
    locks.empty_piles.assign(CARD_IDS, {});
    for (uint32_t i : locks.piles)
        for (const Card* c : cards)
            for (const PileRule* r = piles[i]->rule; r; r = r->same_class.get())
                if (suit_matches(c, r->first_suit) && rank_matches(c, r->first_rank)) {
                    locks.empty_piles[card_id(c)].push_back(i);
                    break;
                }
    locks.lies_on.assign(CARD_IDS, {});
    for (const Card* below : cards)
        for (int id : safe.hosts[card_id(below)])
            locks.lies_on[id].push_back(card_id(below));
    locks.before.assign(CARD_IDS, -1);
    int step = foundation->next_rank == RankRule::up ? -1 : 1;
    for (const Card* c : cards) {
        if (c->rank == static_cast<uint8_t>(foundation->first_rank)) continue;
        for (const Card* d : cards)
            if (d->suit == c->suit && d->rank == c->rank + step)
                locks.before[card_id(c)] = card_id(d);
    }
    locks.facts.assign(CARD_IDS, {});
    locks.applies = true;
    return locks;
}

bool is_locked(LockRules& locks, const SafeHome& safe, const std::vector<Pile*>& piles) {
    if (!locks.applies) return false;
    auto& facts = locks.facts;
    std::fill(facts.begin(), facts.end(), LockRules::Facts{});
    // At home already: a card that is not dead may come back and take others, once it
    // has somewhere to go.
    int away = 0;
    for (const Pile* pile : piles) {
        bool home = pile_kind(pile) == PileKind::foundation;
        for (const Card* c = pile->cards->next; c; c = c->next) {
            auto& f = facts[card_id(c)];
            if (home)
                f = {0, 0, 1, 0};
            else
                away++;
        }
    }
    if (away == 0) return false;
    int homes = 0; // of the cards away, those that can get home
    auto ready = [&](const Card* c) {
        int b = locks.before[card_id(c)];
        return b < 0 || facts[b].home;
    };
    // Somewhere to go other than home: onto a card that can take it, or an empty pile.
    auto somewhere = [&](const Card* c, uint32_t own) {
        for (int h : locks.lies_on[card_id(c)])
            if (facts[h].place) return true;
        for (uint32_t q : locks.empty_piles[card_id(c)]) {
            if (q == own) continue;
            const Card* bottom = piles[q]->cards->next;
            if (!bottom || facts[card_id(bottom)].leaves) return true;
        }
        return false;
    };
    for (bool changed = true; changed && homes < away;) {
        changed = false;
        auto raise = [&changed](char& fact, bool now) {
            if (now && !fact) fact = changed = true;
        };
        auto raise_home = [&](char& fact, bool now) {
            if (now && !fact) fact = changed = true, homes++;
        };
        for (uint32_t p : locks.piles) {
            for (const Card* c = last_card(piles[p]->cards); c != piles[p]->cards; c = c->prev) {
                auto& f = facts[card_id(c)];
                if (f.top && f.leaves && f.home && f.place) continue;
                raise(f.top, !c->next || facts[card_id(c->next)].leaves);
                bool movable = f.top || c->face_up;
                raise(f.leaves, movable && (ready(c) || somewhere(c, p)));
                // Carried off by a group that starts below it.
                const Card* below = c->prev;
                raise(f.leaves, !is_placeholder(below) && facts[card_id(below)].leaves &&
                                    joined(locks, c, below));
                raise_home(f.home, ready(c) && (f.top || f.leaves));
                raise(f.place, f.top || f.leaves);
            }
        }
        for (const Pile* pile : piles) {
            if (pile_kind(pile) != PileKind::foundation) continue;
            for (const Card* c = pile->cards->next; c; c = c->next) {
                auto& f = facts[card_id(c)];
                if (!f.place && !safe.dead[card_id(c)]) raise(f.place, somewhere(c, UINT32_MAX));
            }
        }
        // The stock's and the waste's cards: any of them can be reached.
        for (const Pile* pile : piles) {
            if (pile_kind(pile) != PileKind::stock && !fed_by_stock_only(*pile->rule)) continue;
            for (const Card* c = pile->cards->next; c; c = c->next) {
                auto& f = facts[card_id(c)];
                raise_home(f.home, ready(c));
                raise(f.leaves, ready(c) || somewhere(c, UINT32_MAX));
                raise(f.place, f.leaves);
            }
        }
    }
    return homes < away;
}

} // namespace qarn
