// The player's settings file: "&Save config" writes "qarncfg" beside the
// configuration file in use and makes that file include it; and the path operations
// that this and the records files need: a file beside the program, making
// directories, the system-wide configuration file. Returned paths are the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/game_records.h"
#include "config/theme_records.h"

namespace qarn {

// The settings file's name, beside the configuration file.
constexpr const char* SETTINGS_FILE_NAME = "qarncfg";

// Where the system-wide configuration file of an installed qarn would be; tests
// point it elsewhere.
struct UserConfigState {
    std::string system_config_file;
};

extern UserConfigState user_config_state;
void reset_user_config_state();

// Saves the current settings with the current theme and game as the defaults;
// reports its failures itself with pause_message.
void save_settings(const Theme* theme, const GameRule* game);

// The work of save_settings: null when it succeeded, else the message to show.
std::optional<std::string> write_settings(const Theme* theme, const GameRule* game);

// `name` in the directory of the program's path; null without a program path.
std::optional<std::string> data_file_path(std::string_view name, const char* program_path);

// Makes one directory unless it exists; prints its failure on standard output.
bool make_dir(const std::string& path);
// Makes a directory and every missing directory above it.
bool make_dirs(const std::string& path);

// The system-wide configuration file when it exists, else null.
std::optional<std::string> system_config_path();

} // namespace qarn
