/*
 * Opens the terminal, plays deals in a loop and restores the terminal at the end. For each deal
 * run_game settles the seed, builds deck and table from it, hands them to play_game and frees them
 * again. game_start_state passes the seed, the colour choice and a message for the player on to
 * the play loop.
 */
#include "app/game_start.h"

#include <clocale>
#include <cstdio>
#include <ctime>

#include "app/play.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "engine/table.h"
#include "screen/colors.h"
#include "screen/end_signals.h"
#include "screen/glyphs.h"
#include "screen/terminal.h"
#include "solve/play_search.h"

namespace qarn {

GameStartState game_start_state;

void reset_game_start_state() {
    game_start_state = GameStartState{};
}

namespace {

// What a search for a winnable deal may take: each seed, and all of them.
constexpr double WINNABLE_SEED_SECONDS = 2;
constexpr double WINNABLE_SECONDS = 10;

// Refreshes at once, because the search that follows keeps the program busy and no frame is drawn
// meanwhile.
void show_search(const char* text) {
    term_erase();
    term_move(0, 0);
    term_printf("%s", text);
    term_refresh();
}

// The seed to deal with winnable_only set, from `seed`, the one the program would
// have dealt; a message for the deal when the solver did not win it. Only the end
// signals stop the search before its time.
uint16_t winnable_seed(const GameRule& game, uint16_t seed, bool asked) {
    SearchLimits limits;
    // The search looks at this flag while it runs, so the watch is stopped only after the last
    // search has returned.
    limits.stop_flag = start_watch(-1);
    char message[80] = "";
    if (asked) {
        show_search("Finding a winnable deal...");
        // A seed that was asked for gets the whole time, since no other seed is tried.
        limits.seconds = WINNABLE_SECONDS;
        SearchOutcome outcome = search_seed(game, seed, limits).outcome;
        if (outcome == SearchOutcome::not_winnable)
            std::snprintf(message, sizeof message, "Seed %u cannot be won", unsigned{seed});
        else if (outcome != SearchOutcome::won)
            std::snprintf(message, sizeof message, "Seed %u is not proven winnable",
                          unsigned{seed});
    } else {
        limits.seconds = WINNABLE_SEED_SECONDS;
        WinnableSeed found =
            find_winnable_seed(game, seed, WINNABLE_SECONDS, limits, [](int tried) {
                char text[80];
                std::snprintf(text, sizeof text, "Finding a winnable deal... (seeds tried: %d)",
                              tried);
                show_search(text);
            });
        // Taken over even without a win: the deal goes ahead with this seed and the message names
        // it.
        seed = found.seed;
        if (!found.won)
            std::snprintf(message, sizeof message, "No winnable deal found: seed %u",
                          unsigned{seed});
    }
    stop_watch();
    term_erase();
    // Set even when empty, so that a message from an earlier search cannot stay behind.
    game_start_state.deal_message = message;
    return seed;
}

} // namespace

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
    // Records what the terminal can really do, since theme changes and the final restoring go by
    // this field and not by the option.
    game_start_state.colors = colors;
    if (colors)
        setup_theme_colors(theme);
    else
        setup_mono_attributes();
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
    // Sends buffered text out before curses takes over the screen.
    std::fflush(stdout);

    // Must come before term_init, because curses takes its character encoding from the locale.
    std::setlocale(LC_ALL, "");
    term_init();
    set_up_game_screen(*theme, colors);

    bool asked = game_start_state.seed_asked;
    bool replay = false;
    for (;;) {
        // A replay keeps the seed of the deal before, which has already been through the search if
        // one was wanted.
        if (settings.winnable_only && !replay) seed = winnable_seed(*game, seed, asked);
        asked = false;
        game_start_state.seed = seed;
        Card* deck = new_shuffled_deck(*game, seed);
        Pile* table = new_game_table(*game, deck);
        game_start_state.games_started++;
        // Passed by address, so a game or theme chosen during play is used for the next deal and
        // for the restoring below.
        PlayResult result = play_game(&game, &theme, table);
        free_game_table(table);
        free_cards(deck);
        if (result == PlayResult::quit) break;
        replay = result == PlayResult::replay;
        // The count keeps two deals within one second apart. The sum wraps at 16 bits: 65535 + 3
        // gives seed 2.
        if (!replay)
            seed = static_cast<uint16_t>((std::time(nullptr) & 0xFFFF) +
                                         game_start_state.games_started);
    }

    if (game_start_state.colors) restore_theme_colors(*theme);
    term_end();
}

} // namespace qarn
