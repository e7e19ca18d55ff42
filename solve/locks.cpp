#include "solve/locks.h"

#include <algorithm>
#include <array>
#include <bit>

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

// The number of cards a foundation of this rule holds when complete.
int foundation_size(const PileRule& rule) {
    int first = static_cast<int>(rule.first_rank);
    return rule.next_rank == RankRule::up ? 13 - first + 1 : first;
}

// True where a stock of these rules takes one of the cards, when empty or onto another.
bool stock_takes(const PileRule& stock, const std::vector<const Card*>& cards) {
    for (const PileRule* r = &stock; r; r = r->same_class.get())
        for (const Card* c : cards) {
            if (suit_matches(c, r->first_suit) && rank_matches(c, r->first_rank)) return true;
            for (const Card* below : cards)
                if (suit_fits(c, below, r->next_suit) && rank_fits(c, below, r->next_rank))
                    return true;
        }
    return false;
}

constexpr uint64_t bit(int n) {
    return uint64_t{1} << n;
}

// The cards of a stock that deals several at a time, and of its waste where that is in
// the stock's round, that could ever come to the waste's top, where `gone` holds those
// of them that could leave. The rules' `sequence` holds their numbers in the order the
// stock deals them: the waste's from its bottom (the first `in_waste`), then the
// stock's from its top. Only the waste's top card leaves it, so a card comes to that
// top as the last of a group dealt, or once the cards dealt on it in its group have
// left. In this round the stock's groups start at its top. A redeal puts the cards
// left back in the same order and deals them in groups from the first: a card's place
// among them is its own less the cards before it that left, and the cards of its
// group after it are the next ones left.
uint64_t deal_reach(const LockRules& locks, int in_waste, uint64_t gone) {
    const std::vector<int8_t>& sequence = locks.sequence;
    int n = static_cast<int>(sequence.size()), turn = locks.deal_turn;
    uint64_t at = 0; // the places in `sequence` of the cards that could leave
    for (; gone; gone &= gone - 1)
        at |= bit(locks.dealt_at[std::countr_zero(gone)]);
    uint64_t reach = 0;
    for (int i = in_waste - 1; i >= 0; i--) {
        reach |= bit(sequence[i]);
        if (!(at & bit(i))) break;
    }
    for (int start = in_waste; start < n; start += turn)
        for (int i = std::min(start + turn, n) - 1; i >= start; i--) {
            reach |= bit(sequence[i]);
            if (!(at & bit(i))) break;
        }
    if (!locks.deal_again) return reach;
    // Once cards before it could leave, as many as the stock deals at a time less one,
    // a card may stand at any place of a group: so may every card past `first`.
    uint64_t m = at;
    for (int k = 1; k < turn - 1 && m; k++)
        m &= m - 1;
    int first = m ? std::countr_zero(m) + 1 : n;
    reach |= locks.suffix[first];
    for (int i = 0, before = 0; i < first; before += static_cast<int>(at >> i & 1), i++) {
        if (reach & bit(sequence[i])) continue; // within reach already
        // The cards right after it that could leave, one after another.
        int run = std::countr_one(at >> (i + 1));
        bool ok = run >= n - 1 - i || run >= turn - 1;
        for (int k = 0; k <= before && !ok; k++)
            ok = turn - 1 - (i - k) % turn <= run;
        if (ok) reach |= bit(sequence[i]);
    }
    return reach;
}

} // namespace

