// The catalogues of games and themes: what has been registered, the game and theme
// directories, and lookup by name with lazy loading from those directories. The
// catalogues own every registered record; a record found stays valid for the run
// whether or not a list still shows it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/game_records.h"
#include "config/theme_records.h"

namespace qarn {

// Records one run keeps: far beyond any real library, and small enough that what a
// configuration can make of them stays within memory.
constexpr size_t MAX_GAMES = 2000;
constexpr size_t MAX_THEMES = 1000;

struct Catalogues {
    std::vector<std::unique_ptr<GameRule>> games_owned; // every game ever registered
    std::vector<std::unique_ptr<Theme>> themes_owned;
    std::vector<GameRule*> game_list; // registration order; emptied by a lazy read
    std::vector<Theme*> theme_list;
    std::vector<std::string> game_dirs;  // newest first, each directory once
    std::vector<std::string> theme_dirs; // newest first, each directory once
    // Beside each directory of the lists, what tells it apart: its canonical path
    // where it exists, else the path as named.
    std::vector<std::string> game_dir_keys;
    std::vector<std::string> theme_dir_keys;
    bool games_refused = false; // a game past MAX_GAMES was reported
    bool themes_refused = false;
};

// Never destroyed: its records are in use until the process ends, and releasing them
// one by one as it ends would only cost time.
extern Catalogues& catalogues;
void reset_catalogues();

// Puts a directory at the head of the list: value when it is absolute, else value
// joined to base (the directory of the file that names it). A directory already in
// the list, under this name or another, moves to the head instead of being listed
// twice, so that files naming it again and again cannot make it read again and again.
void add_game_dir(std::string_view base, std::string_view value);
void add_theme_dir(std::string_view base, std::string_view value);
// Keeps the record when it has a name and the run keeps fewer than MAX_GAMES (or
// MAX_THEMES) records of its kind; drops it otherwise, reporting the first refusal.
void register_game(std::unique_ptr<GameRule> game);
void register_theme(std::unique_ptr<Theme> theme);
GameRule* find_game(std::string_view name);
Theme* find_theme(std::string_view name);
// find_*, then the file of that name in each directory, then every file (with a
// warning). Each lazy read empties the list; the record found stays valid.
GameRule* get_game(std::string_view name);
Theme* get_theme(std::string_view name);
// Reads every directory, newest first, then empties the directory list.
void load_all_games();
void load_all_themes();
const std::vector<GameRule*>& list_games();
const std::vector<Theme*>& list_themes();
// Reads every regular file of a directory whose name does not begin with a dot, in
// byte order of the names; a directory that cannot be opened is skipped silently.
void load_directory(const std::string& path);

} // namespace qarn
