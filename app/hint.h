// The hint of the play loop (key n): a search by the solver from the table as it
// stands, for at most HINT_SECONDS, ended at once by a key (which the play loop then
// reads as usual). It names the first action of a win on the message line and
// prepares it: a move's card selected and the cursor on its destination, for Enter;
// else the cursor on the stock or on the card to turn up, for the space bar. Where no
// win is left it says so, with the steps of undo back to a position that can be won.
// The table, the score, the clock and the undo history stay as they are.
#pragma once

#include "engine/table.h"
#include "screen/frame.h"

namespace qarn {

constexpr double HINT_SECONDS = 2;

// Shows "Thinking..." in place of `status` on the status row meanwhile.
void give_hint(Pile* table, DealStatus status);

} // namespace qarn
