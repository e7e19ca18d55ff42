// Starting and ending a game in the terminal: the theme is prepared, the terminal
// put into screen mode, and deals are played one after another until the player
// quits; then the terminal is restored. The game and theme belong to the catalogues.
#pragma once

#include <cstdint>
#include <string>

#include "config/game_records.h"
#include "config/theme_records.h"

namespace qarn {

struct GameStartState {
    uint16_t games_started = 0; // deals begun in this run; mixed into later seeds
    bool colors = false;        // colour pairs are in use (not -m, and the terminal has colours)
    uint16_t seed = 0;          // the seed of the deal in play
    bool seed_asked = false;    // the first seed was asked for (-s): it is dealt as asked
    std::string deal_message;   // shown on the message line as the next deal starts
};

extern GameStartState game_start_state;
void reset_game_start_state();

// The first steps of run_game, for callers that open a screen of their own (the
// benchmarks): the theme's UTF-8 text converted once ("Converting UTF8 theme" on
// standard output) and its top margin raised below a shown menu bar; then, on the open
// screen, the colours (when asked for and the terminal has them) and the input modes.
void prepare_theme(Theme& theme);
void set_up_game_screen(Theme& theme, bool colors);

// Plays deals of `game` in `theme` until the player quits; the first deal is
// shuffled from `seed`, every later one from the clock, except that a replay deals
// the seed of the deal before. With winnable_only set, each new deal is the first
// from that seed on that the solver wins (the seed asked for with -s is dealt as
// asked, with a message when the solver does not win it). The play loop may switch
// the game and the theme; the run ends with whichever is current.
void run_game(GameRule* game, Theme* theme, bool colors, uint16_t seed);

} // namespace qarn
