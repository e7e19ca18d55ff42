#include "app/play.h"

#include "config/config_file.h"
#include "engine/engine_state.h"
#include "engine/history.h"
#include "screen/colors.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {

namespace {

constexpr int CONTROL_L = 12;

// Puts the terminal cursor on the first cell of the cursor card.
void place_terminal_cursor(const Theme& theme) {
    const ViewState& v = view_state;
    term_move(theme.y_margin + v.scroll + v.cursor_y,
              v.cursor_x * (theme.width + theme.x_spacing) + theme.x_margin);
}

} // namespace

PlayResult play_game([[maybe_unused]] GameRule** game, Theme** theme, Pile* table) {
    view_state.selected_card = nullptr;
    view_state.selected_pile = nullptr;
    term_clear();
    clear_history();
    engine_state.score = 0;
    view_state.scroll = 0;
    view_state.marks_x = view_state.marks_y = 0;
    term_background(PAIR_TABLE);
    term_refresh();

    for (;;) {
        draw_table_frame(table, **theme);
        draw_cursor_marks(**theme);
        term_refresh();
        if (!settings.alt_cursor) place_terminal_cursor(**theme);
        int key = term_read_key();
        if (key == 'q') return PlayResult::quit;
        if (key == term_key::resize || key == CONTROL_L) term_clear();
    }
}

} // namespace qarn