LockRules make_lock_rules(const std::vector<Pile*>& piles, const SafeHome& safe) {
    LockRules locks;
    if (!safe.applies || safe.duplicates) return locks; // cards are told apart by their id
    std::vector<const PileRule*> joins;
    const PileRule* foundation = nullptr;
    std::vector<const Card*> cards;
    int foundations = 0;
    locks.groups = false;
    bool carried = false;
    // Some foundation takes several cards at once, by any of its rules. (Through free
    // cells, the cards above one that goes home could as well go there first.)
    bool home_groups = false;
    bool cells = false;
    // Where only the top card of a waste ever leaves it: one stock that is never
    // redealt, one waste, and no foundation that takes cards below the top.
    int stocks = 0, wastes = 0, waste = -1, stock = -1;
    bool single_pass = false, deeper = false;
    std::vector<const PileRule*> stock_rules;
    for (size_t i = 0; i < piles.size(); i++) {
        const PileRule& rule = *piles[i]->rule;
        for (const PileRule* r = &rule; r; r = r->same_class.get()) {
            // Cards that move together without building carry off every card on them.
            if (r->move_group == MoveGroup::any) carried = true;
            if (r->move_group != MoveGroup::one) locks.groups = true;
            if (rule.kind == PileKind::foundation && r->move_group != MoveGroup::one)
                home_groups = true;
        }
        // Through a free cell, several cards move as if one at a time.
        if (rule.kind == PileKind::cell) locks.groups = cells = true;
        add_rules(&rule, joins);
        for (const Card* c = piles[i]->cards->next; c; c = c->next)
            cards.push_back(c);
        switch (rule.kind) {
        case PileKind::foundation:
            if (rule.win_rank == RankRule::none) return locks;
            if (rule.move_group != MoveGroup::one) deeper = true;
            foundation = &rule;
            foundations++;
            locks.homes.push_back(static_cast<uint32_t>(i));
            break;
        case PileKind::stock:
            if (rule.to != PileKind::waste) return locks;
            stock_rules.push_back(&rule);
            locks.passes.push_back(static_cast<uint32_t>(i));
            stocks++;
            stock = static_cast<int>(i);
            single_pass = rule.redeal == 0;
            break;
        default:
            if (rule.kind == PileKind::waste) wastes++;
            if (fed_by_stock_only(rule)) waste = static_cast<int>(i);
            (fed_by_stock_only(rule) ? locks.passes : locks.piles)
                .push_back(static_cast<uint32_t>(i));
            break;
        }
    }
    // Where cards move together, a card moves onto a pile's top, into an empty pile,
    // or home from the top alone, and takes every card on it along: the card below
    // the one that moves is uncovered only by a move of that one. (Where free cells
    // let a built run move, the looser test is kept.)
    locks.from_top_only = locks.groups && (carried || !cells) && !home_groups;
    if (stocks == 1 && wastes == 1 && waste >= 0 && single_pass && !deeper) {
        locks.stacked = waste;
        std::erase(locks.passes, static_cast<uint32_t>(waste));
        locks.piles.push_back(static_cast<uint32_t>(waste));
    }
    // Every card must end at home.
    if (static_cast<int>(cards.size()) != foundations * foundation_size(*foundation)) return locks;
    if (cards.size() > 64) return locks;

    auto n = static_cast<int>(cards.size());
    std::vector<int> after(n, -1);
    std::vector<char> first(n, 1);
    int step = foundation->next_rank == RankRule::up ? -1 : 1;
    for (int c = 0; c < n; c++) {
        if (cards[c]->rank == static_cast<uint8_t>(foundation->first_rank)) continue;
        for (int d = 0; d < n; d++)
            if (cards[d]->suit == cards[c]->suit && cards[d]->rank == cards[c]->rank + step)
                after[d] = c, first[c] = 0;
    }
    std::vector<const Card*> order;
    for (int c = 0; c < n; c++) {
        if (!first[c]) continue;
        locks.firsts |= bit(static_cast<int>(order.size()));
        for (int d = c; d >= 0; d = after[d])
            order.push_back(cards[d]);
    }
    cards = order;
    locks.number.assign(CARD_IDS, -1);
    for (int i = 0; i < n; i++)
        locks.number[card_id(cards[i])] = static_cast<int8_t>(i);
    locks.guests.assign(n, 0);
    locks.joined_on.assign(n, 0);
    for (int b = 0; b < n; b++) {
        for (int id : safe.hosts[card_id(cards[b])])
            if (locks.number[id] >= 0) locks.guests[b] |= bit(locks.number[id]);
        for (int c = 0; c < n; c++)
            for (const PileRule* r : joins)
                if (carried || (suit_fits(cards[c], cards[b], r->next_suit) &&
                                rank_fits(cards[c], cards[b], r->next_rank)))
                    locks.joined_on[b] |= bit(c);
    }
    locks.pass_untaken = std::none_of(stock_rules.begin(), stock_rules.end(),
                                      [&cards](auto* rule) { return stock_takes(*rule, cards); });
    // Dealt several at a time to the only waste, whose cards leave from its top alone,
    // the stock's cards reach that top by their place in its groups.
    if (stocks == 1 && wastes == 1 && waste >= 0 && !deeper && locks.pass_untaken &&
        piles[stock]->rule->turn >= 2) {
        locks.deal_stock = stock;
        locks.deal_waste = locks.stacked == waste ? -1 : waste;
        locks.deal_turn = piles[stock]->rule->turn;
        locks.deal_again = !single_pass;
        locks.sequence.reserve(cards.size());
        locks.suffix.assign(cards.size() + 1, 0);
        locks.dealt_at.assign(cards.size(), -1);
    }
    if (stocks == 1 && locks.stacked >= 0 && locks.pass_untaken) {
        locks.staged = stock;
        locks.deal_stock = -1;
        locks.deal_turn = std::max<int>(1, piles[stock]->rule->turn);
        locks.sequence.reserve(cards.size());
    }
    locks.takers.assign(piles.size(), 0);
    locks.opened.assign(n, 0);
    for (uint32_t q : locks.piles) {
        if (static_cast<int>(q) == locks.stacked) continue; // only the stock puts cards there
        for (int c = 0; c < n; c++)
            for (const PileRule* r = piles[q]->rule; r; r = r->same_class.get())
                if (suit_matches(cards[c], r->first_suit) &&
                    rank_matches(cards[c], r->first_rank)) {
                    locks.takers[q] |= bit(c);
                    break;
                }
        if (locks.takers[q]) locks.empty_piles.push_back(q);
    }
    locks.bottoms.assign(piles.size(), -1);
    locks.owns.assign(piles.size(), 0);
    locks.below.assign(n, -1);
    locks.above.assign(n, -1);
    locks.applies = true;
    return locks;
}

