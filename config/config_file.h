// The configuration file: the top level of the language (includes, directories,
// settings, configuration variables, game and theme blocks), the process-wide
// Settings and configuration variables, and the path operations. Settings and
// variables are owned here and live for the run; every path returned is the caller's.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace qarn {

// The player's settings, as set by the configuration files read so far.
struct Settings {
    int show_score = 0;
    int smart_cursor = 0;
    int keep_vertical_position = 0;
    int alt_cursor = 0;
    int show_menu = 0;
    int winnable_only = 0; // nonzero: every new deal is one the solver has won
    int scores = 0;
    std::optional<std::string> scores_file; // null: the records files choose a place
    int stats = 0;
    std::optional<std::string> stats_file;
};

extern Settings settings;
void reset_settings();

struct ConfigVariable {
    std::string name;
    std::string value;
};

// Configuration variables ("default_game", "default_theme"); the newest value wins.
// A deque, so that a value handed out stays valid when later ones are set.
struct ConfigVariables {
    std::deque<ConfigVariable> entries; // oldest first
};

extern ConfigVariables config_variables;
void reset_config_variables();

// Nested includes deeper than this are refused.
constexpr int MAX_INCLUDE_DEPTH = 64;

// What a file may hold: a configuration file (and every file it includes) anything
// of the language; a file of a game or theme directory, which is someone else's
// file, game and theme blocks only. Anything else there is reported and has no
// effect: such a file can change no setting, no path and no variable, and include
// nothing.
enum class ConfigRole : uint8_t { configuration, definitions };

// Reads a file and everything it includes; false when an error was reported while
// reading it. A file that cannot be opened, or that is not a regular file (a FIFO, a
// device, a socket: refused without waiting on it), or that would take the run past
// MAX_LEXED_BYTES (config/lexer.h), is reported and counts for the including file; its own read
// returns true. The file is read a window at a time, never whole into memory.
// Relative paths in it are taken against its directory: for a symbolic link, the
// directory of the file it points to.
bool read_config_file(const std::string& path, ConfigRole role = ConfigRole::configuration);
// read_config_file for a file that the caller has just seen to be a regular file (in
// its directory's listing): it is opened without another look first, and refused
// after the open if it is not a regular file by then.
bool read_checked_config_file(const std::string& path,
                              ConfigRole role = ConfigRole::configuration);
// What read_config_file_if_present did.
enum class PresentFile : uint8_t { absent, refused, read };
// For a lookup by name: reads the file `path` if file_exists finds it. A regular file
// that can be opened is read as read_config_file reads it (read); anything else that
// is there and is no directory is refused with read_config_file's message (refused);
// nothing is done when nothing is there, when it is a directory, or when the file
// cannot be opened (absent). It looks at the file once and opens it once, where
// file_exists, is_regular_file and read_config_file would look three times and open
// it twice.
PresentFile read_config_file_if_present(const std::string& path, ConfigRole role);
// Reads text held in memory as if it were the file `path` (its directory included).
bool read_config_text(const std::string& path, std::string text,
                      ConfigRole role = ConfigRole::configuration);

// The value most recently set for name (exact comparison), or null.
const std::string* get_config_var(std::string_view name);
void set_config_var(std::string_view name, std::string_view value);

// dir, a '/' unless dir ends with one, then name; an empty dir gives name alone.
std::string path_join(std::string_view dir, std::string_view name);
// True when the path begins with '/'.
bool is_absolute_path(std::string_view path);
// name when it is absolute, else dir joined with name.
std::string resolve_path(std::string_view dir, std::string_view name);
// True when path names something other than a directory: a regular file that can be
// opened for reading, or anything else, which is not opened (reading it is refused).
bool file_exists(const std::string& path);
// True when path names a regular file (links followed); nothing is opened.
bool is_regular_file(const std::string& path);
// Everything before the last separator (a lone leading one stays), or ".".
std::string dir_part(std::string_view path);

} // namespace qarn
