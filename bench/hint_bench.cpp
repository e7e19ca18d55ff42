// Measures the hint of the game (n) on the bundled Klondike and FreeCell, seeds 1 to
// 100 of each, at the first position of the deal and after 20 random legal actions
// (the same for every run: a generator seeded by the seed), with the hint's own
// limits: 2 s, 256 MB. A hint is answered when it names an action or says that no win
// is left ("No win from here", with or without the moves to undo); "No hint found"
// is not an answer. Prints per game and position the median time and the share
// answered within 2 s, and each share as a ratio against its aim: 99% for FreeCell,
// 95% for Klondike. Run by hand:
//     build/bench/hint_bench [count] [workers]
// Deals are shared out among worker processes (the engine's state is per process);
// times are wall-clock times of each hint in its worker, so a machine busy with
// other work gives longer ones.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/hint.h"
#include "bench/bench_support.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/history.h"
#include "solve/play_search.h"

namespace {

using namespace qarn;

constexpr int RANDOM_ACTIONS = 20;

// Every action the engine accepts from the table's position, each tried and taken
// back: a face-up card of any pile (but a stock) with the cards on it onto any other
// pile, the stock's deal or redeal, a face-down top card turned up.
std::vector<Action> legal_actions(Pile* table) {
    std::vector<Pile*> piles = table_piles(table);
    std::vector<Action> tried;
    for (uint32_t s = 0; s < piles.size(); s++) {
        if (pile_kind(piles[s]) == PileKind::stock) {
            tried.push_back(stock_action(piles, s));
            continue;
        }
        Card* top = last_card(piles[s]->cards);
        if (!is_placeholder(top) && !top->face_up) tried.push_back({ActionKind::turn_up, s, 0, 0});
        uint32_t index = 0;
        for (Card* c = piles[s]->cards->next; c; c = c->next, index++)
            if (c->face_up)
                for (uint32_t d = 0; d < piles.size(); d++)
                    if (d != s) tried.push_back({ActionKind::move, s, d, index});
    }
    std::vector<Action> legal;
    for (const Action& a : tried)
        if (apply_action(a, piles, table)) {
            legal.push_back(a);
            undo();
        }
    return legal;
}

enum Answer { WIN, NO_WIN, NO_WIN_UNDO, NONE };

struct HintFigures {
    int seed = 0;
    int moved = 0; // 0 for the first position, else the random actions made
    int answer = NONE;
    double seconds = 0;
};

HintFigures time_hint(const GameRule& game, int seed, int moves) {
    DealtTable deal(game, static_cast<uint16_t>(seed));
    clear_history();
    engine_state.score = 0;
    std::mt19937 random(static_cast<unsigned>(seed));
    HintFigures f{seed, 0, NONE, 0};
    for (; f.moved < moves; f.moved++) {
        std::vector<Action> legal = legal_actions(deal.table);
        if (legal.empty()) break;
        Action a = legal[random() % legal.size()];
        apply_action(a, table_piles(deal.table), deal.table);
    }
    SearchLimits limits;
    limits.seconds = HINT_SECONDS;
    auto start = std::chrono::steady_clock::now();
    Hint hint = find_hint(deal.table, limits);
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.answer = hint.outcome == HintOutcome::win           ? WIN
               : hint.outcome == HintOutcome::no_win      ? NO_WIN
               : hint.outcome == HintOutcome::no_win_undo ? NO_WIN_UNDO
                                                          : NONE;
    clear_history();
    return f;
}

// Each worker times the hints of its share of the seeds and writes a line per hint.
std::vector<HintFigures> run_workers(const GameRule& game, int count, int moves, int workers) {
    std::vector<HintFigures> all;
    bench::run_in_workers(
        workers,
        [&](int w, FILE* out) {
            for (int seed = 1 + w; seed <= count; seed += workers) {
                HintFigures f = time_hint(game, seed, moves);
                std::fprintf(out, "%d %d %d %.6f\n", f.seed, f.moved, f.answer, f.seconds);
            }
        },
        [&](const char* line) {
            HintFigures f;
            if (std::sscanf(line, "%d %d %d %lf", &f.seed, &f.moved, &f.answer, &f.seconds) == 4)
                all.push_back(f);
        });
    return all;
}

// Prints the figures of one game at one kind of position; returns the share answered
// within the hint's time.
double report(const char* name, const char* where, const std::vector<HintFigures>& all, int count) {
    int by[4] = {0, 0, 0, 0};
    int answered = 0;
    std::vector<double> times;
    for (const HintFigures& f : all) {
        by[f.answer]++;
        times.push_back(f.seconds);
        if (f.answer != NONE && f.seconds <= HINT_SECONDS + 0.05) answered++;
    }
    std::sort(times.begin(), times.end());
    double median = times.empty() ? 0 : times[times.size() / 2];
    double share = all.empty() ? 0 : static_cast<double>(answered) / all.size();
    std::printf("%s, %s, seeds 1 to %d: median %.3f s, longest %.2f s, answered within %.0f s "
                "%.1f%%\n",
                name, where, count, median, times.empty() ? 0 : times.back(), HINT_SECONDS,
                100 * share);
    std::printf("  %d a win's next action, %d no win from here, %d no win and moves to undo, "
                "%d no hint found\n",
                by[WIN], by[NO_WIN], by[NO_WIN_UNDO], by[NONE]);
    if (all.size() != static_cast<size_t>(count))
        std::printf("  only %zu of %d hints reported\n", all.size(), count);
    return share;
}

} // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 100;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    int workers = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::max(1L, cpus - 1));
    if (count < 1 || count > 65535 || workers < 1) {
        std::fprintf(stderr, "usage: %s [count] [workers]\n", argv[0]);
        return 1;
    }
    if (!read_config_file(QARN_SOURCE_DIR "/qarnrc")) return 1;
    struct Measured {
        const char* game;
        const char* name;
        double aim;
    };
    const Measured games[] = {{"freecell", "FreeCell", 0.99}, {"klondike", "Klondike", 0.95}};
    for (const Measured& m : games) {
        const GameRule* game = get_game(m.game);
        if (!game) return 1;
        for (int moves : {0, RANDOM_ACTIONS}) {
            std::string where = moves == 0 ? "first position"
                                           : "after " + std::to_string(moves) + " random actions";
            double share =
                report(m.name, where.c_str(), run_workers(*game, count, moves, workers), count);
            std::printf("  aim %.0f%% answered within %.0f s: ratio %.3f (share / aim, floor 1)\n",
                        100 * m.aim, HINT_SECONDS, share / m.aim);
        }
    }
    return 0;
}
