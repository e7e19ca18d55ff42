// The player's settings file: "&Save config" writes "qarncfg" beside the
// configuration file in use and makes that file include it.
#pragma once

#include "config/game_records.h"
#include "config/theme_records.h"

namespace qarn {

// Saves the current settings with the current theme and game as the defaults;
// reports its failures itself with pause_message.
void save_settings(const Theme* theme, const GameRule* game);

} // namespace qarn
