/*
 * Moves the cursor kept in view_state, either by single steps or between the neighbouring cards
 * and piles recorded there. The key functions only read those neighbours, so a frame must have
 * been drawn since the cursor or the table last changed. Vertical movements store their row in
 * remembered_row; sideways ones leave it alone, so that a long pile reached after a short one can
 * take the cursor back to that row. After each frame smart_cursor_step corrects the position, and
 * its true result makes the play loop draw again before it takes a key.
 */
#include "app/cursor.h"

#include "app/play.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "screen/draw.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {

namespace {

void go_to(const Card* card) {
    view_state.cursor_x = card->x;
    view_state.cursor_y = card->y;
}

// The first face-up card at or below the limit row, else the pile's last record.
void land_on_pile(const Pile* pile, int limit) {
    // Starts at the first record, so a pile with no further cards still gives a place. With
    // face-up cards on rows 3 to 6, limit 5 lands on row 5 and limit 9 on row 6.
    const Card* card = pile->cards;
    for (const Card* c = pile->cards->next; c; c = c->next) {
        card = c;
        if (c->face_up && c->y >= limit) break;
    }
    go_to(card);
}

// A smart sideways movement towards a pile or a card candidate; the pile wins when it
// is nearer (pile_first), the card on equal columns.
void smart_sideways(const Pile* pile, const Card* card, bool pile_first, int limit) {
    ViewState& v = view_state;
    if (pile && pile_first) {
        // Only the column changes here, so the cursor may come to rest on a row without a card.
        if (settings.keep_vertical_position)
            v.cursor_x = pile->rule->x;
        else
            land_on_pile(pile, limit);
    } else if (card) {
        v.cursor_x = card->x;
        if (!settings.keep_vertical_position) v.cursor_y = card->y;
    }
}

// The search begins behind the given card, which is itself never returned. Callers take the pile's
// last card on null.
const Card* first_face_up_after(const Card* card) {
    for (const Card* c = card->next; c; c = c->next)
        if (c->face_up) return c;
    return nullptr;
}

} // namespace

void cursor_to_card(const Card* card) {
    go_to(card);
    view_state.remembered_row = card->y;
}

bool smart_cursor_step(LoopState& loop) {
    ViewState& v = view_state;
    if (loop.smart_start) {
        // Cleared before the neighbours are looked at, so the jump to a first card is tried once,
        // not on every frame.
        loop.smart_start = false;
        if (settings.smart_cursor && !v.card_under_cursor) {
            if (v.card_down) {
                cursor_to_card(v.card_down);
                return true;
            }
            if (v.card_right) {
                cursor_to_card(v.card_right);
                return true;
            }
        }
    }
    if (!settings.smart_cursor) return false;
    Card* under = v.card_under_cursor;
    if (!settings.keep_vertical_position) {
        if (under && under->y < v.cursor_y) {
            v.cursor_y = under->y;
        } else if (under && under->next && v.cursor_y < v.remembered_row) {
            // Walks down to the first card at or below the remembered row, else to the last one.
            // With row 7 remembered and cards down to row 5 it stops on row 5; that card has no
            // next, so the following frame does not come here again and the redrawing ends.
            Card* c = under;
            while (c->next && c->y < v.remembered_row)
                c = c->next;
            go_to(c);
            return true;
        } else if (!under && v.card_up) {
            go_to(v.card_up);
        }
    }
    if (!under && !v.card_up && !v.card_down && !v.card_left && !v.card_right) {
        // Lost: start again from the top left corner. A table with nothing drawn at
        // all stays lost, so the frame is drawn again only when the cursor moved.
        bool moved = v.cursor_x != 0 || v.cursor_y != 0;
        // Lets the next step jump from the corner to a card below or to the right.
        loop.smart_start = true;
        v.cursor_x = v.cursor_y = 0;
        loop.pending_key = 0;
        return moved;
    }
    return false;
}

void cursor_up() {
    ViewState& v = view_state;
    if (!settings.smart_cursor) {
        if (v.cursor_y > 0) v.cursor_y--;
    } else if (v.card_up) {
        cursor_to_card(v.card_up);
    } else if (v.scroll < 0) {
        // A negative scroll means the table is shifted up. With no card left above, it comes back
        // one row per key until the scroll is 0.
        v.scroll++;
        term_clear();
    }
}

