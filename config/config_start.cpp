/*
 * Settles which configuration file a program starts with, reads it, and lets the caller pause when
 * something went wrong. read_start_config stops its search at the first path it gets and leaves
 * the reading to read_config_file. A failed look in the working directory is explained through
 * errno, which must survive until it is printed.
 */
#include "config/config_start.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/config_file.h"
#include "config/install_paths.h"

namespace qarn {

std::optional<std::string> find_local_config_file() {
    // Only a regular file or a directory is opened here: a FIFO would wait for a
    // writer. The read refuses what is not a regular file, with a message.
    struct stat info;
    if (stat("qarnrc", &info) != 0) return std::nullopt;
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        std::FILE* file = std::fopen("qarnrc", "r");
        if (!file) return std::nullopt;
        std::fclose(file);
    }
    return std::string("qarnrc");
}

std::optional<std::string> find_installed_config(std::optional<std::string>& settings_path) {
    std::optional<std::string> player = player_config_path();
    std::optional<std::string> path =
        player && file_exists(*player) ? player : system_config_path();
    // The caller's value changes only when a file was found, and becomes null if there is no
    // player path.
    if (path) settings_path = player;
    return path;
}

ConfigStart read_start_config(const std::optional<std::string>& named) {
    ConfigStart start;
    start.path = named;
    if (!start.path) start.path = find_local_config_file();
    start.settings_path = start.path;
    if (!start.path) {
        // Saved at once, since the calls in find_installed_config may change errno before the
        // message is printed.
        int local_error = errno;
        start.path = find_installed_config(start.settings_path);
        if (!start.path) {
            std::printf("qarnrc: %s\n", std::strerror(local_error));
            start.errors = true;
        }
    }
    if (start.path) {
        std::printf("Using configuration file: %s\n", start.path->c_str());
        if (!read_config_file(*start.path)) start.errors = true;
    }
    return start;
}

void pause_after_config_errors() {
    std::printf("Configuration errors detected, press enter to continue\n");
    // The prompt may still sit in the buffer, so it is pushed out before getc blocks.
    std::fflush(stdout);
    std::getc(stdin);
}

} // namespace qarn
