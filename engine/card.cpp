#include "engine/card.h"

#include "engine/engine_state.h"

namespace qarn {

Card* new_card(uint8_t suit, uint8_t rank) {
    Card* card = new Card;
    card->suit = suit;
    card->rank = rank;
    return card;
}

void free_cards(Card* card) {
    if (card && card->prev) card->prev->next = nullptr;
    while (card) {
        Card* next = card->next;
        delete card;
        card = next;
    }
}

int count_cards(const Card* card) {
    int n = 0;
    for (; card; card = card->next)
        n++;
    return n;
}

Card* first_card(Card* card) {
    if (!card) return nullptr;
    while (card->prev)
        card = card->prev;
    return card;
}

Card* last_card(Card* card) {
    if (!card) return nullptr;
    while (card->next)
        card = card->next;
    return card;
}

Card* unlink_card(Card* card) {
    if (card->prev) card->prev->next = card->next;
    if (card->next) card->next->prev = card->prev;
    card->prev = nullptr;
    card->next = nullptr;
    return card;
}

Card* cut_before(Card* card) {
    if (card->prev) card->prev->next = nullptr;
    card->prev = nullptr;
    return card;
}

void append_cards(Card* target, Card* card) {
    Card* top = last_card(target);
    cut_before(card);
    top->next = card;
    card->prev = top;
}

Card* build_deck(int decks, int deck_suits) {
    // Suit mask bits in deck order: hearts, diamonds, spades, clubs.
    static constexpr uint8_t suit_codes[4] = {HEART, DIAMOND, SPADE, CLUB};
    Card* deck = new_card(DECK_PLACEHOLDER, 0);
    Card* top = deck;
    for (int d = 0; d < decks; d++) {
        for (int s = 0; s < 4; s++) {
            if (!(deck_suits & (1 << s))) continue;
            for (uint8_t rank = 1; rank <= 13; rank++) {
                Card* card = new_card(suit_codes[s], rank);
                top->next = card;
                card->prev = top;
                top = card;
            }
        }
    }
    return deck;
}

Card* shuffle_cards(Card* first) {
    if (!first) return nullptr;
    Card* rest = first->next;
    first->prev = nullptr;
    first->next = nullptr;
    int length = 1;
    while (rest) {
        Card* card = rest;
        rest = rest->next;
        int r = rand() % (length + 1);
        if (r == 0) {
            card->prev = nullptr;
            card->next = first;
            first->prev = card;
            first = card;
        } else {
            Card* after = first; // the r-th record, counting from 1
            for (int i = 1; i < r; i++)
                after = after->next;
            card->prev = after;
            card->next = after->next;
            if (after->next) after->next->prev = card;
            after->next = card;
        }
        length++;
    }
    return first;
}

void srand(uint16_t seed) {
    engine_state.rand_state = seed;
}

int rand() {
    engine_state.rand_state = engine_state.rand_state * 1103515245u + 12345u;
    return static_cast<int>((engine_state.rand_state >> 16) & 0x7fff);
}

} // namespace qarn
