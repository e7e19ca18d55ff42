/*
 * Draws piles and cards in the theme's look and records, while drawing, what the cursor is on.
 * draw_pile works in layout coordinates (rows before margin and scrolling, columns counted in card
 * slots); draw_card_at notes extents and cursor hits in those and only then converts to screen
 * cells for draw_card. Below that, faces, texts and labels check rows themselves, since a card may
 * be partly off the screen. view_state carries the cursor, scroll and selection in, and the card
 * and pile under the cursor out.
 */
#include "screen/draw.h"

#include <algorithm>
#include <climits>

#include "screen/colors.h"
#include "screen/glyphs.h"
#include "screen/navigation.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {

namespace {

// Lets functions that return a string reference give an empty result that outlives the call.
const std::string no_label;

bool on_screen_row(Position row) {
    return row >= 0 && row < view_state.table_rows;
}

void put_face_string(Position row, const std::optional<std::string>& text, Position col) {
    if (text && on_screen_row(row)) term_put_at(row, col, *text);
}

// Draws a tableau from its bottom card downwards, each card one layout row below the
// last; true when the pile takes the cursor.
bool draw_fanned(Pile* pile, Position row, Position col, const Theme& theme) {
    Card* card = pile->cards;
    // The placeholder is drawn only when no card lies on it.
    while (is_placeholder(card) && card->next)
        card = card->next;
    bool under_cursor = false;
    Position last_row = row;
    for (; card; card = card->next, ++row) {
        last_row = row;
        if (draw_card_at(row, col, card, card->next == nullptr, theme)) under_cursor = true;
    }
    // The space under the last card belongs to the pile too, so a cursor below it in the same
    // column still finds the pile.
    return under_cursor || (view_state.cursor_x == col && view_state.cursor_y >= last_row);
}

} // namespace

const std::string& rank_label(const Card* card, const Theme& theme) {
    if (card->rank >= 1 && card->rank <= 13) return theme.rank_labels[card->rank - 1];
    return no_label;
}

Position layout_row_of(const PileRule& rule, const Theme& theme) {
    return Position{rule.y} * (Position{theme.height} + theme.y_spacing);
}

Position screen_col_of(Position layout_col, const Theme& theme) {
    return layout_col * (Position{theme.width} + theme.x_spacing) + theme.x_margin;
}

Position screen_row_of(Position layout_row, const Theme& theme) {
    return layout_row + theme.y_margin + view_state.scroll;
}

int saturate(Position value) {
    return static_cast<int>(std::clamp<Position>(value, INT_MIN, INT_MAX));
}

void draw_pile(Pile* pile, const Theme& theme) {
    Position row = layout_row_of(*pile->rule, theme);
    Position col = pile->rule->x;
    bool fanned = false;
    bool under_cursor;
    if (pile_kind(pile) == PileKind::stock) {
        Card* top = last_card(pile->cards);
        // The stock's top card is turned down at each drawing, whatever state it was left in.
        top->face_up = 0;
        under_cursor = draw_card_at(row, col, top, true, theme);
    } else if (pile->cards->suit == TABLEAU_PLACEHOLDER) {
        fanned = true;
        under_cursor = draw_fanned(pile, row, col, theme);
    } else {
        under_cursor = draw_card_at(row, col, last_card(pile->cards), true, theme);
    }
    if (under_cursor)
        view_state.pile_under_cursor = pile;
    else
        note_pile(pile, saturate(row), fanned);
}

bool draw_card_at(Position layout_row, Position layout_col, Card* card, bool whole,
                  const Theme& theme) {
    ViewState& v = view_state;
    // With height 5, a whole card at layout row 8 is hit by cursor rows 8 to 12, a covered one
    // only by row 8.
    Position bottom = whole ? layout_row + theme.height - 1 : layout_row;
    v.max_y = std::max(v.max_y, saturate(bottom));
    v.max_x = std::max(v.max_x, saturate(layout_col));
    if (layout_col == v.cursor_x && layout_row <= v.cursor_y && v.cursor_y <= bottom)
        v.card_under_cursor = card;
    card->x = static_cast<int16_t>(layout_col);
    card->y = static_cast<int16_t>(layout_row);
    note_card(card, saturate(bottom));
    Position row = screen_row_of(layout_row, theme);
    // Checked only after the records above, so that cards below the screen still count for the
    // extents and the card under the cursor.
    if (row > v.table_rows - 1) return false;
    draw_card(row, screen_col_of(layout_col, theme), card, whole, theme);
    return v.card_under_cursor == card;
}

