// Game actions built on move_cards: dealing from the stock, putting the waste back
// into the stock, turning up a card, the foundation and cell shortcuts, one automatic
// move at a time, and the victory test. Like move_cards, a refused action leaves its
// message in the slot (take_message); every change is recorded for undo.
#pragma once

#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

constexpr const char* MSG_NO_MORE_REDEALS = "No more redeals";

// Deals the stock's top card onto each pile of the stock's `to` kind, pass after pass,
// until `turn` cards are dealt or the stock is empty; one undo step. A refused move
// rolls the whole turn back. True when at least one card was dealt.
bool turn_stock(Card* top, Pile* stock, Pile* table);
// Does what turn_stock does for a turn it accepted from this very position before,
// without judging its moves again (move_cards_accepted). With `only`, the table's
// one pile of the kind the stock deals to, which is then not looked for; with `onto`
// as well, the top card of that pile (its placeholder when it is empty).
void turn_stock_accepted(Card* top, Pile* stock, Pile* table, Pile* only = nullptr,
                         Card* onto = nullptr);
// Puts the first waste pile back into the stock, within the stock's `redeal` limit.
bool redeal_stock(Pile* stock, Pile* table);
// Turns a face-down top card face up (+5); false, with no message, otherwise.
bool turn_up(Card* card);
// Moves card and the cards above it to the first foundation (or cell) that takes them.
bool move_to_foundation(Card* card, Pile* source, Pile* table);
bool move_to_cell(Card* card, Pile* source, Pile* table);
// One automatic action: turn up a top card or move cards to a foundation.
bool auto_step(Pile* table);
// Every pile with a `win_rank` has a top record (or empty place) that meets it.
bool is_won(const Pile* table);

} // namespace qarn
