#include "solve/clearing.h"

#include <bit>

namespace qarn {

namespace {

// The most tableau piles the test looks at.
constexpr size_t MOST_TABLEAU = 16;

constexpr uint64_t bit(int n) {
    return uint64_t{1} << n;
}

// Adds to `out`, per card of a deck, the cards that `takes` lets lie on it.
void add_takes(const Takes& takes, std::array<uint64_t, 52>& out) {
    for (int t = 0; t < 52; t++)
        out[t] |= takes[t];
}

} // namespace

ClearRules make_clear_rules(const std::vector<Pile*>& piles, const MoveTable& moves) {
    ClearRules rules;
    RuleTables groups; // the tables of the rules that judge moved groups
    std::array<uint64_t, 52> onto{}, home_joins{};
    int foundations = 0, cards = 0;
    uint64_t seen = 0;
    for (uint32_t i = 0; i < piles.size(); i++) {
        const PileRule& rule = *piles[i]->rule;
        for (const Card* c = piles[i]->cards->next; c; c = c->next, cards++) {
            int d = deck_index(c);
            if (d < 0 || (seen & bit(d))) return rules; // cards alike, or not of a deck
            seen |= bit(d);
        }
        switch (rule.kind) {
        case PileKind::tableau:
            if (rule.win_rank != RankRule::none && rule.win_rank != RankRule::empty) return rules;
            rules.tableau.push_back(i);
            break;
        case PileKind::stock:
            if (rule.to != PileKind::tableau) return rules;
            rules.stocks.push_back(i);
            break;
        case PileKind::foundation:
            if (!is_card_rank(rule.win_rank)) return rules;
            // A group at home may move to another foundation, but never off them.
            for (const MoveTable::Destination& to : moves.from[i])
                if (pile_kind(piles[to.pile]) != PileKind::foundation)
                    for (uint64_t taken : *to.takes)
                        if (taken) return rules;
            foundations++;
            break;
        default: return rules; // free cells, wastes
        }
    }
    for (uint32_t s : rules.tableau)
        for (const MoveTable::Destination& to : moves.from[s]) {
            PileKind kind = pile_kind(piles[to.pile]);
            const Takes& joins = rule_table(groups, *to.group);
            if (kind == PileKind::tableau) {
                add_takes(*to.takes, onto);
                if (to.rule->move_group == MoveGroup::any) return rules;
                if (to.rule->move_group != MoveGroup::one) add_takes(joins, rules.joined_on);
            } else if (kind == PileKind::foundation) {
                // A whole group alone, and nothing onto it once it holds one.
                if (to.rule->move_group != MoveGroup::all) return rules;
                for (int t = 0; t < 52; t++)
                    if ((*to.takes)[t]) return rules;
                rules.starts |= (*to.takes)[52];
                add_takes(joins, rules.joined_on);
                add_takes(joins, home_joins);
            } else {
                for (uint64_t taken : *to.takes)
                    if (taken) return rules; // a stock that takes cards back
            }
        }
    // The engine's foundations that take whole groups take them of 13 cards.
    rules.group_size = 13;
    if (foundations == 0 || cards != foundations * rules.group_size) return rules;
    if (rules.tableau.size() > MOST_TABLEAU) return rules;
    for (int h = 0; h < 52; h++)
        for (uint64_t m = onto[h]; m; m &= m - 1)
            rules.hosts[std::countr_zero(m)] |= bit(h);
    for (uint64_t m = rules.starts; m; m &= m - 1) {
        int z = std::countr_zero(m);
        uint64_t level = bit(z);
        for (int i = 1; i < rules.group_size; i++) {
            uint64_t next = 0;
            for (uint64_t l = level; l; l &= l - 1)
                next |= home_joins[std::countr_zero(l)];
            rules.levels[z].push_back(level = next);
        }
    }
    rules.applies = true;
    return rules;
}

bool never_clears(const ClearRules& rules, const std::vector<Pile*>& piles, const Tops& tops) {
    if (!rules.applies) return false;
    // Per tableau pile, its cards from the top down as far as they were read, as cards
    // of a deck, with their faces. A card that leaves carries along every card on it,
    // so the cards of a pile that may leave are always the top `from` of them.
    struct Stack {
        std::array<int8_t, 52> cards;
        uint64_t face_up = 0; // by depth
        int read = 0, from = 0;
        const Card* deepest = nullptr; // the last card read
        bool bottom_read = false;
        // The cards whose coming to the top might let more of the pile leave.
        uint64_t waits = ~uint64_t{0};
        // Reads the card at depth d if there is one.
        bool has(int d) {
            while (read <= d) {
                if (bottom_read) return false;
                const Card* c = deepest->prev;
                if (!c->prev) {
                    bottom_read = true;
                    return false;
                }
                add(c);
            }
            return true;
        }
        void add(const Card* c) {
            if (c->face_up) face_up |= bit(read);
            cards[read++] = static_cast<int8_t>(deck_index(c));
            deepest = c;
        }
    };
    std::array<Stack, MOST_TABLEAU> stacks;
    uint64_t top = 0, stock = 0;
    size_t n = rules.tableau.size();
    for (size_t k = 0; k < n; k++) {
        const Card* c = tops[rules.tableau[k]];
        if (!c->prev) return false; // an empty pile
        stacks[k].add(c);
        top |= bit(stacks[k].cards[0]);
    }
    for (uint32_t p : rules.stocks)
        for (const Card* c = piles[p]->cards->next; c; c = c->next)
            stock |= bit(deck_index(c));
    // The cards that may leave their place: a stock card once it is dealt. And those
    // that may come to the top of a pile.
    uint64_t leaves = stock;
    top |= stock;
    for (bool more = true; more;) {
        more = false;
        for (size_t k = 0; k < n; k++) {
            Stack& st = stacks[k];
            // The card below those that leave is uncovered; it may take along the run
            // of cards above it up to them, and so may the cards of that run below it.
            // Where none of them could leave when last looked at, only a card that
            // came to the top since, or one that left, can change that.
            while (st.waits & top) {
                int lowest = -1;
                uint64_t waits = 0;
                bool bottom = false;
                for (int d = st.from;; d++) {
                    int x = st.cards[d];
                    waits |= rules.hosts[x];
                    bool home = false;
                    if (rules.starts & bit(x)) {
                        // Each place of the group above it: a card that may leave, or
                        // the card that lies there already.
                        waits = ~uint64_t{0};
                        home = true;
                        int at = d;
                        for (uint64_t level : rules.levels[x]) {
                            uint64_t there = leaves | (at > 0 ? bit(st.cards[--at]) : 0);
                            if (!(level & there)) {
                                home = false;
                                break;
                            }
                        }
                    }
                    if (home || (rules.hosts[x] & top)) lowest = d;
                    if (!st.has(d + 1)) {
                        bottom = lowest == d;
                        break;
                    }
                    if (!(st.face_up >> (d + 1) & 1) ||
                        !(rules.joined_on[st.cards[d + 1]] & bit(x)))
                        break;
                }
                if (lowest < 0) {
                    st.waits = waits;
                    break;
                }
                if (bottom) return false; // the pile can be emptied
                for (int d = st.from; d <= lowest; d++)
                    leaves |= bit(st.cards[d]);
                top |= leaves | bit(st.cards[lowest + 1]);
                st.from = lowest + 1;
                st.waits = ~uint64_t{0};
                more = true;
            }
        }
    }
    return true;
}

} // namespace qarn
