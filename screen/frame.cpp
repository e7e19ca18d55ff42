#include "screen/frame.h"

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
int mark_left_col(int layout_col, const Theme& theme) {
    return layout_col * (theme.width + theme.x_spacing) + theme.x_margin - 1;
}

int mark_right_col(int layout_col, const Theme& theme) {
    return layout_col * (theme.width + theme.x_spacing) + theme.x_margin + theme.width;
}

} // namespace

void draw_table_frame(Pile* table, const Theme& theme) {
    ViewState& v = view_state;
    reset_frame_fields();
    v.rows = term_rows();
    v.cols = term_cols();
    if (theme.y_margin + v.scroll + v.cursor_y >= v.rows) {
        term_clear();
        v.scroll = v.rows - v.cursor_y - theme.y_margin - 1;
    }
    if (theme.y_margin + v.scroll + v.cursor_y < 0) {
        term_clear();
        v.scroll = v.cursor_y == 0 ? 0 : -theme.y_margin - v.cursor_y;
    }
    for (Pile* pile = table; pile; pile = pile->next)
        draw_pile(pile, theme);
    term_set_pair(PAIR_TABLE);
    if (settings.show_score && term_move(v.rows - 1, 0))
        term_printf("Score: %d", engine_state.score);
}

void draw_cursor_marks(const Theme& theme) {
    ViewState& v = view_state;
    if (!settings.alt_cursor) return;
    int old_row = theme.y_margin + v.scroll + v.marks_y;
    term_put_at(old_row, mark_left_col(v.marks_x, theme), " ");
    term_put_at(old_row, mark_right_col(v.marks_x, theme), " ");
    term_refresh();
    int row = theme.y_margin + v.scroll + v.cursor_y;
    term_put_at(row, mark_left_col(v.cursor_x, theme), ">");
    term_put_at(row, mark_right_col(v.cursor_x, theme), "<");
    v.marks_x = v.cursor_x;
    v.marks_y = v.cursor_y;
}

std::string format_duration(int32_t seconds) {
    long t = seconds;
    char text[32];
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
    return {v.rows / 2 - 3, v.cols >= width ? v.cols / 2 - width / 2 : 0};
}

} // namespace qarn
