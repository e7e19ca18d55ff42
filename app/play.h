// The play loop of one deal: each iteration draws the table, lets the smart cursor
// settle and the menu bar act, checks a pending victory, then reads one key (or
// takes one a menu item or a click queued) and turns it into an engine action, a
// cursor movement, a settings change, a dialog or the end of the deal. The table
// belongs to the caller.
#pragma once

#include <ctime>
#include <string>

#include "config/game_records.h"
#include "config/theme_records.h"
#include "engine/table.h"
#include "screen/frame.h"
#include "screen/menu.h"

namespace qarn {

// The state of one play_game call.
struct LoopState {
    int pending_key = 0;        // dispatched instead of reading a key; 0 for none
    PendingClick pending_click; // a left click handed to the menu bar
    ChosenItem chosen_item;     // the game or theme a menu item chose
    bool check_pending = false; // a successful change waits for the victory check
    bool started = false;       // the deal's clock runs
    std::time_t start_time = 0;
    bool smart_start = true; // the smart cursor looks for a first card
};

// Plays the deal on `table` with the current game and theme; the loop may replace
// either through the pointers. Returns what the game start does next.
PlayResult play_game(GameRule** game, Theme** theme, Pile* table);

// The message for a key that is bound to nothing: "Unbound key: x (120)", "^B" form
// for control characters, "(266)" for every other code.
std::string unbound_key_text(int key);

} // namespace qarn
