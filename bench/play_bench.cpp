// The work of one key in the play loop: the real play_game reads keys from a file on
// a virtual xterm-256color terminal and, after each, redraws the table of a dealt
// two-deck game in the bundled classic theme. Two figures, each against its floor:
// - a card move (the key s deals a card from the stock: a change of the table and its
//   redraw) at 300x100 against the same move at 80x25: the table is the same, so the
//   move should cost the same whatever the size of the terminal; processor time per
//   move, the median of paired rounds;
// - the bytes sent for a key that only moves the cursor (l and h in turn, between the
//   first two piles) against the ideal for what changed, the shortest sequence of the
//   terminal's that moves its cursor there.
// Also shown for comparison: time and bytes per move when every change repaints the
// whole screen. Usage: play_bench [moves] [rounds]
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_start.h"
#include "app/play.h"
#include "bench/bench_support.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/table.h"
#include "screen/colors.h"
#include "screen/draw.h"
#include "screen/glyphs.h"
#include "screen/menu.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace {

using namespace qarn;
using bench::cpu_seconds;
using bench::two_deck_game;

struct Figures {
    double seconds = 0;
    long bytes = 0;
};

// Plays the keys of keys_path through play_game on a virtual terminal of that size.
Figures play(GameRule& game, Theme& theme, const std::string& keys_path, int rows, int cols,
             bool full_repaint) {
    if (!term_open_virtual("xterm-256color", rows, cols, keys_path.c_str())) {
        std::fprintf(stderr, "cannot open a virtual xterm-256color terminal\n");
        std::exit(1);
    }
    set_up_game_screen(theme, true); // the modes of the game screen: no echo, keypad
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
    Figures figures{cpu_seconds() - start, term_virtual_output_bytes() - bytes};
    free_game_table(table);
    free_cards(deck);
    term_close_virtual();
    return figures;
}

std::string write_keys(const char* name, const std::string& keys) {
    std::string path = std::string("/tmp/qarn-play-bench-") + name + "." + std::to_string(getpid());
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out || std::fwrite(keys.data(), 1, keys.size(), out) != keys.size() ||
        std::fclose(out) != 0) {
        std::perror("play_bench: keys file");
        std::exit(1);
    }
    return path;
}

// The length of a capability with its parameters, or a large number when the terminal
// lacks it.
size_t length_of(const char* name, int a = 0, int b = 0) {
    char* cap = tigetstr(name);
    if (!cap || cap == reinterpret_cast<char*>(-1)) return 1000;
    const char* text = std::strchr(cap, '%') ? tiparm(cap, a, b) : cap;
    return text ? std::strlen(text) : 1000;
}

// The fewest bytes that move the terminal's cursor from one cell to another on the
// same row: an absolute move, a move to a column, a move by a count, or single steps.
size_t shortest_move(int row, int from_col, int to_col) {
    int n = std::abs(to_col - from_col);
    bool right = to_col > from_col;
    return std::min({length_of("cup", row, to_col), length_of("hpa", to_col),
                     length_of(right ? "cuf" : "cub", n), n * length_of(right ? "cuf1" : "cub1")});
}

} // namespace

int main(int argc, char** argv) {
    int moves = argc > 1 ? std::atoi(argv[1]) : 2000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    if (moves <= 0) moves = 2000;
    if (rounds <= 0) rounds = 7;
    std::setlocale(LC_ALL, "C.UTF-8");
    Theme* theme = bench::classic_theme();
    if (!theme) return 1;
    GameRule game = two_deck_game();

    std::string cursor_keys;
    for (int i = 0; i < moves; ++i)
        cursor_keys += i % 2 ? 'h' : 'l';
    const std::string deal_keys = write_keys("deal", std::string(static_cast<size_t>(moves), 's'));
    const std::string move_keys = write_keys("cursor", cursor_keys);
    const std::string no_keys = write_keys("none", "");

    // Moves: the two sizes in turn, the smaller first in every other round.
    std::vector<double> ratios, small_times, large_times;
    for (int round = 0; round < rounds; ++round) {
        Figures small, large;
        if (round % 2 == 0) {
            small = play(game, *theme, deal_keys, 25, 80, false);
            large = play(game, *theme, deal_keys, 100, 300, false);
        } else {
            large = play(game, *theme, deal_keys, 100, 300, false);
            small = play(game, *theme, deal_keys, 25, 80, false);
        }
        small_times.push_back(small.seconds / moves);
        large_times.push_back(large.seconds / moves);
        ratios.push_back(large.seconds / small.seconds);
    }
    Figures small_bytes = play(game, *theme, deal_keys, 25, 80, false);
    Figures full = play(game, *theme, deal_keys, 25, 80, true);

    // The cursor: what the keys add to a run that only draws the first frame.
    Figures first_frame = play(game, *theme, no_keys, 25, 80, false);
    Figures cursor = play(game, *theme, move_keys, 25, 80, false);
    double bytes_per_key = static_cast<double>(cursor.bytes - first_frame.bytes) / moves;
    // The cursor card's first cell, on the first row of the first two piles.
    term_open_virtual("xterm-256color", 25, 80);
    int row = static_cast<int>(screen_row_of(0, *theme));
    int first = static_cast<int>(screen_col_of(0, *theme));
    int second = static_cast<int>(screen_col_of(1, *theme));
    double ideal = (static_cast<double>(shortest_move(row, first, second)) +
                    static_cast<double>(shortest_move(row, second, first))) /
                   2;
    term_close_virtual();
    for (const std::string& path : {deal_keys, move_keys, no_keys})
        std::remove(path.c_str());

    std::printf("%d moves a run, %d paired rounds, medians:\n", moves, rounds);
    std::printf("a card move at 300x100 against 80x25, CPU: %.1f us against %.1f us: %.2fx "
                "(target <= 1.20x)\n",
                bench::median(large_times) * 1e6, bench::median(small_times) * 1e6,
                bench::median(ratios));
    std::printf("bytes for a cursor-only key: %.1f B against the changed cells' ideal %.1f B: "
                "%.2fx (target <= 1.50x)\n",
                bytes_per_key, ideal, bytes_per_key / ideal);
    std::printf("for comparison, at 80x25: %.0f bytes per move; a full repaint of every change "
                "%.1f us and %.0f bytes per move\n",
                static_cast<double>(small_bytes.bytes) / moves, full.seconds / moves * 1e6,
                static_cast<double>(full.bytes) / moves);
    return 0;
}
