// The menu bar on the top row and its six drop-downs. The play loop calls menu_step
// once per iteration after the table is drawn: with no menu open it draws the bar
// (when shown) and returns 0; with a menu open it draws the bar and the drop-down
// over the table, reads keys itself and returns when something changed or an item
// was chosen. The Game and Theme drop-downs list the catalogues and are built the
// first time they open; their items refer to the catalogues' records.
#pragma once

#include <string>
#include <vector>

#include "config/game_records.h"
#include "config/theme_records.h"

namespace qarn {

// Actions of the drop-down items, as menu_step returns them.
namespace menu_action {
constexpr int none = 0; // no menu is open
constexpr int redraw = -1;
constexpr int game = -2;
constexpr int theme = -3;
constexpr int restart = 1, save_config = 2, quit = 3, undo = 4, redo = 5, automatic = 6,
              from_stock = 7, from_waste = 8, smart_cursor = 9, vertical = 10, change_cursor = 11,
              show_score = 12, show_menubar = 13, how_to_play = 14, about = 15;
} // namespace menu_action

struct MenuItem {
    std::string label;    // the character after "&" is the accelerator; "&" is not shown
    const char* key_text; // shown at the right edge; null shows nothing and adds no width
    int action = 0;
    GameRule* game = nullptr; // the game of a Game menu item
    Theme* theme = nullptr;   // the theme of a Theme menu item
};

enum class MenuSource { fixed, games, themes };

// One title of the bar with its drop-down.
struct MenuEntry {
    const char* label;
    MenuSource source = MenuSource::fixed;
    bool built = true; // false while a catalogue menu still waits for its first opening
    std::vector<MenuItem> items;
};

// The bar and what is open. open_menu and selected_item are indexes, -1 for none:
// with no item highlighted the menu is in bar mode (letters choose titles).
struct MenuState {
    std::vector<MenuEntry> bar;
    int open_menu = -1;
    int selected_item = -1;
    // A drop-down taller than the screen shows the items from this one on; it scrolls
    // so that the highlighted item stays in view.
    int first_item = 0;
    // The screen area that closing or switching the drop-down erases.
    int erase_top = 1, erase_left = 0, erase_bottom = 0, erase_right = 0;
};

extern MenuState menu_state;
// Closes any menu and rebuilds the bar with unbuilt Game and Theme menus.
void reset_menu_state();

// A left click that the menu bar has not handled yet, in screen coordinates.
struct PendingClick {
    bool pending = false;
    int x = 0, y = 0;
};

// What a Game or Theme item hands to the play loop.
struct ChosenItem {
    GameRule* game = nullptr;
    Theme* theme = nullptr;
};

// One step of the menu bar; the result is a menu_action.
int menu_step(MenuState& state, ChosenItem& chosen, PendingClick& click);
// Opens the first title whose accelerator, lowered, is the letter, with its first
// item highlighted; nothing when none matches.
void open_menu_by_letter(int letter, MenuState& state);
void close_menu(MenuState& state);

// The columns the bar takes on row 0: a space, then each title between two spaces.
int menu_bar_width();

// The inner width of a drop-down: the longest label in bytes ("&" included) plus the
// key text and two columns where an item has one. The box is 4 columns wider.
int dropdown_width(const std::vector<MenuItem>& items);

} // namespace qarn
