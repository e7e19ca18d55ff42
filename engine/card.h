// Cards and card lists: the Card record, the list operations every engine module
// uses, the unshuffled deck, the engine's own random generator and the shuffle.
// A list owns its records: free_cards releases a record and everything after it.
// Cards are never copied, only relinked between lists.
#pragma once

#include <cstdint>

namespace qarn {

// Suit code bits.
constexpr uint8_t SUIT_PLACEHOLDER = 1; // not a card
constexpr uint8_t SUIT_RED = 2;
constexpr uint8_t SUIT_BLACK = 4;
constexpr uint8_t SUIT_SECOND = 8;       // the second suit of its colour
constexpr uint8_t SUIT_NOT_TABLEAU = 16; // placeholder of a pile that is not a tableau

constexpr uint8_t HEART = 2, DIAMOND = 10, SPADE = 4, CLUB = 12;
constexpr uint8_t DECK_PLACEHOLDER = 1;
constexpr uint8_t TABLEAU_PLACEHOLDER = 9;
constexpr uint8_t PILE_PLACEHOLDER = 17;

struct Card {
    Card* prev = nullptr; // the card below; null for the first record of a list
    Card* next = nullptr; // the card above; null for the top
    int16_t x = 0;        // layout column where the screen last drew the card
    int16_t y = 0;        // layout row where the screen last drew the card
    uint8_t face_up = 1;
    uint8_t suit = 0;
    uint8_t rank = 0;
};

inline bool is_placeholder(const Card* c) {
    return c->suit & SUIT_PLACEHOLDER;
}
inline bool is_red(const Card* c) {
    return c->suit & SUIT_RED;
}
inline bool is_black(const Card* c) {
    return c->suit & SUIT_BLACK;
}

Card* new_card(uint8_t suit, uint8_t rank);
void free_cards(Card* card);
// The list walks are inline: the move rules and the solver call them all the time.
inline int count_cards(const Card* card) {
    int n = 0;
    for (; card; card = card->next)
        n++;
    return n;
}
inline Card* first_card(Card* card) {
    if (!card) return nullptr;
    while (card->prev)
        card = card->prev;
    return card;
}
inline Card* last_card(Card* card) {
    if (!card) return nullptr;
    while (card->next)
        card = card->next;
    return card;
}
Card* unlink_card(Card* card);
Card* cut_before(Card* card);
void append_cards(Card* target, Card* card);
// The deck placeholder followed by the unshuffled cards.
Card* build_deck(int decks, int deck_suits);
// The same cards in shuffled order; first must head a list of real cards.
Card* shuffle_cards(Card* first);

// The engine's generator: the same seed gives the same numbers on every machine.
void srand(uint16_t seed);
int rand();

} // namespace qarn
