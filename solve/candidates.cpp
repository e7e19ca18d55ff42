#include "solve/candidates.h"

#include "engine/moves.h"

namespace qarn {

namespace {

// A foundation to which the automatic moves offer the face-up cards below the top.
bool takes_groups_automatically(const Pile& pile) {
    return pile_kind(&pile) == PileKind::foundation && pile.rule->move_group != MoveGroup::one;
}

// The top card of each pile (its placeholder when empty), found once per position.
const std::vector<const Card*>& top_cards(const std::vector<Pile*>& piles) {
    static thread_local std::vector<const Card*> tops;
    tops.resize(piles.size());
    for (size_t i = 0; i < piles.size(); i++)
        tops[i] = last_card(piles[i]->cards);
    return tops;
}

bool may_take_on(const Pile* destination, const Card* top, const Card* card, const Pile* source) {
    const PileRule& rule = move_rule(destination, source);
    if (rule.from != PileKind::any && rule.from != pile_kind(source)) return false;
    return !refused_on_card(rule, top, card);
}

// Every move of a card of `s` with the cards above it; `tops` holds the top cards.
void moves_from(const std::vector<Pile*>& piles, const std::vector<int>& group,
                const std::vector<const Card*>& tops, uint32_t s, std::vector<Candidate>& out) {
    static thread_local std::vector<const PileRule*> rules;
    static thread_local std::vector<char> empty_tried;
    auto n = static_cast<uint32_t>(piles.size());
    const Pile* source = piles[s];
    // The rule of each destination for cards from this pile; null where it takes none.
    rules.assign(n, nullptr);
    for (uint32_t d = 0; d < n; d++) {
        if (d == s) continue;
        const PileRule& rule = move_rule(piles[d], source);
        if (rule.from == PileKind::any || rule.from == pile_kind(source)) rules[d] = &rule;
    }
    // Only a tableau is drawn fanned: of any other pile the player sees and takes
    // the top card alone. Deeper cards leave a waste or a cell only by the
    // automatic moves, which offer them to foundations that take several cards.
    bool fanned = pile_kind(source) == PileKind::tableau;
    bool automatic = pile_kind(source) != PileKind::foundation;
    bool groups_taken = false;
    for (uint32_t d = 0; d < n && automatic && !groups_taken; d++)
        groups_taken = rules[d] && takes_groups_automatically(*piles[d]);
    // Of a pile not fanned whose deeper cards nothing takes, the top card alone.
    Card* first = source->cards->next;
    uint32_t index = 0;
    if (!fanned && !groups_taken && first) {
        index = static_cast<uint32_t>(count_cards(first) - 1);
        first = last_card(first);
    }
    for (Card* c = first; c; c = c->next, index++) {
        if (!c->face_up) continue;
        bool whole_choice = fanned || !c->next;
        if (!whole_choice && !groups_taken) continue;
        // Empty piles of one group are alike: the card goes to the first of them.
        empty_tried.assign(n + 1, 0);
        for (uint32_t d = 0; d < n; d++) {
            if (!rules[d] || refused_on_card(*rules[d], tops[d], c)) continue;
            if (!whole_choice && !takes_groups_automatically(*piles[d])) continue;
            int g = group[d];
            if (g >= 0 && is_placeholder(tops[d])) {
                if (empty_tried[g]) continue;
                empty_tried[g] = 1;
            }
            out.push_back({{ActionKind::move, s, d, index}, c});
        }
    }
}

} // namespace

bool may_take(const Pile* destination, const Card* card, const Pile* source) {
    return may_take_on(destination, last_card(destination->cards), card, source);
}

bool candidate_actions(const std::vector<Pile*>& piles, const std::vector<int>& group,
                       std::vector<Candidate>& out) {
    out.clear();
    auto n = static_cast<uint32_t>(piles.size());
    for (uint32_t s = 0; s < n; s++) {
        const Pile* pile = piles[s];
        if (pile_kind(pile) == PileKind::stock || pile_empty(pile)) continue;
        if (!last_card(pile->cards)->face_up) {
            out.push_back({{ActionKind::turn_up, s, 0, 0}, nullptr});
            return true;
        }
    }
    const std::vector<const Card*>& tops = top_cards(piles);
    for (uint32_t s = 0; s < n; s++) {
        const Pile* source = piles[s];
        if (pile_kind(source) == PileKind::stock)
            out.push_back({stock_action(piles, s), nullptr});
        else
            moves_from(piles, group, tops, s, out);
    }
    return false;
}

void waste_moves(const std::vector<Pile*>& piles, const std::vector<int>& group, uint32_t waste,
                 std::vector<Candidate>& out) {
    out.clear();
    const std::vector<const Card*>& tops = top_cards(piles);
    moves_from(piles, group, tops, waste, out);
    // A waste that takes cards from other piles than the stock.
    const PileKind from = piles[waste]->rule->from;
    if (from == PileKind::stock) return;
    for (uint32_t s = 0; s < piles.size(); s++) {
        const Pile* source = piles[s];
        if (s == waste || pile_kind(source) == PileKind::stock) continue;
        bool fanned = pile_kind(source) == PileKind::tableau;
        uint32_t index = 0;
        for (Card* c = source->cards->next; c; c = c->next, index++)
            if (c->face_up && (fanned || !c->next) &&
                may_take_on(piles[waste], tops[waste], c, source))
                out.push_back({{ActionKind::move, s, waste, index}, c});
    }
}

} // namespace qarn
