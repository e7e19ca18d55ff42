// Cursor navigation: the movements of the cursor keys, plain (one column or row at a
// time within the drawn area) or smart (from card to card and pile to pile, using the
// candidates of the last frame), and the smart cursor's step between frames that
// keeps it on a card. Everything works on the process-wide ViewState.
#pragma once

#include "config/theme_records.h"

namespace qarn {

struct Card;
struct LoopState;

// Called once per frame after the table is drawn; true when the cursor moved and the
// frame must be drawn again. May drop the loop's pending key when the cursor is lost.
bool smart_cursor_step(LoopState& loop);

// The cursor onto a card, as a vertical movement leaves it: its row is remembered.
void cursor_to_card(const Card* card);

void cursor_up();
void cursor_down();
void cursor_left();
void cursor_right();
void cursor_far_left();
void cursor_far_right();
// To the first card of the face-up run above, or the pile above.
void cursor_jump_up(const Theme& theme);
// To the pile's top card, past face-down cards, or to the pile below.
void cursor_jump_down(const Theme& theme);

} // namespace qarn
