/*
 * Holds the one view state record and two ways to reset it: entirely, or only what a frame finds,
 * so that scroll, cursor and selection survive a redraw.
 */
#include "screen/view_state.h"

namespace qarn {

ViewState view_state;

void reset_view_state() {
    view_state = ViewState{};
}

void reset_frame_fields() {
    ViewState& v = view_state;
    v.card_under_cursor = nullptr;
    v.pile_under_cursor = nullptr;
    v.max_x = v.max_y = 0;
    v.card_up = v.card_down = v.card_left = v.card_right = nullptr;
    v.card_leftmost = v.card_rightmost = nullptr;
    v.pile_up = v.pile_down = v.pile_left = v.pile_right = nullptr;
    v.pile_leftmost = v.pile_rightmost = nullptr;
}

} // namespace qarn
