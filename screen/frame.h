// The screen of a game in progress: the table frame with vertical scrolling and the
// score line, the alternative cursor marks, the duration format, boxes and the place
// of a centred dialog.
//
// One iteration of the play loop draws a frame in two calls around its cursor
// correction: draw_table_frame (reset of the per-frame ViewState fields, terminal
// size, scrolling, every pile, the score line), then the smart cursor step, which may
// ask for draw_table_frame again, then draw_cursor_marks.
#pragma once

#include <cstdint>
#include <string>

#include "config/theme_records.h"
#include "engine/table.h"

namespace qarn {

// The answer of the play loop and of the victory animation to the game start:
// replay deals the same seed of the same game again.
enum class PlayResult { quit = 0, new_deal = 1, replay = 2 };

// The status row, the last of a screen of `rows` rows, holds the score line when it
// is shown; it then lies outside the table, which is drawn and scrolled in the rows
// above it. table_rows_of is the number of rows from the top that the table has.
int status_row_of(int rows);
int table_rows_of(int rows);

// Draws every pile of the table in table order and the score line; first scrolls
// (clearing the screen) so that the cursor's row is in the table's rows.
void draw_table_frame(Pile* table, const Theme& theme);

// What the status row shows at its right, beside the score: the game's title, the
// deal's seed and its clock; or a note in their place.
struct DealStatus {
    std::string title; // UTF-8
    uint16_t seed = 0;
    int32_t clock = -1;         // seconds the deal's clock has run; negative: not running
    const char* note = nullptr; // shown instead of the rest ("Thinking...")
};

// The right part of the status row, "Klondike  #1234  3:07", ending in the last column;
// where the row is too narrow beside the score the clock goes first, then the title.
// The note is shown whether or not the score line is. Returns what was drawn.
std::string draw_deal_status(const DealStatus& status);

// With alt_cursor on: removes the marks drawn last and draws ">" and "<" beside the
// cursor card, remembering where.
void draw_cursor_marks(const Theme& theme);

// A duration in seconds as "m:ss", "h:mm:ss" or "Dd hh:mm:ss"; "n/a" when negative.
std::string format_duration(int32_t seconds);

// A frame of line-drawing characters in the current attributes; filled writes spaces
// inside it.
void draw_box(int row, int col, int height, int width, bool filled);

struct ScreenPosition {
    int row = 0;
    int col = 0;
};

// Where a centred dialog of that size goes (also stores the terminal size).
ScreenPosition dialog_origin(int height, int width);

} // namespace qarn
