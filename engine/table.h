// The game table: one Pile per PileRule of a game, dealt from a shuffled deck.
// The caller owns the table (free_game_table) and, separately, the deck list that
// keeps the cards no pile took. The rule records belong to the game definition.
#pragma once

#include <cstdint>

#include "config/game_records.h"
#include "engine/card.h"

namespace qarn {

struct Pile {
    Pile* next = nullptr;
    Card* cards = nullptr;          // the placeholder heading the pile's list
    const PileRule* rule = nullptr; // not owned
    int16_t redeals = 0;            // redeals made from this pile in this deal
};

inline PileKind pile_kind(const Pile* p) {
    return p->rule->kind;
}
inline bool pile_empty(const Pile* p) {
    return p->cards->next == nullptr;
}

// The seeded deal before the table is built: seeds the generator, builds the deck of
// the game and shuffles its cards behind the deck placeholder. The caller owns the
// deck (free_cards on the placeholder, after free_game_table).
Card* new_shuffled_deck(const GameRule& game, uint16_t seed);
// Builds the piles in the order of game.piles, each dealt from the bottom of the deck.
Pile* new_game_table(const GameRule& game, Card* deck);
// Releases every pile and its cards; the deck and the rule records are left alone.
void free_game_table(Pile* first);
// Moves the top `count` cards of `from` (all of them when count is negative) one at a
// time, top card first, onto the top of `to`, so that they land in reverse order;
// turns each face up when asked to. Returns the number of cards moved.
int move_pile_reversed(Pile* from, Pile* to, bool turn_face_up, int count = -1);

} // namespace qarn
