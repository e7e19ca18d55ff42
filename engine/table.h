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
    Card* cards = nullptr;           // the placeholder heading the pile's list
    const PileRule* rule = nullptr;  // not owned
    int16_t redeals = 0;             // redeals made from this pile in this deal
};

inline PileKind pile_kind(const Pile* p) { return p->rule->kind; }
inline bool pile_empty(const Pile* p) { return p->cards->next == nullptr; }

Pile* new_game_table(const GameRule& game, Card* deck);
void free_game_table(Pile* first);

} // namespace qarn
