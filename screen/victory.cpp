/*
 * Shows the result of a won game and runs its closing animation. The animation takes over the
 * screen size in the shared view state, then throws one card at a time; each step reads a key,
 * draws the card, draws the box over it and refreshes. No-delay mode is on only while cards fly,
 * so every way out of that loop must switch it off again.
 */
#include "screen/victory.h"

#include "config/config_file.h"
#include "engine/card.h"
#include "screen/colors.h"
#include "screen/draw.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {

namespace {

constexpr int box_width = 38;
constexpr int step_milliseconds = 70;

// Leaves no-delay mode, which the loop after the animation must not inherit.
PlayResult quit() {
    term_nodelay(false);
    return PlayResult::quit;
}

// Gives the cursor back for the next game unless the alternative cursor is set; quitting leaves it
// hidden.
PlayResult new_deal() {
    term_nodelay(false);
    term_cursor_visibility(settings.alt_cursor ? 0 : 1);
    return PlayResult::new_deal;
}

} // namespace

void draw_victory_box(int row, int col, int32_t score, int32_t duration,
                      const VictoryStats& stats) {
    // The statistics already include this win, so a count of 1 means there is no earlier game to
    // compare with.
    int height = stats.played > 1 && stats.best_time >= 0 ? 5 : 4;
    term_set_pair(PAIR_TABLE);
    draw_box(row, col, height, box_width, true);
    if (term_move(row + 1, col + 2))
        term_printf("VICTORY!  Score: %ld / %s", static_cast<long>(score),
                    format_duration(duration).c_str());
    // Column 12 puts "Best:" under "Score:", since "VICTORY!  " takes 10 columns after the margin
    // of 2.
    if (height == 5 && term_move(row + 2, col + 12))
        term_printf("Best:  %ld / %s", static_cast<long>(stats.best_score),
                    format_duration(stats.best_time).c_str());
    if (term_move(row + height - 2, col + 2)) term_printf("Press 'r' to redeal or 'q' to quit");
}

PlayResult victory_animation(Pile* table, const Theme& theme, int32_t score, int32_t duration,
                             const VictoryStats& stats) {
    ViewState& v = view_state;
    v.rows = term_rows();
    v.cols = term_cols();
    v.table_rows = v.rows; // the cards fall over the whole screen, status row included
    int box_row = v.rows / 2 - 3;
    // 80 columns give 40 - 19 = 21; a terminal narrower than the box starts it at column 0.
    int box_col = v.cols >= box_width ? v.cols / 2 - box_width / 2 : 0;
    term_nodelay(true);
    term_cursor_visibility(0);
    for (Pile* pile = table; pile; pile = pile->next) {
        // The walk ends at the pile's head node, so an empty pile throws nothing.
        for (Card* card = last_card(pile->cards); card != pile->cards; card = card->prev) {
            card->face_up = 1;
            auto y = static_cast<double>(screen_row_of(layout_row_of(*pile->rule, theme), theme));
            auto x = static_cast<double>(screen_col_of(pile->rule->x, theme));
            double vy = qarn::rand() / 32767.0 * -4;
            double vx = qarn::rand() / 32767.0 * 8 - 4;
            while (y < v.rows) {
                int key = term_read_key();
                if (key == 'r') return new_deal();
                if (key == 'q' || key == term_key::end_of_input) return quit();
                draw_card(static_cast<Position>(y), static_cast<Position>(x), card, true, theme);
                draw_victory_box(box_row, box_col, score, duration, stats);
                term_refresh();
                term_napms(step_milliseconds);
                // Nothing is erased between steps, so each card leaves a trail. A start speed of
                // -2 lifts the card by 2, 1.5, 1 and 0.5 rows before it falls.
                y += vy;
                x += vx;
                vy += 0.5;
                if (x < 0) {
                    x = 0;
                    vx = -vx;
                } else if (x > v.cols - theme.width) {
                    x = v.cols - theme.width;
                    vx = -vx;
                }
            }
        }
    }
    term_nodelay(false);
    for (;;) {
        int key = term_read_key();
        if (key == 'r') return new_deal();
        // The end of input (the terminal is gone, or a signal asks to end) is a 'q'.
        if (key == 'q' || key == term_key::end_of_input) return PlayResult::quit;
    }
}

} // namespace qarn
