// Drawing the game table: every pile at its place, each card from the theme's faces
// and labels in its colour pair, the selected card in reverse video. While drawing it
// records in the ViewState where each card went, which card and pile lie under the
// cursor and how far the layout reaches, and offers the cards and piles to the
// navigation candidates. Drawing never erases; the colour pair stays set afterwards.
//
// Cards are drawn only in the table's rows (ViewState table_rows: the screen rows
// above the status row while the score line is shown).
//
// Layout positions: a pile's layout column is its rule's x, the layout row of its
// first card is y * (height + y_spacing); screen row = layout row + y_margin + scroll,
// screen column = layout column * (width + x_spacing) + x_margin. Every function
// takes the active theme; rows and columns are screen positions unless said layout.
// Positions are computed in 64 bits (Position), so that no value of the language
// overflows; one beyond the screen draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "config/theme_records.h"
#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

using Position = int64_t;

// The layout row of a pile's first card: y * (height + y_spacing).
Position layout_row_of(const PileRule& rule, const Theme& theme);
// The screen column of a layout column, and the screen row of a layout row.
Position screen_col_of(Position layout_col, const Theme& theme);
Position screen_row_of(Position layout_row, const Theme& theme);
// A position kept in an int field: the nearest int.
int saturate(Position value);

// One pile of the table: the stock as the back of its top card, a tableau fanned
// downwards, any other pile as its top card or empty place.
void draw_pile(Pile* pile, const Theme& theme);

// Bookkeeping for one card at a layout position, then draw_card when its first row
// is not below the screen. True when it is the card under the cursor and was drawn.
bool draw_card_at(Position layout_row, Position layout_col, Card* card, bool whole,
                  const Theme& theme);

// One card at a screen position: face, labels, colour pair and selection. whole is
// false for a covered card of a fanned pile, which shows only its first row.
void draw_card(Position row, Position col, const Card* card, bool whole, const Theme& theme);

// The strings and text elements of a face; rows off the screen are skipped.
void draw_face(Position row, Position col, const Card* card, const CardFace& face, bool whole,
               const Theme& theme);

// One text element. Negative offsets count from the card's right or bottom edge
// (-1 is the last column or row), others from its left or top edge.
void draw_face_text(Position row, Position col, const Card* card, const FaceText& text, bool whole,
                    const Theme& theme);

// Rank label then suit glyph from col rightwards.
void draw_corner_label(Position row, Position col, const Card* card, const Theme& theme);
// Suit glyph then rank label, ending just left of col.
void draw_right_label(Position row, Position col, const Card* card, const Theme& theme);

// The theme's label for the card's rank; empty for rank 0.
const std::string& rank_label(const Card* card, const Theme& theme);

} // namespace qarn
