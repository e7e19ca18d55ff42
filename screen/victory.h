// The victory screen: a box with the result and, when the game name was recorded
// before, the best score and time, over an animation of the table's cards bouncing
// off the bottom of the screen. The cards stay in their piles; only their faces and
// the screen change.
#pragma once

#include <cstdint>

#include "config/theme_records.h"
#include "engine/table.h"
#include "screen/frame.h"

namespace qarn {

// What the box shows of the game's statistics after this win was recorded: the games
// recorded under its name and the best time and score (-1 when not recorded).
struct VictoryStats {
    int32_t played = 0;
    int32_t best_time = -1;
    int32_t best_score = -1;
};

// The 38-column result box at (row, col): 5 rows with the line of bests when the game
// was played before and its time could be recorded, else 4.
void draw_victory_box(int row, int col, int32_t score, int32_t duration, const VictoryStats& stats);

// Throws every card of the table, top cards first, in table order, with the victory
// box on top, then waits: 'r' gives a new deal, 'q' or the end of input quits (also
// while cards fall).
// The cards are turned face up; random numbers come from the engine's generator.
PlayResult victory_animation(Pile* table, const Theme& theme, int32_t score, int32_t duration,
                             const VictoryStats& stats);

} // namespace qarn
