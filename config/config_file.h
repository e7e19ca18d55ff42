// The configuration file: the top level of the language (includes, directories,
// settings, configuration variables, game and theme blocks), the process-wide
// Settings and configuration variables, and the path operations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qarn {

// The player's settings, as set by the configuration files read so far.
struct Settings {
    int show_score = 0;
    int smart_cursor = 0;
    int keep_vertical_position = 0;
    int alt_cursor = 0;
    int show_menu = 0;
    int scores = 0;
    std::optional<std::string> scores_file;
    int stats = 0;
    std::optional<std::string> stats_file;
};

extern Settings settings;
void reset_settings();

// Configuration variables ("default_game", "default_theme"); the newest value wins.
struct ConfigVariables {
    std::vector<std::pair<std::string, std::string>> entries;  // oldest first
};

extern ConfigVariables config_variables;
void reset_config_variables();

// Nested includes deeper than this are refused.
constexpr int MAX_INCLUDE_DEPTH = 64;

// Reads a file and everything it includes; false when an error was reported.
bool read_config_file(const std::string& path);
// Reads text held in memory as if it were the file `path` (its directory included).
bool read_config_text(const std::string& path, std::string text);

// The value most recently set for name, or null.
const std::string* get_config_var(std::string_view name);
void set_config_var(std::string_view name, std::string_view value);

// dir, a separator unless dir ends with one, then name.
std::string path_join(std::string_view dir, std::string_view name);
bool is_absolute_path(std::string_view path);
// name when it is absolute, else dir joined with name.
std::string resolve_path(std::string_view dir, std::string_view name);
bool file_exists(const std::string& path);
// Everything before the last separator (a lone leading one stays), or ".".
std::string dir_part(std::string_view path);

} // namespace qarn
