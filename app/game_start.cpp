#include "app/game_start.h"

#include <clocale>
#include <cstdio>
#include <ctime>

#include "app/play.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "engine/table.h"
#include "screen/colors.h"
#include "screen/glyphs.h"
#include "screen/terminal.h"

namespace qarn {

GameStartState game_start_state;

void reset_game_start_state() {
    game_start_state = GameStartState{};
}

void prepare_theme(Theme& theme) {
    if (theme.utf8) {
        std::printf("Converting UTF8 theme\n");
        convert_theme_utf8(theme);
    }
    if (settings.show_menu && theme.y_margin < 2) theme.y_margin = 2;
}

void set_up_game_screen(Theme& theme, bool colors) {
    // A terminal without colours is treated like -m: no palette or pair work.
    colors = colors && term_start_colors();
    game_start_state.colors = colors;
    if (colors) setup_theme_colors(theme);
    term_raw();
    term_clear();
    term_cursor_visibility(settings.alt_cursor ? 0 : 1);
    term_keypad(true);
    term_noecho();
    term_enable_mouse_clicks();
    term_set_escdelay(25);
}

void run_game(GameRule* game, Theme* theme, bool colors, uint16_t seed) {
    prepare_theme(*theme);
    std::fflush(stdout);

    std::setlocale(LC_ALL, "");
    term_init();
    set_up_game_screen(*theme, colors);

    for (;;) {
        Card* deck = new_shuffled_deck(*game, seed);
        Pile* table = new_game_table(*game, deck);
        game_start_state.games_started++;
        PlayResult result = play_game(&game, &theme, table);
        free_game_table(table);
        free_cards(deck);
        if (result == PlayResult::quit) break;
        seed =
            static_cast<uint16_t>((std::time(nullptr) & 0xFFFF) + game_start_state.games_started);
    }

    if (game_start_state.colors) restore_theme_colors(*theme);
    term_end();
}

} // namespace qarn
