// Where an installed qarn finds its files: the system configuration of the
// installation (beside the running program, or where the build put it) and the
// player's own directories, which follow the XDG base directory rules. Every path
// returned is the caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qarn {

// The name of the player's configuration file in its directory.
constexpr const char* PLAYER_CONFIG_NAME = "qarnrc";

// The places of the installation, fixed when the program is built, and the running
// program's directory; tests point them elsewhere.
struct InstallPlaces {
    std::string bin_dir;       // where the program is installed
    std::string system_config; // share/qarn/qarnrc under the install prefix
    // The system configuration from the program's directory ("../share/qarn/qarnrc"):
    // an installation moved to another prefix keeps them side by side.
    std::string config_from_bin;
    // The running program's directory, looked up when first needed (null until then);
    // empty when unknown.
    std::optional<std::string> program_dir;
    // The player's home when HOME is unset: unset, the password database's; tests
    // set it ("" for an account without one).
    std::optional<std::string> account_home;
};

extern InstallPlaces install_places;
void reset_install_places();

// The system configuration file when it exists, else null (a build that was never
// installed): first the one beside the running program (config_from_bin from its
// directory), then the one under the prefix the program was built for.
std::optional<std::string> system_config_path();

// True when `dir` is the directory the program is installed in (links followed), or
// one with a system configuration beside it: an installation moved to its prefix.
bool is_install_bin_dir(const std::string& dir);

// `relative` taken from `dir`, each leading "../" taking off a name of `dir`:
// "/p/bin" and "../share/qarn/qarnrc" give "/p/share/qarn/qarnrc".
std::string path_from(const std::string& dir, std::string_view relative);

// $XDG_CONFIG_HOME/qarn/qarnrc, else ~/.config/qarn/qarnrc, whether or not it exists;
// null when neither an absolute XDG_CONFIG_HOME nor a home is known (HOME, else the
// password database's home directory).
std::optional<std::string> player_config_path();

// $XDG_DATA_HOME/qarn, else ~/.local/share/qarn, whether or not it exists; null when
// neither an absolute XDG_DATA_HOME nor a home is known (as above).
std::optional<std::string> player_data_dir();

// The directory of the program started as `program_path` (argv[0]): its directory
// part when it names one; for a bare name, which the shell found through PATH, the
// first PATH directory that holds an executable of that name, and "." (as dir_part
// gives) when none does.
std::string program_dir(const std::string& program_path);

// True when new files can be made in the directory.
bool dir_writable(const std::string& path);

} // namespace qarn
