/*
 * Turns a seed and a game's rules into dealt piles, and later takes them apart or turns one over
 * onto another. Each pile's list starts with a placeholder card, so an empty pile still has a node
 * that cards can be linked behind. new_shuffled_deck comes first: new_game_table takes its cards
 * from that deck in rule order, so the order of the piles decides which cards each one gets.
 */
#include "engine/table.h"

namespace qarn {

namespace {

Card* new_placeholder(const PileRule& rule) {
    uint8_t suit = rule.kind == PileKind::tableau ? TABLEAU_PLACEHOLDER : PILE_PLACEHOLDER;
    uint8_t rank = is_card_rank(rule.first_rank) ? static_cast<uint8_t>(rule.first_rank) : 0;
    return new_card(suit, rank);
}

// Moves up to `count` cards from the bottom of the deck onto the pile; returns the
// number dealt.
int deal_cards(Card* pile, Card* deck, int count) {
    Card* top = last_card(pile);
    int dealt = 0;
    while (dealt < count && deck->next) {
        Card* card = unlink_card(deck->next);
        card->face_up = 1;
        top->next = card;
        card->prev = top;
        top = card;
        dealt++;
    }
    return dealt;
}

// Turns the bottom `down` cards of the pile face down.
void hide_cards(Card* pile, int down) {
    int i = 0;
    for (Card* c = pile->next; c && i < down; c = c->next, i++)
        c->face_up = 0;
}

} // namespace

Card* new_shuffled_deck(const GameRule& game, uint16_t seed) {
    srand(seed);
    Card* deck = build_deck(game.decks, game.deck_suits);
    if (deck->next) append_cards(deck, shuffle_cards(cut_before(deck->next)));
    return deck;
}

Pile* new_game_table(const GameRule& game, Card* deck) {
    Pile* first = nullptr;
    Pile* last = nullptr;
    for (const auto& rule : game.piles) {
        Pile* pile = new Pile;
        pile->rule = rule.get();
        pile->cards = new_placeholder(*rule);
        if (rule->deal > 0) {
            int dealt = deal_cards(pile->cards, deck, rule->deal);
            // A negative hide counts from the cards really dealt, so the top ones stay face up
            // even when the deck runs short: 5 dealt with hide -1 turns 4 down.
            if (rule->hide > 0)
                hide_cards(pile->cards, rule->hide);
            else if (rule->hide < 0)
                hide_cards(pile->cards, dealt + rule->hide);
        }
        if (last)
            last->next = pile;
        else
            first = pile;
        last = pile;
    }
    return first;
}

void free_game_table(Pile* first) {
    while (first) {
        Pile* next = first->next;
        free_cards(first->cards);
        delete first;
        first = next;
    }
}

int move_pile_reversed(Pile* from, Pile* to, bool turn_face_up, int count) {
    Card* target = last_card(to->cards);
    Card* card = last_card(from->cards);
    int moved = 0;
    for (; card != from->cards && moved != count; ++moved) {
        // Read before unlinking, which takes the card out of the list. A count of -1 never equals
        // moved, so the loop then runs to the placeholder.
        Card* below = card->prev;
        unlink_card(card);
        if (turn_face_up) card->face_up = 1;
        target->next = card;
        card->prev = target;
        target = card;
        card = below;
    }
    return moved;
}

} // namespace qarn
