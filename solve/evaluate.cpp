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

// True when the card lies on a face-up card that the rule builds it on; `takes` is
// the rule's table.
bool built_on(const Card* c, const PileRule& rule, const Takes& takes) {
    const Card* below = c->prev;
    if (is_placeholder(below) || !below->face_up) return false;
    int b = deck_index(below), i = deck_index(c);
    if (b >= 0 && i >= 0) return takes[b] >> i & 1;
    return suit_fits(c, below, rule.next_suit) && rank_fits(c, below, rule.next_rank);
}

// True when the tableau piles build by rank: there a dealt card covers cards that
// the player must move off in order. Where any card goes on any other, it costs little.
bool tableau_builds(const std::vector<Pile*>& piles) {
    for (const Pile* pile : piles)
        if (pile_kind(pile) == PileKind::tableau && builds(building_rule(*pile->rule).next_rank))
            return true;
    return false;
}

// What the measure of every pile looks at besides its own cards: the cards that the
// piles counting for victory take next.
struct Wanted {
    std::vector<Goal> goals;
    uint64_t cards = 0; // where every goal's table knows its top card
    bool known = true;
};

void find_wanted(const std::vector<Pile*>& piles, const Measure& measure, Wanted& out) {
    out.goals.clear();
    out.cards = 0;
    out.known = true;
    for (size_t i = 0; i < piles.size(); i++) {
        const Pile* pile = piles[i];
        if (!measure.wants[i]) continue;
        const Card* top = pile_empty(pile) ? nullptr : last_card(pile->cards);
        out.goals.push_back({pile->rule, top});
        int t = top ? deck_index(top) : 52;
        if (t < 0 || (top && !top->face_up))
            out.known = false;
        else
            out.cards |= (*measure.wants[i])[t];
    }
}

bool wanted_next(const Card* c, const Wanted& wanted) {
    int i = deck_index(c);
    if (wanted.known && i >= 0) return (wanted.cards >> i & 1) != 0;
    for (const Goal& goal : wanted.goals)
        if (wanted_by(c, goal)) return true;
    return false;
}

// One pile's share of the measure, and the part of it that the cards wanted next
// make (`buried`), with the cards of the pile as bits of a deck (all bits where some
// card is none of a deck).
struct Share {
    int value = 0;
    int buried = 0;
    uint64_t cards = 0;
};

// Each card wanted next is buried under the cards above it, n - 1 - i of them for
// the card at place i of n.
int buried_share(const Pile* pile, const Weights& w, const Wanted& wanted) {
    int n = 0, wanted_cards = 0, wanted_places = 0;
    for (const Card* c = pile->cards->next; c; c = c->next, n++)
        if (c->next && wanted_next(c, wanted)) {
            wanted_cards++;
            wanted_places += n;
        }
    return -w.buried * (wanted_cards * (n - 1) - wanted_places);
}

