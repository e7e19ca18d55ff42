// The player's settings file: "&Save config" writes "qarncfg" beside the
// configuration file in use and makes that file include it; and the path operations
// that this and the records files need: the default place of a records file, making
// directories. Returned paths are the caller's. The system-wide configuration file
// is system_config_path of config/install_paths.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/game_records.h"
#include "config/theme_records.h"

namespace qarn {

// The settings file's name, beside the configuration file.
constexpr const char* SETTINGS_FILE_NAME = "qarncfg";

// Saves the current settings with the current theme and game as the defaults;
// reports its failures itself with pause_message.
void save_settings(const Theme* theme, const GameRule* game);

// The work of save_settings: null when it succeeded, else the message to show.
std::optional<std::string> write_settings(const Theme* theme, const GameRule* game);

// `name` in the directory of the program (program_dir of its path); when that is
// the installation's bin directory or cannot take new files, `name` in the player's
// data directory (player_data_dir), which is made when missing. Null without a
// program path.
std::optional<std::string> data_file_path(std::string_view name, const char* program_path);

// Makes one directory unless it exists; prints its failure on standard output.
bool make_dir(const std::string& path);
// Makes a directory and every missing directory above it.
bool make_dirs(const std::string& path);

} // namespace qarn
