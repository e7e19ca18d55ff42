#include "config/install_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "config/config_file.h"

#ifndef QARN_SYSTEM_CONFIG
#define QARN_SYSTEM_CONFIG ""
#endif
#ifndef QARN_BIN_DIR
#define QARN_BIN_DIR ""
#endif
#ifndef QARN_CONFIG_FROM_BIN
#define QARN_CONFIG_FROM_BIN ""
#endif

namespace qarn {

namespace {

// The directory of the running program, from the link the system keeps to it;
// empty where there is none.
std::string running_program_dir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    return dir_part(path);
}

InstallPlaces built_places() {
    return {QARN_BIN_DIR, QARN_SYSTEM_CONFIG, QARN_CONFIG_FROM_BIN, std::nullopt, std::nullopt};
}

} // namespace

InstallPlaces install_places = built_places();

void reset_install_places() {
    install_places = built_places();
}

namespace {

// The system configuration beside a bin directory, or "" when the build names none.
std::string config_beside(const std::string& dir) {
    if (dir.empty() || install_places.config_from_bin.empty()) return "";
    return path_from(dir, install_places.config_from_bin);
}

// The player's home: $HOME, else (HOME unset or empty, as under some service
// managers) the home directory of the password database.
std::optional<std::string> home_dir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home);
    if (const std::optional<std::string>& set = install_places.account_home)
        return set->empty() ? std::nullopt : set;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && is_absolute_path(found->pw_dir))
        return std::string(found->pw_dir);
    return std::nullopt;
}

// The XDG base directory named by `variable`, else `home_default` in the player's
// home. A relative or empty value is ignored, as the XDG rules ask.
std::optional<std::string> base_dir(const char* variable, const char* home_default) {
    const char* value = std::getenv(variable);
    if (value && is_absolute_path(value)) return std::string(value);
    if (std::optional<std::string> home = home_dir()) return path_join(*home, home_default);
    return std::nullopt;
}

} // namespace

std::string path_from(const std::string& dir, std::string_view relative) {
    std::string_view base = dir;
    while (relative.substr(0, 3) == "../") {
        while (base.size() > 1 && base.back() == '/')
            base.remove_suffix(1);
        size_t slash = base.rfind('/');
        std::string_view last = slash == std::string_view::npos ? base : base.substr(slash + 1);
        // Only a name is taken off: "." and ".." stay for the system to resolve.
        if (last.empty() || last == "." || last == "..") break;
        if (slash == std::string_view::npos)
            base = ".";
        else
            base = slash == 0 ? std::string_view("/") : base.substr(0, slash);
        relative.remove_prefix(3);
    }
    return path_join(base, relative);
}

std::optional<std::string> system_config_path() {
    std::optional<std::string>& program_dir = install_places.program_dir;
    if (!program_dir) program_dir = running_program_dir();
    std::string beside = config_beside(*program_dir);
    if (!beside.empty() && file_exists(beside)) return beside;
    const std::string& path = install_places.system_config;
    if (path.empty() || !file_exists(path)) return std::nullopt;
    return path;
}

bool is_install_bin_dir(const std::string& dir) {
    std::string beside = config_beside(dir);
    if (!beside.empty() && file_exists(beside)) return true;
    if (install_places.bin_dir.empty()) return false;
    char* real_dir = realpath(dir.c_str(), nullptr);
    char* real_bin = realpath(install_places.bin_dir.c_str(), nullptr);
    bool same = real_dir && real_bin && std::string_view(real_dir) == real_bin;
    std::free(real_dir);
    std::free(real_bin);
    return same;
}

std::optional<std::string> player_config_path() {
    std::optional<std::string> dir = base_dir("XDG_CONFIG_HOME", ".config");
    if (!dir) return std::nullopt;
    return path_join(path_join(*dir, "qarn"), PLAYER_CONFIG_NAME);
}

std::optional<std::string> player_data_dir() {
    std::optional<std::string> dir = base_dir("XDG_DATA_HOME", ".local/share");
    if (!dir) return std::nullopt;
    return path_join(*dir, "qarn");
}

std::string program_dir(const std::string& program_path) {
    const char* search = std::getenv("PATH");
    if (program_path.empty() || program_path.find('/') != std::string::npos || !search)
        return dir_part(program_path);
    std::string_view rest = search;
    for (;;) {
        size_t colon = rest.find(':');
        std::string_view entry = colon == std::string_view::npos ? rest : rest.substr(0, colon);
        // An empty entry of PATH means the working directory.
        std::string dir = entry.empty() ? std::string(".") : std::string(entry);
        std::string candidate = path_join(dir, program_path);
        if (access(candidate.c_str(), X_OK) == 0 && file_exists(candidate)) return dir;
        if (colon == std::string_view::npos) return dir_part(program_path);
        rest.remove_prefix(colon + 1);
    }
}

bool dir_writable(const std::string& path) {
    return access(path.c_str(), W_OK | X_OK) == 0;
}

} // namespace qarn
