#include "screen/menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "screen/frame.h"
#include "screen/terminal.h"

namespace qarn {

MenuState menu_state;

namespace {

constexpr int KEY_LINE_FEED = 10, KEY_RETURN = 13, KEY_ESCAPE = 27, CONTROL_L = 12;

// The fixed drop-downs, one row per item.
struct FixedItem {
    int menu; // index of the bar entry
    const char* label;
    const char* key_text;
    int action;
};

constexpr const char* bar_titles[] = {"&File", "&Move", "&Game", "&Theme", "&Settings", "&Help"};
constexpr int GAME_MENU = 2, THEME_MENU = 3;

constexpr FixedItem fixed_items[] = {
    {0, "&Restart", "r", menu_action::restart},
    {0, "&Save config", nullptr, menu_action::save_config},
    {0, "&Quit", "q", menu_action::quit},
    {1, "&Undo", "u", menu_action::undo},
    {1, "&Redo", "U", menu_action::redo},
    {1, "&Auto", "a", menu_action::automatic},
    {1, "From &Stock", "s", menu_action::from_stock},
    {1, "From &Waste", "w", menu_action::from_waste},
    {4, "Smart &cursor", "^S", menu_action::smart_cursor},
    {4, "&Vertical stabilization", "^V", menu_action::vertical},
    {4, "&Change cursor", nullptr, menu_action::change_cursor},
    {4, "Show &score", "", menu_action::show_score},
    {4, "Show &menubar", "", menu_action::show_menubar},
    {5, "&How to play", "?", menu_action::how_to_play},
    {5, "&About qarn", "", menu_action::about},
};

// Bytes of the UTF-8 character that starts with byte c (1 for a stray byte).
size_t utf8_length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// The label without its "&" signs; the character after each "&" in bold when
// highlight is set.
void draw_menu_label(std::string_view label, bool highlight) {
    size_t i = 0;
    while (i < label.size()) {
        if (label[i] != '&') {
            size_t end = std::min(label.find('&', i), label.size());
            term_put_utf8(label.substr(i, end - i));
            i = end;
            continue;
        }
        if (++i >= label.size()) break;
        size_t n = std::min(utf8_length(static_cast<unsigned char>(label[i])), label.size() - i);
        if (highlight) term_bold(true);
        term_put_utf8(label.substr(i, n));
        if (highlight) term_bold(false);
        i += n;
    }
}

// The lowered character after the first "&" of a label, or -1.
int accelerator(std::string_view label) {
    size_t amp = label.find('&');
    if (amp == std::string_view::npos || amp + 1 >= label.size()) return -1;
    unsigned char c = static_cast<unsigned char>(label[amp + 1]);
    return c < 0x80 ? std::tolower(c) : c;
}

void erase_area(int row, int col, int height, int width) {
    if (height <= 0 || width <= 0) return;
    std::string blanks(static_cast<size_t>(width), ' ');
    for (int r = row; r < row + height; ++r)
        term_put_at(r, col, blanks);
}

void erase_dropdown(MenuState& state) {
    erase_area(state.erase_top, state.erase_left, state.erase_bottom - state.erase_top,
               state.erase_right - state.erase_left);
}

// Opens a bar entry with its first item highlighted (an unbuilt menu counts as
// having a first item, which its first opening keeps).
void open_entry(MenuState& state, int entry) {
    state.open_menu = entry;
    state.selected_item = 0;
    state.first_item = 0;
}

// How many items a drop-down with its top border on row r shows: all of them when
// the screen has room, else as many as fit above the last row with the border.
int shown_items(int r, int n) {
    return std::clamp(term_rows() - r - 2, 1, std::max(n, 1));
}

// Keeps first_item in range and, when `follow` is set, moves it so that the
// highlighted item is shown; otherwise the highlight moves into the part shown.
void scroll_dropdown(MenuState& state, int r, int n, bool follow) {
    int shown = shown_items(r, n);
    int& first = state.first_item;
    int& selected = state.selected_item;
    if (follow && selected >= 0) {
        if (selected < first) first = selected;
        if (selected >= first + shown) first = selected - shown + 1;
    }
    first = std::clamp(first, 0, std::max(n - shown, 0));
    if (!follow && selected >= 0) selected = std::clamp(selected, first, first + shown - 1);
}

// Draws the drop-down at (r, c), the part that fits on the screen, with an arrow in
// its top or bottom border where more items lie above or below. True when a pending
// click chose one of its items; a click on an arrow scrolls by the items shown.
bool draw_dropdown(int r, int c, const std::vector<MenuItem>& items, MenuState& state,
                   PendingClick& click) {
    int w = dropdown_width(items);
    int n = static_cast<int>(items.size());
    int shown = shown_items(r, n);
    int arrow_col = c + (w + 4) / 2;
    if (click.pending && (click.y == r || click.y == r + shown + 1) && click.x > c &&
        click.x < c + w + 3 && shown < n) {
        click.pending = false;
        state.first_item += click.y == r ? -shown : shown;
        scroll_dropdown(state, r, n, false);
    } else {
        scroll_dropdown(state, r, n, true);
    }
    int first = state.first_item;
    draw_box(r, c, shown + 2, w + 4, true);
    if (first > 0) term_put_utf8_at(r, arrow_col, "▲");
    if (first + shown < n) term_put_utf8_at(r + shown + 1, arrow_col, "▼");
    bool chosen = false;
    for (int i = first; i < first + shown && i < n; ++i) {
        int row = r + 1 + i - first;
        if (click.pending && click.y == row && click.x >= c + 1 && click.x <= c + 1 + w) {
            click.pending = false;
            state.selected_item = i;
            chosen = true;
        }
        bool selected = i == state.selected_item;
        if (selected) term_reverse(true);
        if (term_move(row, c + 1))
            term_printf(" %*s ", w, items[i].key_text ? items[i].key_text : "");
        if (term_move(row, c + 2)) draw_menu_label(items[i].label, state.selected_item >= 0);
        if (selected) term_reverse(false);
    }
    state.erase_bottom = r + shown + 2;
    state.erase_right = c + w + 4;
    return chosen;
}

bool label_less(const MenuItem& a, const MenuItem& b) {
    return std::lexicographical_compare(a.label.begin(), a.label.end(), b.label.begin(),
                                        b.label.end(), [](char x, char y) {
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

// Fills a Game or Theme menu from its whole catalogue, behind a "Loading..." box at
// column x of the bar. A game without a title is listed by its name.
void build_catalogue_menu(MenuEntry& entry, int x, MenuState& state) {
    draw_box(1, x - 1, 3, 14, true);
    term_put_at(2, x + 1, "Loading...");
    term_refresh();
    entry.items.clear();
    if (entry.source == MenuSource::games) {
        load_all_games();
        for (GameRule* game : list_games()) {
            const std::optional<std::string>& label = game->title ? game->title : game->name;
            entry.items.push_back({label.value_or(""), nullptr, menu_action::game, game, nullptr});
        }
    } else {
        load_all_themes();
        for (Theme* theme : list_themes())
            entry.items.push_back(
                {theme->name.value_or(""), nullptr, menu_action::theme, nullptr, theme});
    }
    std::stable_sort(entry.items.begin(), entry.items.end(), label_less);
    entry.built = true;
    if (state.selected_item >= 0) state.selected_item = entry.items.empty() ? -1 : 0;
}

// Chooses the highlighted item: closes the menu and returns its action.
int choose_item(MenuState& state, ChosenItem& chosen) {
    const MenuItem& item = state.bar[state.open_menu].items[state.selected_item];
    chosen.game = item.game;
    chosen.theme = item.theme;
    close_menu(state);
    return item.action;
}

} // namespace

void reset_menu_state() {
    menu_state = MenuState{};
    for (int i = 0; i < static_cast<int>(std::size(bar_titles)); ++i) {
        MenuEntry entry{bar_titles[i], MenuSource::fixed, true, {}};
        if (i == GAME_MENU || i == THEME_MENU) {
            entry.source = i == GAME_MENU ? MenuSource::games : MenuSource::themes;
            entry.built = false;
        }
        for (const FixedItem& item : fixed_items)
            if (item.menu == i) entry.items.push_back({item.label, item.key_text, item.action});
        menu_state.bar.push_back(std::move(entry));
    }
}

int menu_bar_width() {
    int width = 1;
    for (std::string_view title : bar_titles)
        width += static_cast<int>(title.size()) + 2 -
                 static_cast<int>(std::count(title.begin(), title.end(), '&'));
    return width;
}

int dropdown_width(const std::vector<MenuItem>& items) {
    int w = 0;
    for (const MenuItem& item : items) {
        int width = static_cast<int>(item.label.size());
        if (item.key_text) width += static_cast<int>(std::strlen(item.key_text)) + 2;
        w = std::max(w, width);
    }
    return w;
}

void close_menu(MenuState& state) {
    state.open_menu = -1;
    state.selected_item = -1;
    state.first_item = 0;
    erase_dropdown(state);
    if (!settings.show_menu && term_move(0, 0)) term_clear_to_eol();
}

void open_menu_by_letter(int letter, MenuState& state) {
    for (int i = 0; i < static_cast<int>(state.bar.size()); ++i) {
        if (accelerator(state.bar[i].label) == letter) {
            open_entry(state, i);
            return;
        }
    }
}

int menu_step(MenuState& state, ChosenItem& chosen, PendingClick& click) {
    if (state.bar.empty()) reset_menu_state();
    state.erase_top = 1;
    state.erase_left = state.erase_bottom = state.erase_right = 0;
    if (!settings.show_menu && state.open_menu < 0) {
        click.pending = false;
        return menu_action::none;
    }
    const int entries = static_cast<int>(state.bar.size());
    for (;;) {
        // The bar, with the open title and its drop-down.
        bool chosen_by_click = false;
        term_move(0, 0);
        term_put_utf8(" ");
        for (int i = 0; i < entries; ++i) {
            MenuEntry& entry = state.bar[i];
            int x_start = term_cursor_col();
            bool open = i == state.open_menu;
            if (open) term_reverse(true);
            term_put_utf8(" ");
            draw_menu_label(entry.label, state.selected_item < 0);
            term_put_utf8(" ");
            if (open) term_reverse(false);
            int x_end = term_cursor_col();
            if (open) {
                if (!entry.built) {
                    build_catalogue_menu(entry, x_start, state);
                    // Reading the catalogue may have printed on the terminal: repaint
                    // all of it, the table first, with the menu still open.
                    term_clear();
                    return menu_action::redraw;
                }
                chosen_by_click = draw_dropdown(1, x_start - 1, entry.items, state, click);
                term_move(0, x_end);
            }
            if (click.pending && click.y == 0 && click.x >= x_start && click.x <= x_end) {
                state.selected_item = -1;
                if (state.open_menu != i) state.first_item = 0;
                state.open_menu = i;
                click.pending = false;
                erase_dropdown(state);
                return menu_action::redraw;
            }
        }
        if (state.open_menu < 0) {
            click.pending = false;
            return menu_action::none;
        }
        if (click.pending) {
            close_menu(state);
            return menu_action::redraw;
        }

        int key = chosen_by_click ? KEY_LINE_FEED : term_read_key();
        click.pending = false;
        const std::vector<MenuItem>& items = state.bar[state.open_menu].items;
        const int n = static_cast<int>(items.size());
        switch (key) {
        case KEY_LINE_FEED:
        case KEY_RETURN:
            if (state.selected_item >= 0 && state.selected_item < n)
                return choose_item(state, chosen);
            if (n > 0) state.selected_item = 0;
            break;
        case KEY_ESCAPE:
        case term_key::f(10):
        case term_key::end_of_input: close_menu(state); return menu_action::redraw;
        case term_key::resize:
        case CONTROL_L:
            // Repaint the table at its new size; the menu stays open.
            term_clear();
            return menu_action::redraw;
        case term_key::down:
            if (n > 0)
                state.selected_item = state.selected_item < 0 ? 0 : (state.selected_item + 1) % n;
            break;
        case term_key::up:
            if (n > 0)
                state.selected_item = state.selected_item > 0 ? state.selected_item - 1 : n - 1;
            break;
        case term_key::left:
        case term_key::right:
            erase_dropdown(state);
            open_entry(state,
                       (state.open_menu + (key == term_key::left ? entries - 1 : 1)) % entries);
            return menu_action::redraw;
        case term_key::mouse: {
            MouseEvent event;
            if (!term_read_mouse(event)) break;
            if (event.left_click) {
                click = {true, event.x, event.y};
            } else if (event.wheel_up || event.wheel_down) {
                // The wheel scrolls the list by one item; the highlight stays in view.
                state.first_item += event.wheel_up ? -1 : 1;
                scroll_dropdown(state, 1, n, false);
            }
            break;
        }
        default:
            if (state.selected_item >= 0) {
                for (int i = 0; i < n; ++i) {
                    if (accelerator(items[i].label) != key) continue;
                    state.selected_item = i;
                    return choose_item(state, chosen);
                }
            } else {
                for (int i = 0; i < entries; ++i) {
                    if (accelerator(state.bar[i].label) != key) continue;
                    erase_dropdown(state);
                    open_entry(state, i);
                    return menu_action::redraw;
                }
            }
            break;
        }
    }
}

} // namespace qarn
