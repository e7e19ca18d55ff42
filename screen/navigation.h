// Navigation candidates: while the table is drawn, every drawn card and every pile
// that does not take the cursor is offered here, and the nearest ones in each
// direction are kept in the ViewState for the cursor movements.
#pragma once

#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

// A card or placeholder just drawn at its layout position, covering rows up to bottom.
void note_card(Card* card, int bottom);
// A pile that did not take the cursor; row is the layout row of its first record.
void note_pile(Pile* pile, int row, bool fanned);

} // namespace qarn
