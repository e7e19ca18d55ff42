// The work of one key in the play loop: the real play_game reads keys from a file on
// a virtual terminal and, after each, redraws the table of a dealt two-deck game.
// Every key deals a card from the stock (a successful change of the table, with its
// redraw), so a key stands for one move. Runs at 80x25 and 200x60, once with the
// loop's redraw (the screen erased, only changed cells sent to the terminal) and once
// with a full repaint after every change, and prints the time and the bytes sent per
// move of both, with their ratios. Usage: play_bench [moves].
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/play.h"
#include "bench/bench_support.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/table.h"
#include "screen/colors.h"
#include "screen/glyphs.h"
#include "screen/menu.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace {

using namespace qarn;
using bench::cpu_seconds;
using bench::two_deck_game;

struct Figures {
    double seconds_per_move = 0;
    double bytes_per_move = 0;
};

// Plays `moves` stock deals through play_game; the keys come from keys_path.
Figures run(GameRule& game, Theme& theme, const char* keys_path, int rows, int cols, int moves,
            bool full_repaint) {
    Figures figures;
    if (!term_open_virtual("xterm-256color", rows, cols, keys_path)) {
        std::fprintf(stderr, "cannot open a virtual xterm-256color terminal\n");
        std::exit(1);
    }
    if (term_start_colors()) setup_theme_colors(theme);
    terminal_state.repaint_on_erase = full_repaint;
    reset_view_state();
    reset_menu_state();
    reset_engine_state();
    Card* deck = new_shuffled_deck(game, 1234);
    Pile* table = new_game_table(game, deck);
    GameRule* current_game = &game;
    Theme* current_theme = &theme;
    long bytes = term_virtual_output_bytes();
    double start = cpu_seconds();
    play_game(&current_game, &current_theme, table);
    figures.seconds_per_move = (cpu_seconds() - start) / moves;
    figures.bytes_per_move = static_cast<double>(term_virtual_output_bytes() - bytes) / moves;
    Pile* waste = table;
    while (pile_kind(waste) != PileKind::waste)
        waste = waste->next;
    if (pile_empty(waste)) {
        std::fprintf(stderr, "play_bench: the keys did not reach the play loop\n");
        std::exit(1);
    }
    free_game_table(table);
    free_cards(deck);
    term_close_virtual();
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    int moves = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (moves <= 0) moves = 2000;
    std::setlocale(LC_ALL, "C.UTF-8");
    Theme* theme = bench::classic_theme();
    if (!theme) return 1;

    char keys_path[] = "/tmp/qarn-play-bench.XXXXXX";
    int fd = mkstemp(keys_path);
    std::FILE* keys = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!keys) {
        std::perror("play_bench: keys file");
        return 1;
    }
    for (int i = 0; i < moves; ++i)
        std::fputc('s', keys);
    std::fclose(keys);

    GameRule game = two_deck_game();
    const int sizes[][2] = {{25, 80}, {60, 200}};
    for (const auto& size : sizes) {
        Figures loop = run(game, *theme, keys_path, size[0], size[1], moves, false);
        Figures full = run(game, *theme, keys_path, size[0], size[1], moves, true);
        std::printf("%dx%d, %d moves: loop %.1f us and %.0f bytes per move; full repaint %.1f us "
                    "and %.0f bytes; ratios (loop / full) time %.2f, bytes %.2f\n",
                    size[1], size[0], moves, loop.seconds_per_move * 1e6, loop.bytes_per_move,
                    full.seconds_per_move * 1e6, full.bytes_per_move,
                    loop.seconds_per_move / full.seconds_per_move,
                    loop.bytes_per_move / full.bytes_per_move);
    }
    std::remove(keys_path);
    return 0;
}
