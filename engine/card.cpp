#include "engine/card.h"

#include <vector>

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

// The shuffle is a random insertion: each card after the first goes to position
// rand() % (L + 1) of the result list of L cards so far. Rather than walking the
// list for every card (quadratic, hours for the largest decks), the final position of
// every card is found from the last card back: a card ends at the r-th position, from
// 0, among those that the cards inserted after it leave free. A tree of free counts
// (Fenwick) finds that position in logarithmic time; the order is exactly the same.
Card* shuffle_cards(Card* first) {
    if (!first) return nullptr;
    std::vector<Card*> cards;
    for (Card* c = first; c; c = c->next)
        cards.push_back(c);
    const size_t n = cards.size();
    std::vector<size_t> chosen(n, 0); // the card's r; 0 for the first card
    for (size_t i = 1; i < n; i++)
        chosen[i] = static_cast<size_t>(rand()) % (i + 1);

    // free_count[j] (1-based) counts the free positions of a range ending at j.
    std::vector<size_t> free_count(n + 1, 0);
    for (size_t j = 1; j <= n; j++) {
        free_count[j] += 1;
        size_t parent = j + (j & (~j + 1));
        if (parent <= n) free_count[parent] += free_count[j];
    }
    size_t top_bit = 1;
    while (top_bit * 2 <= n)
        top_bit *= 2;
    std::vector<Card*> order(n, nullptr);
    for (size_t i = n; i-- > 0;) {
        // The (chosen[i] + 1)-th free position, by descending the tree.
        size_t position = 0;
        size_t remaining = chosen[i] + 1;
        for (size_t step = top_bit; step > 0; step /= 2) {
            size_t next = position + step;
            if (next <= n && free_count[next] < remaining) {
                position = next;
                remaining -= free_count[next];
            }
        }
        order[position] = cards[i]; // position + 1 is the 1-based slot taken
        for (size_t j = position + 1; j <= n; j += j & (~j + 1))
            free_count[j] -= 1;
    }
    for (size_t j = 0; j < n; j++) {
        order[j]->prev = j > 0 ? order[j - 1] : nullptr;
        order[j]->next = j + 1 < n ? order[j + 1] : nullptr;
    }
    return order[0];
}

void srand(uint16_t seed) {
    engine_state.rand_state = seed;
}

int rand() {
    engine_state.rand_state = engine_state.rand_state * 1103515245u + 12345u;
    return static_cast<int>((engine_state.rand_state >> 16) & 0x7fff);
}

} // namespace qarn
