#include "solve/evaluate.h"

#include "engine/moves.h"

namespace qarn {

bool counts_for_victory(const PileRule& rule) {
    return rule.win_rank != RankRule::none && rule.win_rank != RankRule::empty;
}

namespace {

bool builds(RankRule rank) {
    return rank == RankRule::same || rank == RankRule::down || rank == RankRule::up ||
           rank == RankRule::up_down;
}

// A pile that counts for victory, with its top card found once per position.
struct Goal {
    const PileRule* rule;
    const Card* top; // null when empty
};

// True when the card could go next onto the goal, by the pile's own rule for its
// empty place or its top card.
bool wanted_by(const Card* card, const Goal& goal) {
    const PileRule& rule = *goal.rule;
    if (!goal.top)
        return suit_matches(card, rule.first_suit) && rank_matches(card, rule.first_rank);
    return suit_fits(card, goal.top, rule.next_suit) && rank_fits(card, goal.top, rule.next_rank);
}

// The rule by which cards are built on a pile from another of its class: the rule
// for moves between piles of its class where it has one, else its own.
const PileRule& building_rule(const PileRule& rule) {
    return rule.same_class ? *rule.same_class : rule;
}

// The rule a pile's runs of cards follow: the sequence rule of a moved group where
// the pile has one, else its building rule.
const PileRule& run_rule(const PileRule& rule) {
    if (rule.valid_group) return *rule.valid_group;
    const PileRule& building = building_rule(rule);
    return building.valid_group ? *building.valid_group : building;
}

bool built_on(const Card* c, const PileRule& rule) {
    return !is_placeholder(c->prev) && c->prev->face_up && suit_fits(c, c->prev, rule.next_suit) &&
           rank_fits(c, c->prev, rule.next_rank);
}

// True when the tableau piles build by rank: there a dealt card covers cards that
// the player must move off in order. Where any card goes on any other, it costs little.
bool tableau_builds(const std::vector<Pile*>& piles) {
    for (const Pile* pile : piles)
        if (pile_kind(pile) == PileKind::tableau && builds(building_rule(*pile->rule).next_rank))
            return true;
    return false;
}

} // namespace

// A rough measure of progress, for the order in which children are searched: cards
// on piles that count for victory, the cards above those that could go there next,
// cards built on each other by their pile's own rule, empty piles to work with;
// face-down cards and cards on piles that must end empty count against.
int evaluate(const std::vector<Pile*>& piles, const Weights& w) {
    static thread_local std::vector<Goal> goals;
    goals.clear();
    for (const Pile* pile : piles)
        // A goal that takes whole runs at once waits for a run, not for one card.
        if (counts_for_victory(*pile->rule) && pile->rule->move_group != MoveGroup::all)
            goals.push_back({pile->rule, pile_empty(pile) ? nullptr : last_card(pile->cards)});
    int value = 0;
    for (const Pile* pile : piles) {
        const PileRule& rule = *pile->rule;
        if (rule.kind == PileKind::stock) {
            if (rule.to == PileKind::tableau && tableau_builds(piles))
                value += w.kept * (count_cards(pile->cards) - 1);
            continue;
        }
        bool counts = counts_for_victory(rule);
        if (counts) {
            value += w.goal_card * (count_cards(pile->cards) - 1);
            continue;
        }
        if (pile_empty(pile)) value += w.empty_pile;
        // A pile that must end empty: every card on it is still to be played.
        if (rule.win_rank == RankRule::empty) value -= w.to_clear * (count_cards(pile->cards) - 1);
        const PileRule& runs = run_rule(rule);
        const PileRule& building = building_rule(rule);
        bool built = builds(runs.next_rank);
        // Runs are stricter than building where their suit or rank rule differs.
        bool stricter =
            &runs != &building && builds(building.next_rank) &&
            (runs.next_suit != building.next_suit || runs.next_rank != building.next_rank);
        int above = count_cards(pile->cards) - 1;
        for (const Card* c = pile->cards->next; c; c = c->next) {
            above--;
            if (!c->face_up)
                value -= w.face_down;
            else if (built && built_on(c, runs))
                value += stricter ? w.run : w.built;
            else if (stricter && built_on(c, building))
                value += w.placed;
            if (above > 0)
                for (const Goal& goal : goals)
                    if (wanted_by(c, goal)) {
                        value -= w.buried * above;
                        break;
                    }
        }
    }
    return value;
}

} // namespace qarn
