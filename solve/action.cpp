/*
 * Turns the solver's compact actions, which name piles and cards by number, into engine calls and
 * readable text. table_piles fixes the numbering that the other functions take, so one list must
 * serve for all actions of a table. apply_action checks an action and reports whether it took
 * effect, while replay_action repeats one already known to be legal and skips most checks, helped
 * by the destinations that single_deal_piles works out beforehand.
 */
#include "solve/action.h"

#include "engine/actions.h"
#include "engine/moves.h"

namespace qarn {

std::vector<Pile*> table_piles(Pile* table) {
    std::vector<Pile*> piles;
    for (Pile* p = table; p; p = p->next)
        piles.push_back(p);
    return piles;
}

// Index 0 is the card right after the head node, the bottom of the pile; an index past the top
// gives null.
Card* card_at_index(const Pile* pile, uint32_t index) {
    Card* c = pile->cards->next;
    for (uint32_t i = 0; c && i < index; i++)
        c = c->next;
    return c;
}

// For each stock, the index of the pile it deals to when exactly one pile has the kind its rule
// names. Other piles, and stocks with no or several destinations, get -1.
std::vector<int> single_deal_piles(const std::vector<Pile*>& piles) {
    std::vector<int> out(piles.size(), -1);
    for (size_t s = 0; s < piles.size(); s++) {
        if (pile_kind(piles[s]) != PileKind::stock) continue;
        int found = 0;
        for (size_t p = 0; p < piles.size(); p++)
            if (pile_kind(piles[p]) == piles[s]->rule->to) {
                found++;
                out[s] = static_cast<int>(p);
            }
        // With seven destination piles the entry holds the last of them by now, so it must be
        // withdrawn.
        if (found != 1) out[s] = -1;
    }
    return out;
}

// On true, a and b are the piles the action changes, equal for a turned card. On false b is not
// set, and the caller must reckon with more piles.
bool changes_two_piles(const Action& action, const std::vector<int>& dealt_to, uint32_t& a,
                       uint32_t& b) {
    a = action.source;
    switch (action.kind) {
    case ActionKind::move: b = action.dest; return true;
    case ActionKind::turn_up: b = a; return true;
    case ActionKind::deal:
        if (a >= dealt_to.size() || dealt_to[a] < 0) return false;
        b = static_cast<uint32_t>(dealt_to[a]);
        return true;
    case ActionKind::redeal: return false;
    }
    return false;
}

// A false result from the checks here comes before any engine call, so the table is then
// untouched.
bool apply_action(const Action& action, const std::vector<Pile*>& piles, Pile* table) {
    if (action.source >= piles.size()) return false;
    Pile* source = piles[action.source];
    switch (action.kind) {
    case ActionKind::move: {
        if (action.dest >= piles.size()) return false;
        Card* card = card_at_index(source, action.card);
        if (!card || !card->face_up || pile_kind(source) == PileKind::stock) return false;
        return move_cards(piles[action.dest], card, source, table);
    }
    case ActionKind::deal: {
        Card* top = last_card(source->cards);
        // last_card gives the head node for an empty pile, which must not be dealt as a card.
        if (pile_kind(source) != PileKind::stock || top == source->cards) return false;
        return turn_stock(top, source, table);
    }
    case ActionKind::redeal:
        if (pile_kind(source) != PileKind::stock || !pile_empty(source)) return false;
        return redeal_stock(source, table);
    case ActionKind::turn_up:
        if (pile_kind(source) == PileKind::stock) return false;
        return turn_up(last_card(source->cards));
    }
    return false;
}

// The action must have been accepted before from the same position: neither the indices nor the
// card are checked here, and no result is reported.
void replay_action(const Action& action, const std::vector<Pile*>& piles, Pile* table,
                   const std::vector<int>& dealt_to) {
    Pile* source = piles[action.source];
    switch (action.kind) {
    case ActionKind::move:
        move_cards_accepted(piles[action.dest], card_at_index(source, action.card), source);
        return;
    case ActionKind::deal: {
        // With a single known destination the engine is handed that pile; otherwise it gets null.
        int only = action.source < dealt_to.size() ? dealt_to[action.source] : -1;
        turn_stock_accepted(last_card(source->cards), source, table,
                            only >= 0 ? piles[only] : nullptr);
        return;
    }
    case ActionKind::redeal:
    case ActionKind::turn_up: apply_action(action, piles, table); return;
    }
}

// Rank 12 of hearts is "Qh", or "Q♥" with utf8; rank 0, ranks above 13 and unknown suits show as
// "?".
std::string card_name(const Card* card, bool utf8) {
    static constexpr const char* ranks[] = {"?", "A", "2", "3",  "4", "5", "6",
                                            "7", "8", "9", "10", "J", "Q", "K"};
    std::string name = card->rank <= 13 ? ranks[card->rank] : "?";
    switch (card->suit) {
    case HEART: name += utf8 ? "\u2665" : "h"; break;
    case DIAMOND: name += utf8 ? "\u2666" : "d"; break;
    case SPADE: name += utf8 ? "\u2660" : "s"; break;
    case CLUB: name += utf8 ? "\u2663" : "c"; break;
    default: name += "?"; break;
    }
    return name;
}

namespace {

const char* kind_word(PileKind kind) {
    switch (kind) {
    case PileKind::tableau: return "tableau";
    case PileKind::stock: return "stock";
    case PileKind::foundation: return "foundation";
    case PileKind::cell: return "cell";
    case PileKind::waste: return "waste";
    default: return "pile";
    }
}

// "tableau 3" when the game has several piles of that kind, else "the stock".
std::string pile_name(const std::vector<Pile*>& piles, uint32_t index) {
    PileKind kind = pile_kind(piles[index]);
    int ordinal = 0, count = 0;
    for (size_t i = 0; i < piles.size(); i++) {
        if (pile_kind(piles[i]) != kind) continue;
        count++;
        // Counts from 1 in table order within the kind: in stock, waste, foundation, foundation,
        // index 3 becomes "foundation 2".
        if (i <= index) ordinal++;
    }
    if (count == 1) return std::string("the ") + kind_word(kind);
    return std::string(kind_word(kind)) + " " + std::to_string(ordinal);
}

} // namespace

// Call it before the action is applied, because the card is looked up in the source pile as it
// stands. A move of two cards reads like "Qh from tableau 3 to tableau 5 (2 cards)".
std::string describe_action(const Action& action, const std::vector<Pile*>& piles, bool utf8) {
    if (action.source >= piles.size()) return "no such pile";
    const Pile* source = piles[action.source];
    switch (action.kind) {
    case ActionKind::move: {
        const Card* card = card_at_index(source, action.card);
        if (!card || action.dest >= piles.size()) return "no such move";
        std::string text = card_name(card, utf8) + " from " + pile_name(piles, action.source) +
                           " to " + pile_name(piles, action.dest);
        int n = count_cards(card);
        if (n > 1) text += " (" + std::to_string(n) + " cards)";
        return text;
    }
    case ActionKind::deal: return "deal from " + pile_name(piles, action.source);
    case ActionKind::redeal: return "redeal " + pile_name(piles, action.source);
    case ActionKind::turn_up:
        // This names the card even while it still lies face down.
        return "turn up " + card_name(last_card(source->cards), utf8) + " on " +
               pile_name(piles, action.source);
    }
    return "";
}

} // namespace qarn
