// Move rules: the suit and rank rules of the game definitions at play, free cells,
// and move_cards, which judges and performs every move of a card and the cards on
// it. A refused move changes nothing and leaves one of the fixed texts below in the
// message slot, which take_message empties.
#pragma once

#include "config/game_records.h"
#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

constexpr const char* MSG_INVALID_DESTINATION = "Invalid destination";
constexpr const char* MSG_NO_MULTIPLE = "Not allowed to move multiple cards";
constexpr const char* MSG_NO_FREE_CELLS = "Not enough free cells";
constexpr const char* MSG_INVALID_SEQUENCE = "Invalid sequence";

// Leaves text (a literal) in the message slot and returns false.
bool refuse(const char* text);
// The text of the last refusal, or "" when there is none; empties the slot.
const char* take_message();

// The card against a fixed suit or rank rule; relative rules never match.
bool suit_matches(const Card* card, SuitRule rule);
bool rank_matches(const Card* card, RankRule rule);
// The card put on the card below, under a fixed or relative rule.
bool suit_fits(const Card* card, const Card* below, SuitRule rule);
bool rank_fits(const Card* card, const Card* below, RankRule rule);
// Every card from card to the top of its list fits on the one below it; true for null.
bool sequence_ok(const Card* card, SuitRule suit, RankRule rank);
// Empty cells that accept any card.
int free_cell_count(const Pile* table);

// The rule that judges a move from source onto destination: the destination's rule
// for moves from a pile of its own class where it has one, else its own rule.
const PileRule& move_rule(const Pile* destination, const Pile* source);
// The rule whose building a group of cards moved from source onto destination must
// follow within itself: the destination's sequence rule for moved groups where it has
// one (that of its rule for its own class first), else its own rule.
const PileRule& group_rule(const Pile* destination, const Pile* source);
// Why the card may not lie on the destination's top card `top` (its placeholder when
// it is empty) by the rule; null when it may. The other conditions of a move are not
// judged.
const char* refused_on_card(const PileRule& rule, const Card* top, const Card* card);

// Moves card and every card above it from source onto destination when the
// destination's rules allow it; records the move and changes the score.
bool move_cards(Pile* destination, Card* card, Pile* source, Pile* table);
// Does what move_cards does once it accepts the move, without judging it again: for
// a move that move_cards accepted from this very position before, as a search does
// when it plays its way back to a position it has met. With `top`, the destination's
// top card (its placeholder when it is empty), which is then not looked for.
void move_cards_accepted(Pile* destination, Card* card, Pile* source, Card* top = nullptr);

} // namespace qarn
