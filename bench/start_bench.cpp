// Start to the first frame: qarn started with the bundled configuration on an 80x25
// pseudo-terminal, until it has drawn the first frame of its default game and read a
// key that quits, against first_frame_floor, a bare ncursesw program that draws the
// same screen cell for cell (taken here from qarn's own first frame) with the same
// colours and modes and reads a key. Both are whole processes: the figures are the
// processor time (user and system) and the peak resident memory of each run, as the
// kernel counts them, medians of paired runs, and their ratios against the floor.
// Usage: start_bench [pairs]
#include <poll.h>
#include <pty.h>
#include <sys/time.h>
#include <termios.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "app/game_start.h"
#include "app/play.h"
#include "bench/bench_support.h"
#include "bench/floors/screen_dump.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/config_start.h"
#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/table.h"
#include "screen/menu.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace {

using namespace qarn;
using bench::ProcessFigures;

constexpr int ROWS = 25, COLS = 80;
constexpr const char* CONFIG = QARN_SOURCE_DIR "/qarnrc";
constexpr const char* SEED = "1";

double now_seconds() {
    timeval t{};
    gettimeofday(&t, nullptr);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs a program on a pseudo-terminal of ROWS x COLS as an xterm-256color in a UTF-8
// locale; once it has written something, sends "q" (again every 50 ms, in case the
// first was read before the program took its keys) until it ends.
ProcessFigures run_on_terminal(const std::vector<std::string>& args) {
    std::fflush(nullptr);
    winsize size{};
    size.ws_row = ROWS;
    size.ws_col = COLS;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        bench::exec_program(args);
    }
    if (pid < 0) return ProcessFigures{0, 0, -1};
    bool written = false;
    double sent = 0;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break; // the program has ended and closed the terminal
            written = true;
        }
        if (written && now_seconds() - sent > 0.05) {
            if (write(master, "q", 1) != 1) break;
            sent = now_seconds();
        }
    }
    ProcessFigures figures = bench::wait_for_process(pid);
    close(master);
    return figures;
}

// Draws qarn's first frame on a virtual terminal the way `qarn -c CONFIG -s SEED`
// does, and writes it to dump_path for the floor. False, with a message, on failure.
bool dump_first_frame(const char* dump_path, const char* keys_path) {
    ConfigStart config = read_start_config(std::string(CONFIG));
    const std::string* theme_name = get_config_var("default_theme");
    const std::string* game_name = get_config_var("default_game");
    Theme* theme = theme_name ? get_theme(*theme_name) : nullptr;
    GameRule* game = game_name ? get_game(*game_name) : nullptr;
    if (config.errors || !theme || !game) {
        std::fprintf(stderr, "start_bench: cannot read the default game and theme of %s\n",
                     CONFIG);
        return false;
    }
    prepare_theme(*theme);
    if (!term_open_virtual("xterm-256color", ROWS, COLS, keys_path)) {
        std::fprintf(stderr, "start_bench: cannot open a virtual xterm-256color terminal\n");
        return false;
    }
    set_up_game_screen(*theme, true);
    reset_view_state();
    reset_menu_state();
    reset_engine_state();
    Card* deck = new_shuffled_deck(*game, static_cast<uint16_t>(std::atoi(SEED)));
    Pile* table = new_game_table(*game, deck);
    play_game(&game, &theme, table); // the first frame, then the key "q"
    free_game_table(table);
    free_cards(deck);

    screen_dump_header header{};
    header.magic = SCREEN_DUMP_MAGIC;
    header.rows = ROWS;
    header.cols = COLS;
    getyx(stdscr, header.cursor_row, header.cursor_col);
    header.cursor_visible = settings.alt_cursor ? 0 : 1;
    cchar_t background;
    wgetbkgrnd(stdscr, &background);
    attr_t attributes;
    short pair;
    wchar_t text[CCHARW_MAX + 1];
    getcchar(&background, text, &attributes, &pair, nullptr);
    header.background_pair = pair;
    std::vector<screen_dump_color> colors;
    for (const ColorDefinition& d : theme->color_definitions)
        if (d.index != 0) colors.push_back({d.index, d.red, d.green, d.blue});
    std::vector<screen_dump_pair> pairs;
    if (game_start_state.colors) {
        for (int p = 1; p <= 5; ++p) {
            int fg = 0, bg = 0;
            extended_pair_content(p, &fg, &bg);
            pairs.push_back({p, fg, bg});
        }
    }
    std::vector<screen_dump_cell> cells;
    for (int r = 0; r < ROWS; ++r) {
        for (int c = 0; c < COLS; ++c) {
            cchar_t cell;
            mvwin_wch(stdscr, r, c, &cell);
            if (std::memcmp(&cell, &background, sizeof cell) == 0) continue;
            screen_dump_cell out{};
            out.row = r;
            out.col = c;
            getcchar(&cell, text, &attributes, &pair, nullptr);
            for (int k = 0; k < SCREEN_DUMP_TEXT && text[k]; ++k)
                out.text[k] = static_cast<int32_t>(text[k]);
            out.attributes = static_cast<uint32_t>(attributes);
            out.pair = pair;
            cells.push_back(out);
        }
    }
    term_close_virtual();
    header.colors = static_cast<int32_t>(colors.size());
    header.pairs = static_cast<int32_t>(pairs.size());
    header.cells = static_cast<int32_t>(cells.size());
    std::FILE* out = std::fopen(dump_path, "wb");
    bool written = out && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                   std::fwrite(colors.data(), sizeof(screen_dump_color), colors.size(), out) ==
                       colors.size() &&
                   std::fwrite(pairs.data(), sizeof(screen_dump_pair), pairs.size(), out) ==
                       pairs.size() &&
                   std::fwrite(cells.data(), sizeof(screen_dump_cell), cells.size(), out) ==
                       cells.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written) std::perror("start_bench: the screen for the floor");
    return written;
}

} // namespace

