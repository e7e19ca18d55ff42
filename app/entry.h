// The entry point: command-line options, finding and reading the configuration file,
// the listings and the start of play. Everything here prints to standard output
// before the terminal is put into screen mode; nothing here exits the process, the
// exit status is returned to main, except after a signal ended play: the process
// then ends by that signal (see end_by_signal in entry.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qarn {

// The configuration file in use: the -c argument, "qarnrc" when that file was found
// in the working directory, the player's file when the player's or the system
// configuration is read (null when there is no home), else null. Read when the
// settings are saved.
struct EntryState {
    std::optional<std::string> config_file_path;
};

extern EntryState entry_state;
void reset_entry_state();

enum class StartMode : uint8_t { play, list_games, list_themes, list_colors, list_scores };

// What the command line asks for.
struct StartOptions {
    StartMode mode = StartMode::play;
    bool colors = true;
    uint16_t seed = 0; // the clock's low 16 bits unless -s is given
    bool seed_given = false; // -s
    bool winnable = false;   // -w: winnable deals only
    std::optional<std::string> theme_name;
    std::optional<std::string> game_name;   // the first operand
    std::optional<std::string> config_path; // the -c argument
};

// The options read from the command line, or the exit status when an option (help,
// version, an unknown option) has already done everything there is to do.
struct OptionsResult {
    StartOptions options;
    std::optional<int> exit_status;
};

// Reads argv with getopt; options stop at the first operand. Prints the usage text or
// the version line when an option asks for it. The seed starts as `clock_seed`.
OptionsResult read_start_options(int argc, char** argv, uint16_t clock_seed);

void print_usage(const char* program);

// "qarnrc" when that file in the working directory can be opened (and then
// config_file_path names it), else null with errno as the failed open left it.
std::optional<std::string> find_local_config();

// The whole program: returns 0, or 1 when play cannot start, or 131 after SIGQUIT
// ended play (SIGHUP, SIGINT and SIGTERM end the process by the signal).
int qarn_main(int argc, char** argv);

} // namespace qarn