size_t lock_rules_bytes(const LockRules& locks) {
    return sizeof(LockRules) + locks.number.size() + locks.below.size() + locks.above.size() +
           locks.dealt_at.size() + locks.bottoms.size() + locks.sequence.capacity() +
           (locks.guests.size() + locks.joined_on.size() + locks.takers.size() + locks.owns.size() +
            locks.suffix.size() + locks.opened.size()) *
               sizeof(uint64_t) +
           (locks.piles.size() + locks.homes.size() + locks.passes.size() +
            locks.empty_piles.size()) *
               sizeof(uint32_t);
}

bool is_locked(LockRules& locks, const SafeHome& safe, const std::vector<Pile*>& piles) {
    if (!locks.applies) return false;
    auto number = [&locks](const Card* c) { return locks.number[card_id(c)]; };
    // Where the cards lie: in a pile whose order counts (`counted`), at home, or in
    // the stock or the waste, where any of them can be reached.
    uint64_t counted = 0, face_up = 0, tops = 0, joined = 0;
    for (uint32_t p : locks.piles) {
        const Card* bottom = piles[p]->cards->next;
        locks.bottoms[p] = static_cast<int8_t>(bottom ? number(bottom) : -1);
        uint64_t own = 0;
        // Where cards leave one at a time, a face-up card leaves only once on top.
        bool from_top = !locks.groups || static_cast<int>(p) == locks.stacked;
        bool joins = !from_top && !locks.from_top_only;
        int below = -1; // the number of the card below, up the pile
        for (const Card* c = bottom; c; c = c->next) {
            int i = number(c);
            own |= bit(i);
            if (c->face_up && !from_top) face_up |= bit(i);
            locks.below[i] = static_cast<int8_t>(below);
            if (below >= 0) {
                locks.above[below] = static_cast<int8_t>(i);
                if (joins && (locks.joined_on[below] & bit(i))) joined |= bit(i);
            }
            below = i;
        }
        if (below >= 0) {
            locks.above[below] = -1;
            tops |= bit(below);
        }
        counted |= own;
        locks.owns[p] = own;
    }
    uint64_t home = 0, returns = 0, pass = 0;
    for (uint32_t p : locks.homes)
        for (const Card* c = piles[p]->cards->next; c; c = c->next) {
            home |= bit(number(c));
            // A card at home that is not dead may come back, once it has somewhere to go.
            if (!is_dead(safe, c)) returns |= bit(number(c));
        }
    for (uint32_t p : locks.passes)
        for (const Card* c = piles[p]->cards->next; c; c = c->next)
            pass |= bit(number(c));
    // The cards of the stock's groups, where it deals several at a time, in the order
    // it deals them, and the others of the stock and waste, which any time may reach.
    int in_waste = 0;
    uint64_t dealt = 0;
    if (locks.deal_stock >= 0) {
        locks.sequence.clear();
        if (locks.deal_waste >= 0)
            for (const Card* c = piles[locks.deal_waste]->cards->next; c; c = c->next)
                locks.sequence.push_back(number(c));
        in_waste = static_cast<int>(locks.sequence.size());
        const Pile* stock = piles[locks.deal_stock];
        for (const Card* c = last_card(stock->cards); c != stock->cards; c = c->prev)
            locks.sequence.push_back(number(c));
        auto n = locks.sequence.size();
        locks.suffix[n] = 0;
        for (size_t i = n; i-- > 0;) {
            locks.suffix[i] = locks.suffix[i + 1] | bit(locks.sequence[i]);
            locks.dealt_at[locks.sequence[i]] = static_cast<int8_t>(i);
        }
        dealt = locks.suffix[0];
    }
    // Cards of a stock dealt once come onto the waste group by group: none within reach
    // before its group is dealt, and those of the waste left there covered by them.
    size_t deals = 0;
    std::array<int8_t, 64> waste_cards{};
    int waste_count = 0;
    if (locks.staged >= 0) {
        locks.sequence.clear();
        const Pile* stock = piles[locks.staged];
        for (const Card* c = last_card(stock->cards); c != stock->cards; c = c->prev)
            locks.sequence.push_back(number(c));
        for (const Card* c = piles[locks.stacked]->cards->next; c; c = c->next)
            waste_cards[waste_count++] = number(c);
    }
    uint64_t away = counted | pass;
    if (locks.staged >= 0)
        for (int8_t i : locks.sequence)
            pass &= ~bit(i);
    // The cards of a waste that only its stock fills serve as places only once they
    // could lie on a pile.
    uint64_t stacked = locks.stacked >= 0 ? locks.owns[locks.stacked] : 0;
    if (away == 0) return false;

    // What is known: on top, leaves its place, can get home, serves as a place for
    // another; and the cards whose one before them at home can get there, and those
    // with a place to lie on. Each fact, once raised, stays raised; the bits of
    // `place` and `leaves` already passed on are kept apart.
    uint64_t top = tops, leaves = 0, place = 0, ready = locks.firsts, lies = 0;
    uint64_t place_told = 0, leaves_told = 0;
    // The cards of the stock and waste that can come to be taken, and of its groups
    // those known to leave when that was found.
    uint64_t reach = pass, gone = 0, go = 0;
    // The cards empty piles take, and the bottom cards whose leaving empties a pile:
    // per such card, the cards its pile then takes.
    uint64_t empty = 0, opens = 0;
    for (uint32_t q : locks.empty_piles) {
        int bottom = locks.bottoms[q];
        if (bottom < 0) {
            empty |= locks.takers[q];
            continue;
        }
        uint64_t own = locks.from_top_only ? bit(bottom) : locks.owns[q];
        opens |= bit(bottom);
        locks.opened[bottom] = locks.takers[q] & ~own;
    }
    if (dealt) reach = (pass & ~dealt) | deal_reach(locks, in_waste, 0);
    for (;;) {
        // The card after one at home may follow it. After the last card of a
        // foundation comes the first of the next, which needs none before it anyway.
        ready |= home << 1;
        for (uint64_t m = place & ~place_told; m; m &= m - 1)
            lies |= locks.guests[std::countr_zero(m)];
        place_told = place;
        // An empty pile, or one whose bottom card leaves, takes a card from elsewhere;
        // where a card that leaves does not carry off the cards on it, also one of those,
        // which went with the bottom card and may come back.
        for (uint64_t m = leaves & opens; m; m &= m - 1)
            empty |= locks.opened[std::countr_zero(m)];
        opens &= ~leaves;
        uint64_t was[] = {top, leaves, home, place};
        go = ready | lies | empty;
        if (locks.from_top_only)
            leaves |= (counted & ((top & go) | (face_up & (lies | empty)))) | (reach & go);
        else
            leaves |= (counted & (top | face_up) & go) | (reach & go);
        // A card that leaves uncovers the one below it and carries off the cards
        // that may move with it.
        for (uint64_t m = leaves & counted & ~leaves_told; m;) {
            int i = std::countr_zero(m);
            m &= m - 1;
            // Uncovered, the card below leaves too if it has somewhere to go.
            if (int b = locks.below[i]; b >= 0) {
                top |= bit(b);
                if ((go & bit(b)) && !(leaves & bit(b))) {
                    leaves |= bit(b);
                    m |= bit(b);
                }
            }
            int a = locks.above[i];
            if (a >= 0 && (joined & bit(a)) && !(leaves & bit(a))) {
                leaves |= bit(a);
                m |= bit(a);
            }
        }
        leaves_told = leaves & counted;
        // Cards go home one after another as far as they can.
        uint64_t on_top = locks.from_top_only ? top : top | leaves;
        uint64_t can = (counted & on_top) | reach;
        for (uint64_t more; (more = can & ready & ~home);) {
            home |= more;
            ready |= more << 1;
        }
        place |= (counted & on_top & ~stacked) | (stacked & top & (lies | empty)) |
                 (returns & (lies | empty)) |
                 (reach & (locks.pass_untaken ? lies | empty : leaves));
        if ((away & ~home) == 0) return false;
        if (was[0] == top && was[1] == leaves && was[2] == home && was[3] == place) {
            // Nothing else changes: the stock dealt once deals its next group on the
            // cards of the waste still there, which it covers; those that left lie
            // elsewhere. They all count as cards of the waste, places for others only
            // once they could lie on a pile.
            if (deals < locks.sequence.size() && locks.staged >= 0) {
                int kept = 0;
                for (int i = 0; i < waste_count; i++)
                    if (!(leaves & bit(waste_cards[i]))) {
                        top &= ~bit(waste_cards[i]);
                        waste_cards[kept++] = waste_cards[i];
                    }
                waste_count = kept;
                // A group whose top card has nowhere to go changes nothing: the next
                // is dealt on it at once.
                do
                    for (int k = 0; k < locks.deal_turn && deals < locks.sequence.size(); k++) {
                        int c = locks.sequence[deals++];
                        waste_cards[waste_count++] = static_cast<int8_t>(c);
                        stacked |= bit(c);
                    }
                while (deals < locks.sequence.size() && !(go & bit(waste_cards[waste_count - 1])));
                for (int i = 0; i < waste_count; i++) {
                    int c = waste_cards[i];
                    locks.below[c] = static_cast<int8_t>(i > 0 ? waste_cards[i - 1] : -1);
                    locks.above[c] =
                        static_cast<int8_t>(i + 1 < waste_count ? waste_cards[i + 1] : -1);
                }
                counted |= stacked;
                top |= bit(waste_cards[waste_count - 1]);
                continue;
            }
            // Found again where more of the stock's groups could leave, the cards
            // within reach may be more.
            if (!dealt || (leaves & dealt) == gone) return true;
            gone = leaves & dealt;
            uint64_t more = (pass & ~dealt) | deal_reach(locks, in_waste, gone);
            if (more == reach) return true;
            reach = more;
        }
    }
}

} // namespace qarn
