#include "config/catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

#include "config/config_file.h"
#include "config/lexer.h"

namespace qarn {

Catalogues& catalogues = *new Catalogues;
void reset_catalogues() {
    catalogues = Catalogues{};
}

namespace {

void add_dir(std::vector<std::string>& dirs, std::vector<std::string>& keys, std::string_view base,
             std::string_view value) {
    std::string path = resolve_path(base, value);
    auto at = std::find(dirs.begin(), dirs.end(), path);
    std::string key;
    if (at != dirs.end()) {
        key = keys[static_cast<size_t>(at - dirs.begin())];
    } else {
        char* canonical = realpath(path.c_str(), nullptr);
        key = canonical ? canonical : path;
        std::free(canonical);
        auto same = std::find(keys.begin(), keys.end(), key);
        at = dirs.begin() + (same - keys.begin());
    }
    if (at != dirs.end()) {
        // Already listed: it moves to the head, as the newest, under its first name.
        auto i = at - dirs.begin();
        std::rotate(dirs.begin(), at, at + 1);
        std::rotate(keys.begin(), keys.begin() + i, keys.begin() + i + 1);
        return;
    }
    dirs.insert(dirs.begin(), std::move(path));
    keys.insert(keys.begin(), std::move(key));
}

// Keeps a named record unless the run already keeps `limit` of its kind; the first
// refusal is reported, with `kind` as the plural word.
template <typename Record>
void register_record(std::unique_ptr<Record> record, std::vector<std::unique_ptr<Record>>& owned,
                     std::vector<Record*>& list, size_t limit, const char* kind, bool& reported) {
    if (!record || !record->name) return;
    if (owned.size() >= limit) {
        if (!reported) report_error("more than %zu %s in one run", limit, kind);
        reported = true;
        return;
    }
    list.push_back(record.get());
    owned.push_back(std::move(record));
}

template <typename Record>
Record* find_record(const std::vector<Record*>& list, std::string_view name) {
    for (Record* record : list)
        if (*record->name == name) return record;
    return nullptr;
}

// Reads each directory of a copy of the list, newest first, then empties the list;
// directories named by the files read meanwhile are dropped with it.
void load_all(std::vector<std::string>& dirs, std::vector<std::string>& keys) {
    const std::vector<std::string> reading = dirs;
    for (const std::string& dir : reading)
        load_directory(dir);
    dirs.clear();
    keys.clear();
}

// The lookup shared by games and themes; `kind` is the word of the warning.
template <typename Record>
Record* lazy_lookup(std::string_view name, std::vector<Record*>& list,
                    std::vector<std::string>& dirs, std::vector<std::string>& keys,
                    const char* kind) {
    if (Record* found = find_record(list, name)) return found;
    const std::vector<std::string> searching = dirs; // reading may add directories
    for (const std::string& dir : searching) {
        std::string path = path_join(dir, name);
        if (read_config_file_if_present(path, ConfigRole::definitions) != PresentFile::read)
            continue;
        Record* found = find_record(list, name);
        list.clear();
        if (found) return found;
    }
    std::printf("Warning: file \"%s\" not found, searching all %s files\n",
                std::string(name).c_str(), kind);
    load_all(dirs, keys);
    return find_record(list, name);
}

} // namespace

void add_game_dir(std::string_view base, std::string_view value) {
    add_dir(catalogues.game_dirs, catalogues.game_dir_keys, base, value);
}

void add_theme_dir(std::string_view base, std::string_view value) {
    add_dir(catalogues.theme_dirs, catalogues.theme_dir_keys, base, value);
}

void register_game(std::unique_ptr<GameRule> game) {
    register_record(std::move(game), catalogues.games_owned, catalogues.game_list, MAX_GAMES,
                    "games", catalogues.games_refused);
}

void register_theme(std::unique_ptr<Theme> theme) {
    register_record(std::move(theme), catalogues.themes_owned, catalogues.theme_list, MAX_THEMES,
                    "themes", catalogues.themes_refused);
}

GameRule* find_game(std::string_view name) {
    return find_record(catalogues.game_list, name);
}
Theme* find_theme(std::string_view name) {
    return find_record(catalogues.theme_list, name);
}

GameRule* get_game(std::string_view name) {
    return lazy_lookup(name, catalogues.game_list, catalogues.game_dirs, catalogues.game_dir_keys,
                       "game");
}

Theme* get_theme(std::string_view name) {
    return lazy_lookup(name, catalogues.theme_list, catalogues.theme_dirs,
                       catalogues.theme_dir_keys, "theme");
}

void load_all_games() {
    load_all(catalogues.game_dirs, catalogues.game_dir_keys);
}
void load_all_themes() {
    load_all(catalogues.theme_dirs, catalogues.theme_dir_keys);
}

const std::vector<GameRule*>& list_games() {
    return catalogues.game_list;
}
const std::vector<Theme*>& list_themes() {
    return catalogues.theme_list;
}

void load_directory(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    // Each name with whether the listing says it is a regular file, which spares a
    // stat for most entries (links and filesystems that do not say are looked at).
    struct Entry {
        std::string name;
        bool regular;
    };
    std::vector<Entry> entries;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') entries.push_back({entry->d_name, entry->d_type == DT_REG});
    closedir(dir);
    // Byte order, so that listings and shadowing do not depend on the filesystem. The
    // entries are sorted by their first eight bytes as a number, which orders as the
    // bytes do (a name holds no NUL byte), and by the rest of the name where those agree.
    struct Place {
        uint64_t key;
        size_t entry;
    };
    std::vector<Place> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        uint64_t key = 0;
        for (size_t b = 0; b < 8; ++b)
            key = key << 8 | (b < entries[i].name.size() ? uint8_t(entries[i].name[b]) : 0u);
        order.push_back({key, i});
    }
    std::sort(order.begin(), order.end(), [&entries](const Place& a, const Place& b) {
        return a.key != b.key ? a.key < b.key : entries[a.entry].name < entries[b.entry].name;
    });
    std::string file = path_join(path, "");
    const size_t dir_length = file.size();
    for (const Place& place : order) {
        const Entry& entry = entries[place.entry];
        file.resize(dir_length);
        file += entry.name;
        struct stat info;
        if (!entry.regular && (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) continue;
        read_checked_config_file(file, ConfigRole::definitions);
    }
}

} // namespace qarn