void draw_card(Position row, Position col, const Card* card, bool whole, const Theme& theme) {
    bool selected = card == view_state.selected_card;
    if (selected) term_reverse(true);
    if (is_placeholder(card)) {
        term_set_pair(PAIR_EMPTY);
        draw_face(row, col, card, theme.empty, whole, theme);
        // The placeholder's rank is the rule's first rank, or 0 when that is no card rank, and
        // then no label appears.
        if (theme.empty.texts.empty() && card->rank > 0)
            draw_corner_label(row, col + theme.empty.left_padding, card, theme);
    } else if (card->face_up) {
        const CardFace& face = is_red(card) ? theme.red : theme.black;
        term_set_pair(is_red(card) ? PAIR_RED : PAIR_BLACK);
        draw_face(row, col, card, face, whole, theme);
        // The right label is drawn first, so the corner label wins where they overlap. A card one
        // row high has no second row for it.
        if (face.texts.empty()) {
            if (whole && theme.height > 1)
                draw_right_label(row + theme.height - 1, col + theme.width - face.right_padding,
                                 card, theme);
            draw_corner_label(row, col + face.left_padding, card, theme);
        }
    } else {
        term_set_pair(PAIR_BACK);
        draw_face(row, col, card, theme.back, whole, theme);
    }
    if (selected) term_reverse(false);
}

void draw_face(Position row, Position col, const Card* card, const CardFace& face, bool whole,
               const Theme& theme) {
    if (row >= view_state.table_rows) return;
    put_face_string(row, face.top, col);
    if (whole && theme.height > 1) {
        // Only the rows on the screen: a hostile height must not cost time.
        Position last = std::min<Position>(row + theme.height - 2, view_state.table_rows - 1);
        // A card of height 5 on screen row 20 of a 23-row table fills rows 21 and 22 here; its
        // bottom row 24 is dropped by put_face_string.
        for (Position r = std::max<Position>(row + 1, 0); r <= last; ++r)
            put_face_string(r, face.middle, col);
        put_face_string(row + theme.height - 1, face.bottom, col);
    }
    for (const FaceText& text : face.texts)
        draw_face_text(row, col, card, text, whole, theme);
}

void draw_face_text(Position row, Position col, const Card* card, const FaceText& text, bool whole,
                    const Theme& theme) {
    if ((!whole && text.y != 0) || text.format == TextFormat::none) return;
    // Negative offsets count from the far edge: y -1 with height 5 is the card's last row, row +
    // 4.
    Position r = text.y < 0 ? row + theme.height + text.y : row + text.y;
    Position c = text.x < 0 ? col + theme.width + text.x : col + text.x;
    if (!on_screen_row(r)) return;
    bool with_suit = text.format != TextFormat::rank;
    bool with_rank = text.format != TextFormat::suit;
    const std::string& glyph = with_suit ? suit_glyph(card, theme) : no_label;
    const std::string& label = with_rank ? rank_label(card, theme) : no_label;
    // Right-aligned text ends on column c, with bytes counted as columns: a 10 with a one-byte
    // suit is 3 long, so c 8 starts it at 6.
    if (text.align == TextAlign::right) c -= static_cast<Position>(glyph.size() + label.size()) - 1;
    if (!term_move(r, c)) return;
    if (text.format == TextFormat::rank_suit) {
        term_put_raw(label);
        term_put_raw(glyph);
    } else {
        term_put_raw(glyph);
        term_put_raw(label);
    }
}

void draw_corner_label(Position row, Position col, const Card* card, const Theme& theme) {
    if (!on_screen_row(row) || !term_move(row, col)) return;
    term_put_raw(rank_label(card, theme));
    term_put_raw(suit_glyph(card, theme));
}

void draw_right_label(Position row, Position col, const Card* card, const Theme& theme) {
    if (!on_screen_row(row)) return;
    const std::string& glyph = suit_glyph(card, theme);
    const std::string& label = rank_label(card, theme);
    // Here col is the first column after the text, unlike in draw_face_text: 3 bytes with col 8
    // cover 5 to 7, and the right padding stays free.
    if (!term_move(row, col - static_cast<Position>(glyph.size() + label.size()))) return;
    term_put_raw(glyph);
    term_put_raw(label);
}

} // namespace qarn
