#include "config/config_file.h"

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/catalogue.h"
#include "config/file_io.h"
#include "config/game_parser.h"
#include "config/lexer.h"
#include "config/theme_parser.h"

namespace qarn {

Settings settings;
void reset_settings() {
    settings = Settings{};
}

ConfigVariables config_variables;
void reset_config_variables() {
    config_variables = ConfigVariables{};
}

const std::string* get_config_var(std::string_view name) {
    const auto& entries = config_variables.entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->name == name) return &it->value;
    return nullptr;
}

void set_config_var(std::string_view name, std::string_view value) {
    config_variables.entries.push_back(ConfigVariable{std::string(name), std::string(value)});
}

// Paths

std::string path_join(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

bool is_absolute_path(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

std::string resolve_path(std::string_view dir, std::string_view name) {
    return is_absolute_path(name) ? std::string(name) : path_join(dir, name);
}

bool file_exists(const std::string& path) {
    // Only a regular file is opened: opening a FIFO waits for a writer, and opening a
    // device may act on it. Anything else that is not a directory exists for the
    // caller, whose read then refuses it with a message.
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
    if (!S_ISREG(info.st_mode)) return true;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool is_regular_file(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string dir_part(std::string_view path) {
    size_t last = path.rfind('/');
    if (last == std::string_view::npos) return ".";
    if (last == 0) return "/";
    return std::string(path.substr(0, last));
}

namespace {

constexpr Keyword top_level_keywords[] = {
    {"theme", KW_THEME},
    {"game", KW_GAME},
    {"include", KW_INCLUDE},
    {"theme_dir", KW_THEME_DIR},
    {"game_dir", KW_GAME_DIR},
    {"default_game", KW_DEFAULT_GAME},
    {"default_theme", KW_DEFAULT_THEME},
    {"scores", KW_SCORES},
    {"scores_file", KW_SCORES_FILE},
    {"stats", KW_STATS},
    {"stats_file", KW_STATS_FILE},
    {"show_score", KW_SHOW_SCORE},
    {"smart_cursor", KW_SMART_CURSOR},
    {"keep_vertical_position", KW_KEEP_VERTICAL_POSITION},
    {"alt_cursor", KW_ALT_CURSOR},
    {"show_menu", KW_SHOW_MENU},
    {"winnable_only", KW_WINNABLE_ONLY},
};
constexpr KeywordTable top_level_table{top_level_keywords};
static_assert(top_level_table.multiplier != 0, "every keyword has a slot of its own");

struct IntSetting {
    KeywordId id;
    int Settings::*field;
};

constexpr std::array<IntSetting, 8> int_settings{{
    {KW_SCORES, &Settings::scores},
    {KW_STATS, &Settings::stats},
    {KW_SHOW_SCORE, &Settings::show_score},
    {KW_SMART_CURSOR, &Settings::smart_cursor},
    {KW_KEEP_VERTICAL_POSITION, &Settings::keep_vertical_position},
    {KW_ALT_CURSOR, &Settings::alt_cursor},
    {KW_SHOW_MENU, &Settings::show_menu},
    {KW_WINNABLE_ONLY, &Settings::winnable_only},
}};

// Set when a nested include has been refused for depth: the files still being read
// inside the outermost one then include nothing more, so that a file including
// itself twice does not multiply into 2^64 reads. Cleared whenever reading is back
// in the outermost file.
struct IncludeNesting {
    bool overflowed = false;
};
IncludeNesting nesting;

// Reports and refuses a read that would nest too deeply; false when it may go on.
bool refuse_nesting(const std::string& path) {
    if (reader_state.include_depth < MAX_INCLUDE_DEPTH) return false;
    report_error("%s: error: %s", path.c_str(), "includes nested too deeply");
    nesting.overflowed = true;
    return true;
}

// An open configuration file, closed when it goes.
struct OpenFile {
    int fd = -1;
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// Opens a regular file for reading without waiting on it (open_regular: looked at
// first unless the caller has just looked). Returns the reason for a refusal or
// failure, or null with file and size set.
const char* open_regular_file(const std::string& path, bool checked, OpenFile& file,
                              uint64_t& size) {
    int error = 0;
    struct stat info;
    file.fd = open_regular(path, O_RDONLY, error, info, checked);
    if (file.fd < 0) return open_error_text(error);
    size = static_cast<uint64_t>(info.st_size);
    return nullptr;
}

void read_include(Source& src, const std::string& dir) {
    std::string path = resolve_path(dir, read_value(src));
    if (nesting.overflowed && reader_state.include_depth > 1) return;
    // A failed nested read leaves the error flag set, which counts for this file.
    read_config_file(path);
}

// Reads past the value of a top-level keyword other than a block without using it.
void skip_value(Source& src, KeywordId id) {
    for (const IntSetting& setting : int_settings)
        if (setting.id == id) {
            read_int(src);
            return;
        }
    read_value(src);
}

// top level: { keyword value | `theme` block | `game` block }
void read_top_level(Source& src, const std::string& dir, ConfigRole role) {
    for (;;) {
        KeywordId id = read_keyword(src, top_level_table);
        if (role == ConfigRole::definitions && id != KW_NONE && id != KW_UNDEFINED &&
            id != KW_THEME && id != KW_GAME) {
            std::string_view word;
            for (const Keyword& k : top_level_keywords)
                if (k.id == id) word = k.text;
            report_error("not allowed in a game or theme file: %.*s", static_cast<int>(word.size()),
                         word.data());
            skip_value(src, id);
            continue;
        }
        switch (id) {
        case KW_NONE: return;
        case KW_UNDEFINED: break;
        case KW_THEME: parse_theme(src); break;
        case KW_GAME: parse_game(src); break;
        case KW_INCLUDE: read_include(src, dir); break;
        case KW_GAME_DIR: add_game_dir(dir, read_value(src)); break;
        case KW_THEME_DIR: add_theme_dir(dir, read_value(src)); break;
        case KW_DEFAULT_GAME: set_config_var("default_game", read_value(src)); break;
        case KW_DEFAULT_THEME: set_config_var("default_theme", read_value(src)); break;
        case KW_SCORES_FILE: settings.scores_file = resolve_path(dir, read_value(src)); break;
        case KW_STATS_FILE: settings.stats_file = resolve_path(dir, read_value(src)); break;
        default:
            for (const IntSetting& setting : int_settings)
                if (setting.id == id) settings.*setting.field = read_int(src);
            break;
        }
    }
}

// Reads one source as the file `path`, whose relative paths are taken against `dir`.
// The reader state of the enclosing file (or of no file) is restored afterwards, and
// an error here counts for it too.
bool read_source(const std::string& path, const std::string& dir, Source src, ConfigRole role) {
    ReaderState& r = reader_state;
    if (r.include_depth == 0) nesting.overflowed = false;
    ReaderState outer = r;
    r.file_name = path;
    r.line = 1;
    r.column = 1;
    r.column_before_newline = 1;
    r.error = false;
    ++r.include_depth;

    read_top_level(src, dir, role);

    bool failed = r.error;
    r = std::move(outer);
    r.error = r.error || failed;
    if (r.include_depth <= 1) nesting.overflowed = false;
    return !failed;
}

// Reads the open file `path` of `size` bytes, or reports the failure that keeps it
// from being read.
bool read_open_file(const std::string& path, ConfigRole role, const OpenFile& file, uint64_t size,
                    const char* failure) {
    if (!failure && !claim_lexed_bytes(size)) failure = MSG_TOO_MUCH_CONFIGURATION;
    if (failure) {
        report_error("%s: error: %s", path.c_str(), failure);
        return true;
    }
    Source src;
    src.fd = file.fd;
    src.file_size = static_cast<size_t>(size);
    // A file that is a link names paths from where the file really is, as a copy of
    // it there would, and the settings saved through the link are written there. A
    // file of definitions names no paths: it is spared the look at the link.
    std::string dir =
        role == ConfigRole::definitions ? dir_part(path) : dir_part(link_target(path));
    return read_source(path, dir, std::move(src), role);
}

bool read_file(const std::string& path, ConfigRole role, bool checked) {
    if (refuse_nesting(path)) return true;
    OpenFile file;
    uint64_t size = 0;
    const char* failure = open_regular_file(path, checked, file, size);
    return read_open_file(path, role, file, size, failure);
}

} // namespace

bool read_config_file(const std::string& path, ConfigRole role) {
    return read_file(path, role, false);
}

bool read_checked_config_file(const std::string& path, ConfigRole role) {
    return read_file(path, role, true);
}

PresentFile read_config_file_if_present(const std::string& path, ConfigRole role) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return PresentFile::absent;
    if (!S_ISREG(info.st_mode)) {
        read_config_file(path, role); // refused with its message, without an open
        return PresentFile::refused;
    }
    // Opened without another look first; once open, refused if swapped meanwhile.
    OpenFile file;
    int error = 0;
    file.fd = open_regular(path, O_RDONLY, error, info, true);
    bool refused = error == NOT_REGULAR_FILE || error == EISDIR;
    if (file.fd < 0 && !refused) return PresentFile::absent;
    if (refuse_nesting(path)) return PresentFile::read;
    uint64_t size = static_cast<uint64_t>(info.st_size);
    read_open_file(path, role, file, size, file.fd < 0 ? open_error_text(error) : nullptr);
    return PresentFile::read;
}

bool read_config_text(const std::string& path, std::string text, ConfigRole role) {
    if (refuse_nesting(path)) return true;
    if (!claim_lexed_bytes(text.size())) {
        report_error("%s: error: %s", path.c_str(), MSG_TOO_MUCH_CONFIGURATION);
        return true;
    }
    return read_source(path, dir_part(path), Source{std::move(text), 0}, role);
}

} // namespace qarn
