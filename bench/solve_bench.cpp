// Measures qarn-solve's search on FreeCell and on Klondike dealt one card at a time
// (the games in bench/solve/), seeds 1 to 1000 of each, and prints each figure as a
// ratio against its target: every FreeCell deal won; at least 97% of the Klondike
// deals decided within 10 s each, under 512 MB. Run by hand:
//     build/bench/solve_bench [count] [workers]
// Deals are shared out among worker processes (the engine's state is per process);
// times are those of each deal in its worker.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "engine/table.h"
#include "solve/search.h"

namespace {

using namespace qarn;

struct DealFigures {
    int seed = 0;
    int outcome = 0; // SearchOutcome
    double seconds = 0;
    double peak_mb = 0; // what the search held
};

struct Run {
    const char* game;
    SearchLimits limits;
};

// Solves the seeds of one worker and writes one line per deal, then its peak
// resident memory, to the file.
void work(const GameRule& game, const SearchLimits& limits, int first, int count, int step,
          FILE* out) {
    for (int seed = first; seed <= count; seed += step) {
        Card* deck = new_shuffled_deck(game, static_cast<uint16_t>(seed));
        Pile* table = new_game_table(game, deck);
        SearchResult r = search_deal(table, limits);
        free_game_table(table);
        free_cards(deck);
        std::fprintf(out, "%d %d %.6f %.3f\n", seed, static_cast<int>(r.outcome), r.seconds,
                     r.peak_bytes / 1048576.0);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(out, "rss %ld\n", usage.ru_maxrss);
}

struct Totals {
    std::vector<DealFigures> deals;
    double rss_mb = 0;
};

Totals run_workers(const GameRule& game, const SearchLimits& limits, int count, int workers) {
    Totals totals;
    bench::run_in_workers(
        workers,
        [&](int w, FILE* out) { work(game, limits, 1 + w, count, workers, out); },
        [&](const char* line) {
            long rss = 0;
            DealFigures d;
            if (std::sscanf(line, "rss %ld", &rss) == 1)
                totals.rss_mb = std::max(totals.rss_mb, rss / 1024.0);
            else if (std::sscanf(line, "%d %d %lf %lf", &d.seed, &d.outcome, &d.seconds,
                                 &d.peak_mb) == 4)
                totals.deals.push_back(d);
        });
    return totals;
}

void report(const char* name, const Totals& t, int count) {
    int by[6] = {0, 0, 0, 0, 0, 0};
    std::vector<double> times;
    double total = 0, peak = 0;
    for (const DealFigures& d : t.deals) {
        by[d.outcome]++;
        times.push_back(d.seconds);
        total += d.seconds;
        peak = std::max(peak, d.peak_mb);
    }
    std::sort(times.begin(), times.end());
    double median = times.empty() ? 0 : times[times.size() / 2];
    int won = by[static_cast<int>(SearchOutcome::won)];
    int lost = by[static_cast<int>(SearchOutcome::not_winnable)];
    int memory = by[static_cast<int>(SearchOutcome::memory_cap)];
    int time = by[static_cast<int>(SearchOutcome::time_cap)];
    std::printf("%s, seeds 1 to %d: %d won, %d not winnable, %d undecided (%d memory cap, "
                "%d time cap)\n",
                name, count, won, lost, memory + time, memory, time);
    std::printf("  time: total %.1f s, median %.3f s, longest %.2f s\n", total, median,
                times.empty() ? 0 : times.back());
    std::printf("  memory: peak resident %.1f MB, peak held by one search %.1f MB\n", t.rss_mb,
                peak);
    std::vector<int> undecided;
    for (const DealFigures& d : t.deals)
        if (d.outcome == static_cast<int>(SearchOutcome::memory_cap) ||
            d.outcome == static_cast<int>(SearchOutcome::time_cap))
            undecided.push_back(d.seed);
    std::sort(undecided.begin(), undecided.end());
    if (int faults = by[static_cast<int>(SearchOutcome::fault)])
        std::printf("  faults: %d\n", faults);
    if (!undecided.empty()) {
        std::printf("  undecided seeds:");
        for (size_t i = 0; i < undecided.size() && i < 40; i++)
            std::printf(" %d", undecided[i]);
        std::printf(undecided.size() > 40 ? " ...\n" : "\n");
    }
    if (t.deals.size() != static_cast<size_t>(count))
        std::printf("  only %zu of %d deals reported\n", t.deals.size(), count);
}

} // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    int workers = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(std::max(1L, cpus - 1));
    if (count < 1 || count > 65535 || workers < 1) {
        std::fprintf(stderr, "usage: %s [count] [workers]\n", argv[0]);
        return 1;
    }
    std::string config = QARN_SOURCE_DIR "/bench/solve/qarnrc";
    if (!read_config_file(config)) return 1;

    SearchLimits freecell_limits; // the defaults of qarn-solve: 256 MB, 10 s
    SearchLimits klondike_limits;
    klondike_limits.memory_bytes = size_t{512} << 20;
    klondike_limits.seconds = 10;

    const GameRule* freecell = get_game("freecell");
    const GameRule* klondike = get_game("klondike1");
    if (!freecell || !klondike) return 1;

    Totals f = run_workers(*freecell, freecell_limits, count, workers);
    report("FreeCell", f, count);
    int f_won = 0;
    for (const DealFigures& d : f.deals)
        f_won += d.outcome == static_cast<int>(SearchOutcome::won);
    std::printf("  target every deal won: ratio %.3f (won / deals, floor 1)\n",
                static_cast<double>(f_won) / count);

    Totals k = run_workers(*klondike, klondike_limits, count, workers);
    report("Klondike one card at a time", k, count);
    int k_decided = 0;
    double k_peak = k.rss_mb;
    for (const DealFigures& d : k.deals) {
        k_decided += d.outcome == static_cast<int>(SearchOutcome::won) ||
                     d.outcome == static_cast<int>(SearchOutcome::not_winnable);
        k_peak = std::max(k_peak, d.peak_mb);
    }
    std::printf("  target 97%% decided within 10 s: ratio %.3f (decided share / 0.97, floor 1)\n",
                static_cast<double>(k_decided) / count / 0.97);
    std::printf("  target under 512 MB: ratio %.3f (512 MB / peak, floor 1)\n",
                k_peak > 0 ? 512 / k_peak : 0.0);
    return 0;
}
