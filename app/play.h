// The play loop of one deal. For now it draws the table and waits for keys: 'q'
// ends the deal and the program, control-L and a resize redraw the screen, every
// other key is ignored. The table belongs to the caller.
#pragma once

#include "config/game_records.h"
#include "config/theme_records.h"
#include "engine/table.h"
#include "screen/frame.h"

namespace qarn {

// Plays the deal on `table` with the current game and theme; the loop may replace
// either through the pointers. Returns what the game start does next.
PlayResult play_game(GameRule** game, Theme** theme, Pile* table);

} // namespace qarn
