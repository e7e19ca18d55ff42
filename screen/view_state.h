// The display and cursor state of the running game: terminal size, scroll, the
// cursor in layout units, the selection, and what the last frame found under and
// around the cursor. One record for the run; the cursor keeps its place across deals.
// The references are links into the current deal's table, never owned.
#pragma once

#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

struct ViewState {
    int rows = 0, cols = 0; // terminal size, read at the start of every frame
    int table_rows = 0;     // the rows from the top that the table is drawn in (table_rows_of)
    int scroll = 0;         // rows added to every screen row of the table
    int cursor_x = 0;       // layout column
    int cursor_y = 0;       // layout row
    int remembered_row = 0; // the row chosen by the last vertical movement or click
    Card* selected_card = nullptr;
    Pile* selected_pile = nullptr;
    int marks_x = 0, marks_y = 0; // where the alternative cursor marks were last drawn

    // Filled by every frame.
    Card* card_under_cursor = nullptr;
    Pile* pile_under_cursor = nullptr;
    int max_x = 0;
    int max_y = 0;
    Card* card_up = nullptr;
    Card* card_down = nullptr;
    Card* card_left = nullptr;
    Card* card_right = nullptr;
    Card* card_leftmost = nullptr;
    Card* card_rightmost = nullptr;
    Pile* pile_up = nullptr;
    Pile* pile_down = nullptr;
    Pile* pile_left = nullptr;
    Pile* pile_right = nullptr;
    Pile* pile_leftmost = nullptr;
    Pile* pile_rightmost = nullptr;
};

extern ViewState view_state;
void reset_view_state();
// Clears the fields that every frame fills before it draws the piles.
void reset_frame_fields();

} // namespace qarn