void cursor_down() {
    ViewState& v = view_state;
    if (!settings.smart_cursor) {
        if (v.cursor_y < v.max_y) v.cursor_y++;
    } else if (v.card_down) {
        cursor_to_card(v.card_down);
    }
}

void cursor_left() {
    ViewState& v = view_state;
    if (!settings.smart_cursor) {
        if (v.cursor_x > 0) v.cursor_x--;
        return;
    }
    // The larger column is the nearer one on this side: a pile at column 3 beats a card at column
    // 2, but not one at column 3.
    bool pile_first = v.pile_left && (!v.card_left || v.card_left->x < v.pile_left->rule->x);
    smart_sideways(v.pile_left, v.card_left, pile_first, v.remembered_row);
}

void cursor_right() {
    ViewState& v = view_state;
    if (!settings.smart_cursor) {
        if (v.cursor_x < v.max_x) v.cursor_x++;
        return;
    }
    bool pile_first = v.pile_right && (!v.card_right || v.card_right->x > v.pile_right->rule->x);
    smart_sideways(v.pile_right, v.card_right, pile_first, v.remembered_row);
}

void cursor_far_left() {
    ViewState& v = view_state;
    if (!settings.smart_cursor) {
        v.cursor_x = 0;
        return;
    }
    // Here the smaller column wins, as the aim is the far edge and not the nearest neighbour.
    bool pile_first =
        v.pile_leftmost && (!v.card_leftmost || v.card_leftmost->x > v.pile_leftmost->rule->x);
    // The limit is the row the cursor is on now, not the remembered one as for a single step.
    smart_sideways(v.pile_leftmost, v.card_leftmost, pile_first, v.cursor_y);
}

void cursor_far_right() {
    ViewState& v = view_state;
    if (!settings.smart_cursor) {
        v.cursor_x = v.max_x;
        return;
    }
    bool pile_first =
        v.pile_rightmost && (!v.card_rightmost || v.card_rightmost->x < v.pile_rightmost->rule->x);
    smart_sideways(v.pile_rightmost, v.card_rightmost, pile_first, v.cursor_y);
}

void cursor_jump_up(const Theme& theme) {
    ViewState& v = view_state;
    const Card* c = v.card_under_cursor;
    auto fallback = [&] {
        if (v.card_up)
            go_to(v.card_up);
        else if (!settings.smart_cursor)
            v.cursor_y = saturate(Position{v.cursor_y} - theme.height);
    };
    // Fails when the cursor is already on the first card of its face-up run; the jump then goes on
    // to the pile above.
    if (c && c->prev && c->prev->face_up && !is_placeholder(c->prev)) {
        const Card* p = c->prev;
        while (p->prev && p->prev->face_up && !is_placeholder(p->prev))
            p = p->prev;
        v.cursor_y = p->y;
    } else if (c) {
        if (v.pile_up)
            go_to(last_card(v.pile_up->cards));
        else
            fallback();
    } else if (v.pile_under_cursor) {
        v.cursor_y = last_card(v.pile_under_cursor->cards)->y;
    } else {
        fallback();
    }
    // A plain jump from row 2 with a card height of 5 gives -3, which becomes row 0. The row is
    // remembered after this, so no row above the table is kept.
    if (v.cursor_y < 0) v.cursor_y = 0;
    v.remembered_row = v.cursor_y;
}

void cursor_jump_down(const Theme& theme) {
    ViewState& v = view_state;
    Card* c = v.card_under_cursor;
    if (c && c->next) {
        const Card* t = nullptr;
        // From a face-down card the jump stops at the first face-up one; from a face-up card it
        // goes straight to the end of the pile.
        if (!c->face_up) t = first_face_up_after(c);
        if (!t) t = last_card(c);
        v.cursor_y = t->y;
    } else if (v.pile_down) {
        const Card* t = first_face_up_after(v.pile_down->cards);
        if (!t) t = last_card(v.pile_down->cards);
        v.cursor_y = t->y;
    } else if (v.card_down) {
        go_to(v.card_down);
    } else if (!settings.smart_cursor) {
        v.cursor_y = saturate(Position{v.cursor_y} + theme.height);
    }
    if (v.cursor_y > v.max_y) v.cursor_y = v.max_y;
    v.remembered_row = v.cursor_y;
}

} // namespace qarn
