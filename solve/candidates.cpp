#include "solve/candidates.h"

namespace qarn {

namespace {

// A foundation to which the automatic moves offer the face-up cards below the top.
bool takes_groups_automatically(const Pile& pile) {
    return pile_kind(&pile) == PileKind::foundation && pile.rule->move_group != MoveGroup::one;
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

} // namespace qarn