Share pile_share(const std::vector<Pile*>& piles, size_t p, const Weights& w,
                 const Measure& measure, const Wanted& wanted) {
    using Count = Measure::Count;
    const Pile* pile = piles[p];
    Count count = measure.count[p];
    Share share;
    if (count == Count::none) return share;
    if (count != Count::cards) {
        int n = count_cards(pile->cards) - 1;
        share.value = (count == Count::goal ? w.goal_card : w.kept) * n;
        return share;
    }
    if (pile_empty(pile)) {
        share.value = w.empty_pile;
        return share;
    }
    int value = 0;
    const PileRule& runs = run_rule(*pile->rule);
    const PileRule& building = building_rule(*pile->rule);
    bool built = measure.built[p], stricter = measure.stricter[p];
    // Where the weights give built cards nothing, they are not looked for.
    bool look = stricter ? w.run || w.placed : built && w.built;
    // One walk up the pile: each card wanted next is buried under the cards above
    // it, n - 1 - i of them for the card at place i, counted once n is known.
    int n = 0, wanted_cards = 0, wanted_places = 0;
    // The place in a deck of the card below, where it is face up (else -1).
    int below = -1;
    // Per suit, the earliest place at home of a card below (13: none yet).
    int8_t lowest[4] = {13, 13, 13, 13};
    bool blocks = w.blocked && !measure.home_place.empty();
    // Cards buried under others count only where some card is wanted next, and the
    // pile's cards as bits only where some goal wants cards at all.
    bool bury = w.buried && !(wanted.known && !wanted.cards);
    bool cards = !wanted.goals.empty();
    // Where neither buried, built nor blocked cards count, only the pile's cards
    // count: how many, and which of them lie face down.
    if (!look && !blocks && !bury) {
        for (const Card* c = pile->cards->next; c; c = c->next, n++) {
            if (cards) share.cards |= deck_bits(c);
            value -= c->face_up ? 0 : w.face_down;
        }
        if (measure.must_clear[p]) value -= w.to_clear * n;
        share.value = value;
        return share;
    }
    const int8_t* home_place = measure.home_place.data();
    const Takes& run_table = *measure.runs[p];
    const Takes& building_table = *measure.building[p];
    for (const Card* c = pile->cards->next; c; c = c->next, n++) {
        int i = deck_index(c);
        // The card as a bit of a deck (deck_bits).
        uint64_t bit = i >= 0 ? uint64_t{1} << i : ~uint64_t{0};
        if (cards) share.cards |= bit;
        bool up = c->face_up;
        if (!up) {
            value -= w.face_down;
        } else if (look) {
            // Both cards of a deck: what built_on finds, read from the tables at once.
            bool known = i >= 0 && below >= 0;
            if (built && (known ? run_table[below] >> i & 1 : built_on(c, runs, run_table)))
                value += stricter ? w.run : w.built;
            else if (stricter && (known ? building_table[below] >> i & 1
                                        : built_on(c, building, building_table)))
                value += w.placed;
        }
        if (bury && c->next &&
            (wanted.known && i >= 0 ? (wanted.cards & bit) != 0 : wanted_next(c, wanted))) {
            wanted_cards++;
            wanted_places += n;
        }
        if (blocks && i >= 0) {
            int8_t place = home_place[i];
            int8_t& low = lowest[i / 13];
            if (low < place)
                value -= w.blocked;
            else
                low = place;
        }
        below = up ? i : -1;
    }
    share.buried = -w.buried * (wanted_cards * (n - 1) - wanted_places);
    // A pile that must end empty: every card on it is still to be played.
    if (measure.must_clear[p]) value -= w.to_clear * n;
    share.value = value + share.buried;
    return share;
}

} // namespace

// A rough measure of progress, for the order in which children are searched: cards
// on piles that count for victory, the cards above those that could go there next,
// cards built on each other by their pile's own rule, empty piles to work with;
// face-down cards and cards on piles that must end empty count against.
int evaluate(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure) {
    static thread_local Wanted wanted;
    find_wanted(piles, measure, wanted);
    int value = 0;
    for (size_t p = 0; p < piles.size(); p++)
        value += pile_share(piles, p, w, measure, wanted).value;
    return value;
}

struct PileValues::Context {
    Wanted wanted, after; // the position's, and a child's
    std::vector<Share> shares;
    std::vector<char> found; // per pile, whether its share is found
    // Per pile whose share is not found, its cards as bits of a deck, once read
    // (held_found).
    std::vector<uint64_t> held;
    std::vector<char> held_found;
};

namespace {

// The cards of a pile as bits of a deck, every bit where some card is none of a deck:
// what its share holds in `cards` where some goal wants cards.
uint64_t pile_cards(const Pile* pile) {
    uint64_t cards = 0;
    for (const Card* c = pile->cards->next; c; c = c->next)
        cards |= deck_bits(c);
    return cards;
}

} // namespace

PileValues::PileValues() : context(std::make_unique<Context>()) {}
PileValues::~PileValues() = default;

void start_values(const std::vector<Pile*>& piles, const Measure& measure, int total,
                  PileValues& out) {
    PileValues::Context& context = *out.context;
    find_wanted(piles, measure, context.wanted);
    context.shares.resize(piles.size());
    context.found.assign(piles.size(), 0);
    context.held.resize(piles.size());
    context.held_found.assign(piles.size(), 0);
    out.total = total;
}

void value_piles(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure,
                 PileValues& out) {
    start_values(piles, measure, 0, out);
    PileValues::Context& context = *out.context;
    for (size_t p = 0; p < piles.size(); p++) {
        context.shares[p] = pile_share(piles, p, w, measure, context.wanted);
        context.found[p] = 1;
        out.total += context.shares[p].value;
    }
}

void value_pile(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure,
                PileValues& values, uint32_t p) {
    PileValues::Context& context = *values.context;
    if (context.found[p]) return;
    context.shares[p] = pile_share(piles, p, w, measure, context.wanted);
    context.found[p] = 1;
}

