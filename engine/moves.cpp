/*
 * Judges a move of a card with the cards on it, then carries it out by relinking the card lists.
 * The judging reads the destination's rules and runs from the source pile's kind through the size
 * and building of the group to the fit on the top card, so the first failed test decides the
 * message. Nothing is changed until every test has passed; then the history entry, the links and
 * the score are updated together. Refusal texts wait in engine_state, shared by all callers, until
 * they are taken.
 */
#include "engine/moves.h"

#include "engine/engine_state.h"
#include "engine/history.h"

namespace qarn {

// Keeps only the pointer, so the text must outlive the slot; a later refusal replaces one not yet
// taken.
bool refuse(const char* text) {
    engine_state.message = text;
    return false;
}

const char* take_message() {
    const char* text = engine_state.message;
    engine_state.message = nullptr;
    return text ? text : "";
}

bool suit_matches(const Card* card, SuitRule rule) {
    switch (rule) {
    case SuitRule::any: return true;
    case SuitRule::heart: return card->suit == HEART;
    case SuitRule::diamond: return card->suit == DIAMOND;
    case SuitRule::spade: return card->suit == SPADE;
    case SuitRule::club: return card->suit == CLUB;
    case SuitRule::red: return is_red(card);
    case SuitRule::black: return is_black(card);
    default: return false;
    }
}

bool rank_matches(const Card* card, RankRule rule) {
    if (is_card_rank(rule)) return card->rank == static_cast<uint8_t>(rule);
    switch (rule) {
    case RankRule::any: return true;
    case RankRule::empty: return is_placeholder(card);
    default: return false;
    }
}

bool suit_fits(const Card* card, const Card* below, SuitRule rule) {
    if (suit_matches(card, rule)) return true;
    switch (rule) {
    case SuitRule::same: return card->suit == below->suit;
    case SuitRule::same_color: return is_red(card) == is_red(below);
    case SuitRule::diff: return card->suit != below->suit;
    case SuitRule::diff_color: return is_red(card) != is_red(below);
    default: return false;
    }
}

// Ranks are compared as plain numbers with no wrap-around: under down, a 6 fits on a 7 because 6
// == 7 - 1.
bool rank_fits(const Card* card, const Card* below, RankRule rule) {
    if (rank_matches(card, rule)) return true;
    int a = card->rank;
    int b = below->rank;
    switch (rule) {
    case RankRule::same: return a == b;
    case RankRule::down: return a == b - 1;
    case RankRule::up: return a == b + 1;
    case RankRule::up_down: return a == b - 1 || a == b + 1;
    case RankRule::lower: return a < b;
    case RankRule::higher: return a > b;
    default: return false;
    }
}

bool sequence_ok(const Card* card, SuitRule suit, RankRule rank) {
    // Each card is compared with its prev, so a card without one ends the walk as a success.
    for (; card && card->prev; card = card->next)
        if (!suit_fits(card, card->prev, suit) || !rank_fits(card, card->prev, rank)) return false;
    return true;
}

int free_cell_count(const Pile* table) {
    int n = 0;
    for (const Pile* p = table; p; p = p->next) {
        const PileRule& rule = *p->rule;
        // A cell limited to some rank or suit is not counted, as it might not take the cards being
        // moved.
        if (rule.kind == PileKind::cell && rule.first_rank == RankRule::any &&
            rule.first_suit == SuitRule::any && pile_empty(p))
            n++;
    }
    return n;
}

namespace {

// The moved group within itself, from the card above the lowest one.
bool group_ok(const Card* card, const PileRule& rule) {
    // The lowest card is left out because its prev still lies in the source pile; its fit on the
    // destination is judged by refused_on_card.
    return sequence_ok(card->next, rule.next_suit, rule.next_rank);
}

// The score of a move onto a pile with rule `onto` off a pile with rule `off`.
int move_score(const PileRule& onto, const PileRule& off) {
    int change = 0;
    // Leaving a pile undoes what entering it scored. From a pile with win_rank empty onto one with
    // a card rank gives 10 + 10 = 20; between two piles of the same sort the changes cancel to 0.
    if (onto.win_rank != RankRule::none) change += onto.win_rank == RankRule::empty ? -10 : 10;
    if (off.win_rank != RankRule::none) change += off.win_rank == RankRule::empty ? 10 : -10;
    return change;
}

// Puts card and the cards above it onto `top`, the top card of a pile with rule
// `onto`, off a pile with rule `off`: records the move and changes the score.
void place_cards(Card* top, Card* card, const PileRule& onto, const PileRule& off) {
    HistoryEntry& entry = new_history_entry();
    entry.card = card;
    // Must be read before the relinking below overwrites card->prev, or undo could not find the
    // old place.
    entry.prev = card->prev;
    entry.face_up = card->face_up;
    cut_before(card);
    // top must be the last card of its list, since its old next link is simply overwritten.
    top->next = card;
    card->prev = top;
    engine_state.score += move_score(onto, off);
}

} // namespace

const PileRule& move_rule(const Pile* destination, const Pile* source) {
    const PileRule* rule = destination->rule;
    if (rule->pile_class == source->rule->pile_class && rule->same_class) return *rule->same_class;
    return *rule;
}

const PileRule& group_rule(const Pile* destination, const Pile* source) {
    const PileRule* rule = &move_rule(destination, source);
    const PileRule* valid =
        destination->rule->valid_group ? destination->rule->valid_group.get() : destination->rule;
    // A same-class rule without a valid_group does not judge the group itself: the choice made
    // from the destination's main rule stands.
    if (rule != destination->rule && rule->valid_group) valid = rule->valid_group.get();
    return *valid;
}

const char* refused_on_card(const PileRule& rule, const Card* top, const Card* card) {
    if (is_placeholder(top)) {
        if (!suit_matches(card, rule.first_suit) || !rank_matches(card, rule.first_rank))
            return MSG_INVALID_DESTINATION;
        return nullptr;
    }
    if (!top->face_up) return MSG_INVALID_DESTINATION;
    if (!suit_fits(card, top, rule.next_suit) || !rank_fits(card, top, rule.next_rank))
        return MSG_INVALID_SEQUENCE;
    return nullptr;
}

bool move_cards(Pile* destination, Card* card, Pile* source, Pile* table) {
    // Dropping cards on their own pile fails silently, leaving the message slot as it was.
    if (first_card(card) == destination->cards) return false;

    const PileRule* rule = &move_rule(destination, source);
    const PileRule* valid = &group_rule(destination, source);

    if (rule->from != PileKind::any && rule->from != pile_kind(source))
        return refuse(MSG_INVALID_DESTINATION);

    int n = count_cards(card);
    switch (rule->move_group) {
    case MoveGroup::one:
        if (n > 1) {
            int cells = free_cell_count(table);
            if (cells == 0) return refuse(MSG_NO_MULTIPLE);
            // All cards but the last need a cell to wait in: 4 cards need 3, so 2 free cells
            // refuse them.
            if (n - 1 > cells) return refuse(MSG_NO_FREE_CELLS);
            if (!group_ok(card, *rule)) return refuse(MSG_INVALID_SEQUENCE);
        }
        break;
    case MoveGroup::group:
        if (n > 1 && !group_ok(card, *valid)) return refuse(MSG_INVALID_SEQUENCE);
        break;
    case MoveGroup::all:
        if (!group_ok(card, *valid) || n != 13) return refuse(MSG_INVALID_SEQUENCE);
        break;
    case MoveGroup::any: break;
    }

    Card* top = last_card(destination->cards);
    if (const char* refusal = refused_on_card(*rule, top, card)) return refuse(refusal);

    // The source counts with its own rule, even where a same-class rule judged the destination.
    place_cards(top, card, *rule, *source->rule);
    return true;
}

void move_cards_accepted(Pile* destination, Card* card, Pile* source, Card* top) {
    place_cards(top ? top : last_card(destination->cards), card, move_rule(destination, source),
                *source->rule);
}

} // namespace qarn
