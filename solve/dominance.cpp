#include "solve/dominance.h"

#include <algorithm>

#include "engine/moves.h"
#include "solve/position.h"

namespace qarn {

namespace {

// A foundation on which each card has one place: one suit from a fixed rank up or
// down, complete when it is won.
bool fixed_order(const PileRule& rule) {
    if (rule.same_class || rule.move_group == MoveGroup::all) return false;
    if (rule.next_suit != SuitRule::same || !is_card_rank(rule.first_rank)) return false;
    if (rule.next_rank == RankRule::up)
        return rule.win_rank == RankRule::none || rule.win_rank == RankRule::k;
    if (rule.next_rank == RankRule::down)
        return rule.win_rank == RankRule::none || rule.win_rank == RankRule::a;
    return false;
}

bool all_hosts_dead(const SafeHome& safe, const Card* card) {
    for (int h : safe.hosts[card_id(card)])
        if (safe.dead[h] != safe.copies[h]) return false;
    return true;
}

// The top card of pile i, from `tops` where they are given.
const Card* top_of(const std::vector<Pile*>& piles, uint32_t i, const Tops* tops) {
    return tops ? (*tops)[i] : last_card(piles[i]->cards);
}

} // namespace

SafeHome make_safe_home(const std::vector<Pile*>& piles) {
    SafeHome safe;
    std::vector<const Card*> distinct; // one card of each id
    safe.copies.assign(CARD_IDS, 0);
    int stocks = 0, wastes = 0, stock = -1;
    const PileRule* foundation = nullptr;
    for (size_t i = 0; i < piles.size(); i++) {
        const Pile* pile = piles[i];
        const PileRule& rule = *pile->rule;
        if (rule.move_group == MoveGroup::all ||
            (rule.same_class && rule.same_class->move_group == MoveGroup::all))
            return safe;
        for (const Card* c = pile->cards->next; c; c = c->next) {
            if (safe.copies[card_id(c)]++)
                safe.duplicates = true;
            else
                distinct.push_back(c);
        }
        switch (rule.kind) {
        case PileKind::foundation:
            if (!fixed_order(rule)) return safe;
            if (foundation && !same_play_rules(*foundation, rule)) return safe;
            foundation = &rule;
            safe.foundations.push_back(static_cast<uint32_t>(i));
            break;
        case PileKind::stock:
            if (rule.to == PileKind::foundation) return safe;
            stocks++;
            stock = static_cast<int>(i);
            break;
        case PileKind::waste: wastes++; [[fallthrough]];
        default:
            if (rule.win_rank != RankRule::none && rule.win_rank != RankRule::empty) return safe;
            break;
        }
    }
    if (safe.foundations.empty()) return safe;

    // The cards each pile's rules let lie on each card. A waste that only the stock
    // feeds takes no dead card, since dead cards never go back to the stock.
    safe.hosts.assign(CARD_IDS, {});
    // Each way of building once: the piles of a game share few of them.
    std::vector<const PileRule*> building;
    for (const Pile* pile : piles) {
        const PileRule& rule = *pile->rule;
        if (rule.kind == PileKind::foundation || fed_by_stock_only(rule)) continue;
        for (const PileRule* r : {&rule, static_cast<const PileRule*>(rule.same_class.get())})
            if (r && std::none_of(building.begin(), building.end(), [r](const PileRule* b) {
                    return b->next_suit == r->next_suit && b->next_rank == r->next_rank;
                }))
                building.push_back(r);
    }
    for (const PileRule* r : building)
        for (const Card* below : distinct)
            for (const Card* c : distinct) {
                // A card lies on a card like itself only where the game has two.
                if ((c == below && safe.copies[card_id(c)] < 2) ||
                    !suit_fits(c, below, r->next_suit) || !rank_fits(c, below, r->next_rank))
                    continue;
                auto& h = safe.hosts[card_id(below)];
                if (std::find(h.begin(), h.end(), card_id(c)) == h.end()) h.push_back(card_id(c));
            }
    // The top card of a waste may go home when taking it out of the stock's round
    // changes nothing else: the only stock deals one card at a time to the only waste.
    if (stocks == 1 && wastes == 1) {
        const PileRule& rule = *piles[stock]->rule;
        for (size_t i = 0; i < piles.size(); i++)
            if (pile_kind(piles[i]) == PileKind::waste && rule.to == PileKind::waste &&
                rule.turn == 1 && fed_by_stock_only(*piles[i]->rule))
                safe.waste = static_cast<int>(i);
    }
    for (uint32_t i = 0; i < piles.size(); i++) {
        const PileRule& rule = *piles[i]->rule;
        if (rule.kind == PileKind::foundation || rule.kind == PileKind::stock) continue;
        if (fed_by_stock_only(rule) && static_cast<int>(i) != safe.waste) continue;
        safe.sources.push_back(i);
    }
    safe.dead.assign(CARD_IDS, 0);
    safe.applies = true;
    return safe;
}

void find_dead_cards(SafeHome& safe, const std::vector<Pile*>& piles, const Tops* given) {
    if (!safe.applies) return; // and `dead` is empty
    // The cards on each foundation follow from its top card.
    uint64_t tops = 0;
    bool keyed = safe.foundations.size() <= 8;
    for (size_t i = 0; i < safe.foundations.size() && keyed; i++) {
        uint32_t f = safe.foundations[i];
        if (!pile_empty(piles[f]))
            tops |= static_cast<uint64_t>(card_id(top_of(piles, f, given))) << (8 * i);
    }
    if (keyed && safe.dead_known && tops == safe.dead_tops) return;
    safe.dead_known = keyed;
    safe.dead_tops = tops;
    std::fill(safe.dead.begin(), safe.dead.end(), 0);
    // Grown from the bottom of each foundation until nothing changes; `grown` counts
    // the dead cards at the bottom of each.
    static thread_local std::vector<int> grown;
    grown.assign(safe.foundations.size(), 0);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < safe.foundations.size(); k++) {
            const Card* c = piles[safe.foundations[k]]->cards->next;
            for (int i = 0; c && i < grown[k]; i++)
                c = c->next;
            for (; c && all_hosts_dead(safe, c); c = c->next) {
                safe.dead[card_id(c)]++;
                grown[k]++;
                changed = true;
            }
        }
    }
}

int dead_card_home(const SafeHome& safe, const std::vector<Pile*>& piles, const Card* card,
                   const Pile* source, const Tops* tops) {
    if (!all_hosts_dead(safe, card)) return -1;
    for (uint32_t f : safe.foundations) {
        const Pile* foundation = piles[f];
        const Card* top = top_of(piles, f, tops);
        if (!may_take_on(foundation, top, card, source)) continue;
        // A card has one place: on a foundation whose cards are dead, or on an empty one.
        if (!pile_empty(foundation) && !is_dead(safe, top)) return -1;
        return static_cast<int>(f);
    }
    return -1;
}

bool safe_home_move(SafeHome& safe, const std::vector<Pile*>& piles, Candidate& out,
                    const Tops* tops) {
    find_dead_cards(safe, piles, tops);
    if (!safe.applies) return false;
    for (uint32_t i : safe.sources) {
        const Pile* pile = piles[i];
        if (pile_empty(pile)) continue;
        auto* top = const_cast<Card*>(top_of(piles, i, tops));
        if (!top->face_up) continue;
        int f = dead_card_home(safe, piles, top, pile, tops);
        if (f < 0) continue;
        auto index = static_cast<uint32_t>(count_cards(pile->cards) - 2);
        out = {{ActionKind::move, i, static_cast<uint32_t>(f), index}, top};
        return true;
    }
    return false;
}

} // namespace qarn
