// Draws frames of a dealt two-deck game in the bundled classic theme on a virtual
// 80x25 terminal and, for comparison, writes the same number of cells per frame with
// plain ncurses calls. Usage: draw_bench [frames]. Prints frames per second of both
// and what a frame of the table costs beyond the plain writes. The game is wider than
// the terminal, so the output that passes the right edge is cut as well.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "bench/bench_support.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/game_records.h"
#include "config/theme_records.h"
#include "engine/card.h"
#include "engine/table.h"
#include "screen/frame.h"
#include "screen/glyphs.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace {

using namespace qarn;
using bench::cpu_seconds;
using bench::two_deck_game;

void report(const char* what, int frames, long cells, double seconds) {
    std::printf("%-14s %d frames of %ld cells: %.3f s, %.0f frames/s, %.1f us/frame\n", what,
                frames, cells, seconds, frames / seconds, seconds / frames * 1e6);
}

} // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (frames <= 0) frames = 5000;
    std::setlocale(LC_ALL, "C.UTF-8");
    Theme* theme = bench::classic_theme();
    if (!theme) return 1;
    if (!term_open_virtual("xterm-256color", 25, 80)) {
        std::fprintf(stderr, "cannot open a virtual xterm-256color terminal\n");
        return 1;
    }
    term_start_colors();

    GameRule game = two_deck_game();
    Card* deck = new_shuffled_deck(game, 1234);
    Pile* table = new_game_table(game, deck);
    reset_view_state();

    // One frame to count the cells a frame writes.
    reset_terminal_state();
    draw_table_frame(table, *theme);
    long cells = terminal_state.cells_written;

    double start = cpu_seconds();
    for (int i = 0; i < frames; ++i) {
        term_erase();
        draw_table_frame(table, *theme);
        term_refresh();
    }
    double drawn = cpu_seconds() - start;

    cchar_t cell;
    wchar_t text[2] = {L'\x2500', L'\0'};
    setcchar(&cell, text, A_NORMAL, 0, nullptr);
    int rows = getmaxy(stdscr), cols = getmaxx(stdscr);
    start = cpu_seconds();
    for (int i = 0; i < frames; ++i) {
        werase(stdscr);
        for (long k = 0; k < cells; ++k)
            mvwadd_wch(stdscr, static_cast<int>(k / cols % rows), static_cast<int>(k % cols),
                       &cell);
        wrefresh(stdscr);
    }
    double plain = cpu_seconds() - start;

    report("qarn frames", frames, cells, drawn);
    report("plain ncurses", frames, cells, plain);
    std::printf("ratio %.2f; the table costs %.1f us per frame beyond the plain writes\n",
                drawn / plain, (drawn - plain) / frames * 1e6);

    free_game_table(table);
    free_cards(deck);
    term_close_virtual();
    return 0;
}
