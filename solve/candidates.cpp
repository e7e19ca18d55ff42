#include "solve/candidates.h"

#include "engine/moves.h"

namespace qarn {

namespace {

// A foundation to which the automatic moves offer the face-up cards below the top.
bool takes_groups_automatically(const Pile& pile) {
    return pile_kind(&pile) == PileKind::foundation && pile.rule->move_group != MoveGroup::one;
}

// A quick look at what move_cards judges first: the piles a destination takes
// from and the card on its top. False only where move_cards would refuse.
bool may_take(const Pile* destination, const Card* card, const Pile* source) {
    const PileRule& rule = move_rule(destination, source);
    if (rule.from != PileKind::any && rule.from != pile_kind(source)) return false;
    return !refused_on_top(rule, destination, card);
}

// Every move of a card of `s` with the cards above it.
void moves_from(const std::vector<Pile*>& piles, const std::vector<int>& group, uint32_t s,
                std::vector<Candidate>& out) {
    static thread_local std::vector<char> empty_tried;
    auto n = static_cast<uint32_t>(piles.size());
    const Pile* source = piles[s];
    // Only a tableau is drawn fanned: of any other pile the player sees and takes
    // the top card alone. Deeper cards leave a waste or a cell only by the
    // automatic moves, which offer them to foundations that take several cards.
    bool fanned = pile_kind(source) == PileKind::tableau;
    bool automatic = pile_kind(source) != PileKind::foundation;
    uint32_t index = 0;
    for (Card* c = source->cards->next; c; c = c->next, index++) {
        if (!c->face_up) continue;
        bool whole_choice = fanned || !c->next;
        if (!whole_choice && !automatic) continue;
        // Empty piles of one group are alike: the card goes to the first of them.
        empty_tried.assign(group.size() + 1, 0);
        for (uint32_t d = 0; d < n; d++) {
            if (d == s) continue;
            if (!whole_choice && !takes_groups_automatically(*piles[d])) continue;
            if (!may_take(piles[d], c, source)) continue;
            int g = group[d];
            if (g >= 0 && pile_empty(piles[d])) {
                if (empty_tried[g]) continue;
                empty_tried[g] = 1;
            }
            out.push_back({{ActionKind::move, s, d, index}, c});
        }
    }
}

} // namespace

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
    for (uint32_t s = 0; s < n; s++) {
        const Pile* source = piles[s];
        if (pile_kind(source) == PileKind::stock)
            out.push_back(
                {{pile_empty(source) ? ActionKind::redeal : ActionKind::deal, s, 0, 0}, nullptr});
        else
            moves_from(piles, group, s, out);
    }
    return false;
}

void waste_moves(const std::vector<Pile*>& piles, const std::vector<int>& group, uint32_t waste,
                 std::vector<Candidate>& out) {
    out.clear();
    moves_from(piles, group, waste, out);
    // A waste that takes cards from other piles than the stock.
    const PileKind from = piles[waste]->rule->from;
    if (from == PileKind::stock) return;
    for (uint32_t s = 0; s < piles.size(); s++) {
        const Pile* source = piles[s];
        if (s == waste || pile_kind(source) == PileKind::stock) continue;
        bool fanned = pile_kind(source) == PileKind::tableau;
        uint32_t index = 0;
        for (Card* c = source->cards->next; c; c = c->next, index++)
            if (c->face_up && (fanned || !c->next) && may_take(piles[waste], c, source))
                out.push_back({{ActionKind::move, s, waste, index}, c});
    }
}

} // namespace qarn
