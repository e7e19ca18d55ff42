#include "app/user_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/entry.h"
#include "config/config_file.h"
#include "config/file_io.h"
#include "config/install_paths.h"
#include "screen/dialogs.h"

namespace qarn {

namespace {

constexpr const char* INCLUDE_LINE = "include qarncfg";
// Only this much of each line takes part in the comparison.
constexpr size_t KEPT_LINE_LENGTH = 19;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A message of the program (a literal format) with its arguments.
__attribute__((format(printf, 1, 2))) std::string message(const char* format, ...) {
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Reads the file from its position until a line that is exactly the include line
// (no blanks, no carriage return, no comment); true when one was found.
bool has_include_line(std::FILE* file) {
    std::string kept;
    for (;;) {
        int c = std::getc(file);
        if (c == '\n' || c == EOF) {
            if (kept == INCLUDE_LINE) return true;
            if (c == EOF) return false;
            kept.clear();
        } else if (kept.size() < KEPT_LINE_LENGTH) {
            kept.push_back(static_cast<char>(c));
        }
    }
}

// Closes a file that was written; false (errno set) when a write or the close failed.
bool close_written(File& file) {
    bool failed = std::ferror(file.get()) != 0;
    int error = errno; // left by the write that failed
    if (std::fclose(file.release()) != 0) return false;
    if (failed) errno = error ? error : EIO;
    return !failed;
}

// A name as a configuration value that reads back as the same name: quoted when the
// plain form would lose a part of it (a comment sign, a line break, leading blanks).
std::string config_value(const std::string& name) {
    bool plain = !name.empty() && name.find_first_of("#\n\r") == std::string::npos &&
                 name.front() != ' ' && name.front() != '\t' && name.front() != '"';
    if (plain || name.find('"') != std::string::npos) return name;
    return '"' + name + '"';
}

// The settings file's lines for the current settings, theme and game.
std::string settings_text(const Theme* theme, const GameRule* game) {
    std::string text = message("show_menu %d\nshow_score %d\nsmart_cursor %d\n"
                               "keep_vertical_position %d\nalt_cursor %d\n",
                               settings.show_menu, settings.show_score, settings.smart_cursor,
                               settings.keep_vertical_position, settings.alt_cursor);
    text += "default_theme " + config_value(theme->name.value_or("")) + "\n";
    text += "default_game " + config_value(game->name.value_or("")) + "\n";
    return text;
}

// The message of a file of the configuration that could not be written, and why.
std::string cannot_write(const std::string& path, const char* reason) {
    return message("Error: Unable to write configuration file: %s: %s", path.c_str(), reason);
}

// Writes the settings file beside the configuration file `config`, through a
// temporary file, so that a failure leaves the old settings whole; null or a message.
std::optional<std::string> write_settings_file(const std::string& config, const std::string& text) {
    std::string path = path_join(dir_part(config), SETTINGS_FILE_NAME);
    ReplaceFailure failed = replace_file(path, text);
    if (!failed.error) return std::nullopt;
    return cannot_write(path, std::strerror(failed.error));
}

// Saving with a configuration file that exists (`config`, the file itself, not a link
// to it): the settings file first, and only once it is written the include line, when
// the configuration file has none yet. Null or a message.
std::optional<std::string> save_beside(const std::string& shown, const std::string& config,
                                       const std::string& text) {
    int error = 0;
    File in(open_regular_stream(config, O_RDONLY, error));
    if (!in) return cannot_write(shown, open_error_text(error));
    bool included = has_include_line(in.get());
    in.reset();
    // A file that cannot take the line is reported before anything is written.
    if (!included && !mode_allows_writing(config))
        return cannot_write(shown, std::strerror(EACCES));
    if (!included && access(config.c_str(), W_OK) != 0)
        return cannot_write(shown, std::strerror(errno));
    if (std::optional<std::string> failure = write_settings_file(config, text)) return failure;
    if (included) return std::nullopt;
    File out(open_regular_stream(config, O_WRONLY | O_APPEND, error));
    if (!out) return cannot_write(shown, open_error_text(error));
    std::fprintf(out.get(), "\n%s\n", INCLUDE_LINE);
    if (!close_written(out)) return cannot_write(shown, std::strerror(errno));
    return std::nullopt;
}

// Saving without a configuration file: a new one in its place that includes the
// system's and the settings file, written after the settings file. Null or a message.
std::optional<std::string> save_new(const std::string& config, const std::string& text) {
    std::optional<std::string> system = system_config_path();
    if (!system) return "Error: No system configuration file found";
    std::string dir = dir_part(config);
    if (!make_dirs(dir))
        return message("Error: Unable to create configuration directory: %s: %s", dir.c_str(),
                       std::strerror(errno));
    struct stat info;
    if (stat(config.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return message("Error: Unable to create configuration file: %s: %s", config.c_str(),
                       std::strerror(EISDIR));
    if (std::optional<std::string> failure = write_settings_file(config, text)) return failure;
    File created(std::fopen(config.c_str(), "wb"));
    if (created) {
        std::fprintf(created.get(), "include %s\n%s\n", system->c_str(), INCLUDE_LINE);
        if (close_written(created)) return std::nullopt;
    }
    return message("Error: Unable to create configuration file: %s: %s", config.c_str(),
                   std::strerror(errno));
}

} // namespace

std::optional<std::string> write_settings(const Theme* theme, const GameRule* game) {
    const std::optional<std::string>& config = entry_state.config_file_path;
    if (!config) return "No configuration file found";
    std::string text = settings_text(theme, game);
    // Through a link, the settings file goes beside the file it points to, which the
    // include line is read against.
    std::string target = link_target(*config);
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        return save_beside(*config, target, text);
    return save_new(*config, text);
}

void save_settings(const Theme* theme, const GameRule* game) {
    if (std::optional<std::string> failure = write_settings(theme, game))
        pause_message("%s", failure->c_str());
}

std::optional<std::string> data_file_path(std::string_view name, const char* program_path) {
    if (!program_path) return std::nullopt;
    std::string dir = program_dir(program_path);
    if (!is_install_bin_dir(dir) && dir_writable(dir)) return path_join(dir, name);
    // An installed program, or one whose directory takes no new files, keeps the
    // records in the player's data directory; without one the place beside the
    // program stays, and its failure is reported when the file is made.
    std::optional<std::string> data = player_data_dir();
    if (data && make_dirs(*data)) return path_join(*data, name);
    return path_join(dir, name);
}

bool make_dir(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
    if (mkdir(path.c_str(), 0777) == 0) return true;
    int error = errno;
    std::printf("%s: Creating directory failed: %s\n", path.c_str(), std::strerror(error));
    errno = error;
    return false;
}

bool make_dirs(const std::string& path) {
    std::string copy = path;
    // One trailing separator goes, unless it is the root itself.
    if (copy.size() > 1 && copy.back() == '/') copy.pop_back();
    for (size_t i = 1; i < copy.size(); i++) {
        if (copy[i] != '/') continue;
        if (!make_dir(copy.substr(0, i))) return false;
    }
    return make_dir(copy);
}

} // namespace qarn