int evaluate_after(const std::vector<Pile*>& piles, const Weights& w, const Measure& measure,
                   PileValues& before, uint32_t a, uint32_t b) {
    const PileValues::Context& context = *before.context;
    const std::vector<Share>& shares = context.shares;
    if (!context.found[a] || !context.found[b]) return evaluate(piles, w, measure);
    auto changed = [&](uint32_t p, const Wanted& wanted) {
        return pile_share(piles, p, w, measure, wanted).value - shares[p].value;
    };
    if (!measure.wants[a] && !measure.wants[b]) {
        int value = before.total + changed(a, context.wanted);
        return b != a ? value + changed(b, context.wanted) : value;
    }
    // A goal's top changed, and with it the cards wanted next: of the other piles,
    // only those holding a card that is wanted now and was not, or the other way
    // round, change their share.
    Wanted& after = before.context->after;
    find_wanted(piles, measure, after);
    if (!context.wanted.known || !after.known) return evaluate(piles, w, measure);
    int value = before.total + changed(a, after) + (b != a ? changed(b, after) : 0);
    uint64_t flipped = w.buried ? context.wanted.cards ^ after.cards : 0;
    // A pile the action left alone has the share it had before the action. Of those
    // that count card by card, only one holding a flipped card changes its share: its
    // cards are read as bits first, and its share found only then.
    PileValues::Context& found = *before.context;
    for (uint32_t p = 0; flipped && p < piles.size(); p++) {
        if (p == a || p == b || measure.count[p] != Measure::Count::cards) continue;
        if (!found.found[p] && !found.held_found[p]) {
            found.held[p] = pile_cards(piles[p]);
            found.held_found[p] = 1;
        }
        if (!((found.found[p] ? shares[p].cards : found.held[p]) & flipped)) continue;
        value_pile(piles, w, measure, before, p);
        value += buried_share(piles[p], w, after) - shares[p].buried;
    }
    return value;
}

Measure make_measure(const std::vector<Pile*>& piles) {
    Measure m;
    auto table = [&m](const PileRule& rule) { return &rule_table(m.tables, rule); };
    bool kept = tableau_builds(piles);
    // Where every card but the stock's lies face up, a stock dealt to a waste a limited
    // number of times is the only store of moves left: each card dealt from it covers
    // the waste for good, so there too a position that has dealt less is worth more.
    // Where cards lie face down, turning them up counts for more (Number Ten seeds 1-30:
    // 19 decided against 24).
    bool face_up = true;
    for (const Pile* pile : piles)
        for (const Card* c = pile->cards->next; c && pile_kind(pile) != PileKind::stock; c = c->next)
            face_up = face_up && c->face_up;
    for (const Pile* pile : piles) {
        const PileRule& rule = *pile->rule;
        // A goal that takes whole runs at once waits for a run, not for one card.
        bool goal = counts_for_victory(rule) && rule.move_group != MoveGroup::all;
        m.wants.push_back(goal ? table(rule) : nullptr);
        m.runs.push_back(table(run_rule(rule)));
        m.building.push_back(table(building_rule(rule)));
        using Count = Measure::Count;
        if (rule.kind == PileKind::stock)
            m.count.push_back(kept && (rule.to == PileKind::tableau ||
                                       (rule.to == PileKind::waste && rule.redeal >= 0 && face_up))
                                  ? Count::kept
                                  : Count::none);
        else
            m.count.push_back(counts_for_victory(rule) ? Count::goal : Count::cards);
        const PileRule& runs = run_rule(rule);
        const PileRule& building = building_rule(rule);
        m.built.push_back(builds(runs.next_rank));
        // Runs are stricter than building where their suit or rank rule differs.
        m.stricter.push_back(
            &runs != &building && builds(building.next_rank) &&
            (runs.next_suit != building.next_suit || runs.next_rank != building.next_rank));
        m.must_clear.push_back(rule.win_rank == RankRule::empty);
    }
    // A fixed order at home: one suit, from a given rank up or down.
    bool ordered = false, fixed = true;
    int first = 0;
    RankRule way = RankRule::none;
    for (const Pile* pile : piles) {
        const PileRule& rule = *pile->rule;
        if (rule.kind != PileKind::foundation) continue;
        ordered = true;
        auto r = static_cast<int>(rule.first_rank);
        bool one = rule.next_suit == SuitRule::same && r >= 1 && r <= 13 &&
                   (rule.next_rank == RankRule::up || rule.next_rank == RankRule::down);
        if (!one || (way != RankRule::none && (way != rule.next_rank || first != r))) fixed = false;
        way = rule.next_rank;
        first = r;
    }
    if (ordered && fixed) {
        m.home_place.resize(52);
        for (int i = 0; i < 52; i++) {
            int rank = i % 13 + 1;
            int place = way == RankRule::up ? rank - first : first - rank;
            m.home_place[i] = static_cast<int8_t>(place < 0 ? place + 13 : place);
        }
    }
    return m;
}

int evaluate(const std::vector<Pile*>& piles, const Weights& w) {
    return evaluate(piles, w, make_measure(piles));
}

} // namespace qarn
