/*
 * Draws a frame of the table from the shared view_state: the terminal size and the cursor's layout
 * row first settle the scroll, then the piles are drawn with it, and the score comes last. The
 * status text and the cursor marks are separate calls that use the size and scroll stored by the
 * table drawing, so they belong after it. The duration, box and dialog helpers stand apart, though
 * placing a dialog also stores the terminal size in the shared state.
 */
#include "screen/frame.h"

#include <algorithm>
#include <cstdio>

#include "config/config_file.h"
#include "engine/engine_state.h"
#include "screen/colors.h"
#include "screen/draw.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {

namespace {

// Screen columns of the two cursor marks beside the card at a layout column.
Position mark_left_col(int layout_col, const Theme& theme) {
    return screen_col_of(layout_col, theme) - 1;
}

// With width 7, x_spacing 3 and x_margin 2, layout column 2 starts at screen column 22, so the
// marks stand at 21 and 29, just outside the card.
Position mark_right_col(int layout_col, const Theme& theme) {
    return screen_col_of(layout_col, theme) + theme.width;
}

} // namespace

int status_row_of(int rows) {
    return rows - 1;
}

int table_rows_of(int rows) {
    return settings.show_score ? status_row_of(rows) : rows;
}

void draw_table_frame(Pile* table, const Theme& theme) {
    ViewState& v = view_state;
    reset_frame_fields();
    int old_rows = v.rows;
    v.rows = term_rows();
    v.cols = term_cols();
    v.table_rows = table_rows_of(v.rows);
    // A terminal that grew (after shrinking, say, to a row or two, which scrolled the
    // table up) shows again as much of the table's top as the cursor's row allows.
    if (v.rows > old_rows && v.scroll < 0) {
        // The scroll that puts the cursor on the last table row, capped at 0: with 23 table rows,
        // y_margin 1 and cursor_y 30 it is -9, and 30 + 1 - 9 is row 22.
        int back = saturate(
            std::min<Position>(0, Position{v.table_rows} - 1 - theme.y_margin - v.cursor_y));
        if (back > v.scroll) {
            term_clear();
            v.scroll = back;
        }
    }
    if (screen_row_of(v.cursor_y, theme) >= v.table_rows) {
        // Drawing piles erases nothing, so a change of scroll clears the screen first; otherwise
        // cards would also remain at their old rows.
        term_clear();
        v.scroll = saturate(Position{v.table_rows} - v.cursor_y - theme.y_margin - 1);
    }
    if (screen_row_of(v.cursor_y, theme) < 0) {
        term_clear();
        // The cursor's row becomes screen row 0, except that layout row 0 takes scroll 0, which
        // brings the top margin back into view.
        v.scroll = v.cursor_y == 0 ? 0 : saturate(-Position{theme.y_margin} - v.cursor_y);
    }
    for (Pile* pile = table; pile; pile = pile->next)
        draw_pile(pile, theme);
    term_set_pair(PAIR_TABLE);
    if (settings.show_score && term_move(status_row_of(v.rows), 0))
        term_printf("Score: %d", engine_state.score);
}

namespace {

// The parts of the status that fit in `room` columns, two blanks apart.
std::string fitting_status(const DealStatus& status, size_t room) {
    std::string seed = "#" + std::to_string(status.seed);
    std::string title = status.title.empty() ? seed : status.title + "  " + seed;
    std::string clocked = status.clock >= 0 ? title + "  " + format_duration(status.clock) : title;
    // Longest first: "Klondike  #1234  3:07" needs 21 columns, without the clock 15, the seed
    // alone 5; in fewer than 5 nothing is shown.
    for (const std::string* text : {&clocked, &title, &seed})
        if (static_cast<size_t>(term_text_width(*text)) <= room) return *text;
    return "";
}

} // namespace