int main(int argc, char** argv) {
    // A run takes a few milliseconds: many pairs steady the medians on a busy machine.
    int pairs = argc > 1 ? std::atoi(argv[1]) : 100;
    if (pairs <= 0) pairs = 100;
    std::setlocale(LC_ALL, "C.UTF-8");
    char dir[] = "/tmp/qarn-start-bench.XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("start_bench: temporary directory");
        return 1;
    }
    std::string dump = std::string(dir) + "/screen";
    std::string keys = std::string(dir) + "/keys";
    if (std::FILE* k = std::fopen(keys.c_str(), "w")) {
        std::fputc('q', k);
        std::fclose(k);
    }
    bool ready = dump_first_frame(dump.c_str(), keys.c_str());
    bench::PairedRuns runs;
    if (ready) {
        runs = bench::run_paired(
            pairs, [] { return run_on_terminal({QARN_BINARY, "-c", CONFIG, "-s", SEED}); },
            [&] { return run_on_terminal({FIRST_FRAME_FLOOR, dump}); });
    }
    std::remove(dump.c_str());
    std::remove(keys.c_str());
    rmdir(dir);
    if (!ready) return 1;
    if (!runs.clean) {
        std::fprintf(stderr, "start_bench: a run did not end with status 0\n");
        return 1;
    }
    using bench::PairedRuns;
    double cpu_ratio = runs.ratio(bench::cpu_of);
    double memory_ratio = runs.ratio(bench::memory_of);
    std::printf("%d paired runs on an 80x25 xterm-256color, medians:\n", pairs);
    std::printf("start to first frame, CPU: qarn %.2f ms, floor %.2f ms: %.2fx the floor "
                "(target <= 1.15x)\n",
                PairedRuns::median_of(runs.a, bench::cpu_of) * 1e3,
                PairedRuns::median_of(runs.b, bench::cpu_of) * 1e3, cpu_ratio);
    std::printf("peak memory at the first frame: qarn %.2f MB, floor %.2f MB: %.2fx the floor "
                "(target <= 1.20x)\n",
                PairedRuns::median_of(runs.a, bench::memory_of),
                PairedRuns::median_of(runs.b, bench::memory_of), memory_ratio);
    return 0;
}
