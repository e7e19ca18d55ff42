// Finding and reading the configuration file when a program starts, the same way in
// every program that reads it: the file named on the command line, else "qarnrc" in
// the working directory, else the player's own file (config/install_paths.h), else
// the installation's system file; the messages they print; the pause after errors.
#pragma once

#include <optional>
#include <string>

namespace qarn {

// "qarnrc" when that file in the working directory can be opened for reading, else
// null with errno as the failed open left it.
std::optional<std::string> find_local_config_file();

struct ConfigStart {
    std::optional<std::string> path; // the file read, or null when none was found
    // The configuration file that the player's settings are saved beside: the file
    // read, but the player's file (which saving creates) when the system file is read.
    std::optional<std::string> settings_path;
    bool errors = false; // the search failed or the read reported errors
};

// The player's own configuration file when it exists, else the system file of the
// installation, else null. With either, `settings_path` receives the player's file.
std::optional<std::string> find_installed_config(std::optional<std::string>& settings_path);

// Reads `named` when given, else the first file of the search; prints "qarnrc: %s"
// (the failed open of the local file) when there is none, and "Using configuration
// file: %s" before reading the one found.
ConfigStart read_start_config(const std::optional<std::string>& named);

// Says that errors were found and waits for one character on standard input (any
// character, or the end of input, continues).
void pause_after_config_errors();

} // namespace qarn