std::string draw_deal_status(const DealStatus& status) {
    ViewState& v = view_state;
    int row = status_row_of(v.rows);
    size_t score = 0;
    if (settings.show_score) score = std::to_string(engine_state.score).size() + 7; // "Score: "
    if (!status.note && !settings.show_score) return "";
    std::string text;
    size_t room = v.cols > 0 ? static_cast<size_t>(v.cols) : 0;
    // The sizes are unsigned, so the comparison must come before the subtraction or a narrow row
    // would wrap to a huge room. A score of 120 takes 10 columns, leaving 68 of 80.
    room = room > score + 2 ? room - score - 2 : 0; // two blanks after the score
    if (status.note)
        text = static_cast<size_t>(term_text_width(status.note)) <= room ? status.note : "";
    else
        text = fitting_status(status, room);
    term_set_pair(PAIR_TABLE);
    // What the row showed before, the score excepted, goes.
    if (settings.show_score && term_move(row, static_cast<int64_t>(score))) term_clear_to_eol();
    if (!text.empty()) term_put_utf8_at(row, v.cols - term_text_width(text), text);
    return text;
}

void draw_cursor_marks(const Theme& theme) {
    ViewState& v = view_state;
    if (!settings.alt_cursor) return;
    Position old_row = screen_row_of(v.marks_y, theme);
    // Old marks are blanked before the new ones are drawn: when the cursor has not moved both use
    // the same cells, and the reverse order would wipe the new marks.
    term_put_at(old_row, mark_left_col(v.marks_x, theme), " ");
    term_put_at(old_row, mark_right_col(v.marks_x, theme), " ");
    term_refresh();
    Position row = screen_row_of(v.cursor_y, theme);
    term_put_at(row, mark_left_col(v.cursor_x, theme), ">");
    term_put_at(row, mark_right_col(v.cursor_x, theme), "<");
    v.marks_x = v.cursor_x;
    v.marks_y = v.cursor_y;
}

std::string format_duration(int32_t seconds) {
    long t = seconds;
    char text[32];
    // Both limits are exclusive: 3600 gives "60:00", 3601 gives "1:00:01", and 90061 gives "1d
    // 01:01:01".
    if (t > 86400)
        std::snprintf(text, sizeof text, "%ldd %02ld:%02ld:%02ld", t / 86400, t / 3600 % 24,
                      t / 60 % 60, t % 60);
    else if (t > 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", t / 3600, t / 60 % 60, t % 60);
    else if (t >= 0)
        std::snprintf(text, sizeof text, "%ld:%02ld", t / 60, t % 60);
    else
        return "n/a";
    return text;
}

void draw_box(int row, int col, int height, int width, bool filled) {
    term_move(row, col);
    for (int i = 0; i < width; ++i) {
        // Height 0 gives a plain horizontal rule without corners; height 1 gives the top border
        // alone.
        if (height == 0)
            term_put_box(BoxChar::hline);
        else
            term_put_box(i == 0           ? BoxChar::ul_corner
                         : i == width - 1 ? BoxChar::ur_corner
                                          : BoxChar::hline);
    }
    if (height <= 1) return;
    std::string blanks(width > 2 ? width - 2 : 0, ' ');
    for (int r = row + 1; r <= row + height - 2; ++r) {
        term_move(r, col);
        term_put_box(BoxChar::vline);
        if (filled) term_put(blanks);
        term_move(r, col + width - 1);
        term_put_box(BoxChar::vline);
    }
    term_move(row + height - 1, col);
    term_put_box(BoxChar::ll_corner);
    for (int i = 0; i < width - 2; ++i)
        term_put_box(BoxChar::hline);
    term_put_box(BoxChar::lr_corner);
}

ScreenPosition dialog_origin(int, int width) {
    ViewState& v = view_state;
    v.rows = term_rows();
    v.cols = term_cols();
    // The height plays no part: the top is three rows above the middle. On 24 by 80, width 30
    // gives row 9, column 25; a dialog wider than the screen starts at column 0.
    return {v.rows / 2 - 3, v.cols >= width ? v.cols / 2 - width / 2 : 0};
}

} // namespace qarn
