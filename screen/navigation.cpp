/*
 * Compares each offered card or pile with the cursor position and keeps one winner per direction
 * in view_state. Nothing here clears those winners, so one left from an earlier draw would still
 * compete with the new candidates.
 */
#include "screen/navigation.h"

#include "config/config_file.h"
#include "screen/view_state.h"

namespace qarn {

// The row that sideways candidates must cover: the cursor's own row with vertical
// stabilisation, else the row the player last chose.
static int reference_row() {
    const ViewState& v = view_state;
    return settings.keep_vertical_position ? v.cursor_y : v.remembered_row;
}

void note_card(Card* c, int bottom) {
    ViewState& v = view_state;
    // A face-down card counts only when no card follows it.
    if (!c->face_up && c->next) return;
    if (c->x == v.cursor_x) {
        if (c->y < v.cursor_y) {
            // With the cursor on row 10, a last card at row 8 with bottom 12 lies under the
            // cursor, not above it.
            bool reaches_cursor = !c->next && bottom >= v.cursor_y;
            if (!reaches_cursor && (!v.card_up || c->y > v.card_up->y)) v.card_up = c;
        } else if (c->y > v.cursor_y) {
            if (!v.card_down || c->y < v.card_down->y) v.card_down = c;
        }
    }
    int row = reference_row();
    if (c->y > row || row > bottom) return;
    if (c->x < v.cursor_x) {
        // Strict comparisons keep the card offered first when two share a column.
        if (!v.card_left || c->x > v.card_left->x) v.card_left = c;
        if (!v.card_leftmost || c->x < v.card_leftmost->x) v.card_leftmost = c;
    } else if (c->x > v.cursor_x) {
        if (!v.card_right || c->x < v.card_right->x) v.card_right = c;
        if (!v.card_rightmost || c->x > v.card_rightmost->x) v.card_rightmost = c;
    }
}

void note_pile(Pile* p, int row, bool fanned) {
    ViewState& v = view_state;
    int x = p->rule->x;
    int y = p->rule->y;
    if (!fanned) {
        if (x != v.cursor_x) return;
        // The drawn row decides the side, but the rule's y decides which pile is nearer.
        if (row < v.cursor_y) {
            if (!v.pile_up || v.pile_up->rule->y < y) v.pile_up = p;
        } else if (row > v.cursor_y) {
            if (!v.pile_down || v.pile_down->rule->y > y) v.pile_down = p;
        }
        return;
    }
    if (row > v.cursor_y) {
        if (x == v.cursor_x) v.pile_down = p;
        return;
    }
    // A fanned pile starting at or above the cursor row competes only sideways, never as pile_up.
    if (x < v.cursor_x) {
        if (!v.pile_left || v.pile_left->rule->x < x) v.pile_left = p;
        if (!v.pile_leftmost || v.pile_leftmost->rule->x > x) v.pile_leftmost = p;
    } else if (x > v.cursor_x) {
        if (!v.pile_right || v.pile_right->rule->x > x) v.pile_right = p;
        if (!v.pile_rightmost || v.pile_rightmost->rule->x < x) v.pile_rightmost = p;
    }
}

} // namespace qarn
