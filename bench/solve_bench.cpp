// Measures qarn-solve's search, each figure printed as a ratio against its target.
// Run by hand:
//     build/bench/solve_bench [count] [workers]
//         FreeCell and Klondike dealt one card at a time (the games in bench/solve/),
//         seeds 1 to count (default 1000) of each: every FreeCell deal won, within 3
//         times the processor time of the dedicated FreeCell solver fc-solve on the
//         same boards (when it is installed) and none over 0.2 s; at least 98.5% of
//         the Klondike deals decided within 10 s each, under 512 MB.
//     build/bench/solve_bench freecell [count] [workers]
//         The FreeCell part alone.
//     build/bench/solve_bench games [count] [workers] [options]
//         Every bundled game, seeds 1 to count (default 100), 5 s and 400 MB per deal,
//         six deals at once by default: won, not winnable and undecided per game,
//         against 97 decided of 100 for a one-deck game and 80 for a larger one.
//         Options: -t SECONDS, -m MEGABYTES, -g GAME[,GAME...] (only those games),
//         -w FILE (write every verdict), -r FILE (compare with verdicts written
//         before: any deal that was won and is now not winnable, or the other way
//         round, is listed). For the games whose deals stopped at the memory cap, the
//         bytes each position cost. -s SEED[,SEED...] searches those seeds in place of
//         1 to count, -d prints each deal's verdict, time and positions (those of its
//         last search too).
// Deals are shared out among worker processes (the engine's state is per process);
// times are the processor time of each deal in its worker.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "engine/card.h"
#include "engine/table.h"
#include "solve/search.h"

extern char** environ;

namespace {

using namespace qarn;

// One deal to solve: a game of the run and a seed.
struct Job {
    int game;
    int seed;
};

struct DealFigures {
    int game = 0;
    int seed = 0;
    int outcome = 0; // SearchOutcome
    double seconds = 0;
    double peak_mb = 0; // what the search held
    uint64_t positions = 0;
    uint64_t last_positions = 0; // those of the deal's last search
    // The dedicated solver on the same board: its processor time, -1 when not run, and
    // whether it solved the board.
    double other_seconds = -1;
    int other_won = 0;
};

struct Run {
    std::vector<const GameRule*> games;
    SearchLimits limits;
    int workers = 1;
    bool with_fc_solve = false; // run fc-solve beside each deal
};

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The deal as fc-solve reads a board: the eight tableau piles in table order, one
// line each from the bottom card up, and every cell or foundation empty.
std::string fc_solve_board(const Pile* table) {
    std::string board;
    for (const Pile* p = table; p; p = p->next) {
        if (pile_kind(p) != PileKind::tableau) continue;
        const char* sep = "";
        for (const Card* c = p->cards->next; c; c = c->next) {
            board += sep;
            board += "A23456789TJQK"[c->rank - 1];
            board += c->suit == HEART ? 'H' : c->suit == DIAMOND ? 'D' : c->suit == SPADE ? 'S' : 'C';
            sep = " ";
        }
        board += '\n';
    }
    return board;
}

bool fc_solve_installed() {
    return access("/usr/bin/fc-solve", X_OK) == 0 || system("command -v fc-solve >/dev/null") == 0;
}

// Runs fc-solve on the board as its own process, start-up included; its processor
// time, and whether it printed that the board is solved.
double run_fc_solve(const std::string& board, int& won) {
    char in_name[] = "/tmp/qarn-bench-board-XXXXXX";
    char out_name[] = "/tmp/qarn-bench-out-XXXXXX";
    int in = mkstemp(in_name), out = mkstemp(out_name);
    won = 0;
    if (in < 0 || out < 0) return -1;
    if (write(in, board.data(), board.size()) != static_cast<ssize_t>(board.size())) return -1;
    close(in);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char prog[] = "fc-solve", l[] = "-l", lg[] = "lg";
    char* argv[] = {prog, l, lg, in_name, nullptr};
    pid_t pid = 0;
    double seconds = -1;
    if (posix_spawnp(&pid, "fc-solve", &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        // The verdict is among the last lines, after the solution.
        char text[4096];
        off_t size = lseek(out, 0, SEEK_END);
        off_t from = size > 4000 ? size - 4000 : 0;
        ssize_t n = pread(out, text, sizeof text - 1, from);
        text[n > 0 ? n : 0] = '\0';
        won = std::strstr(text, "This game is solveable") != nullptr;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out);
    unlink(in_name);
    unlink(out_name);
    return seconds;
}

// Solves jobs, taking the next from the shared counter, and writes one line per deal
// to the file, then its peak resident memory.
void work(const Run& run, const std::vector<Job>& jobs, std::atomic<size_t>& next, FILE* out) {
    for (size_t j; (j = next.fetch_add(1)) < jobs.size();) {
        const Job& job = jobs[j];
        const GameRule& game = *run.games[job.game];
        Card* deck = new_shuffled_deck(game, static_cast<uint16_t>(job.seed));
        Pile* table = new_game_table(game, deck);
        std::string board = run.with_fc_solve ? fc_solve_board(table) : "";
        double start = cpu_now();
        SearchResult r = search_deal(table, run.limits);
        double seconds = cpu_now() - start;
        free_game_table(table);
        free_cards(deck);
        int other_won = 0;
        double other = run.with_fc_solve ? run_fc_solve(board, other_won) : -1;
        std::fprintf(out, "%d %d %d %.6f %.3f %llu %.6f %d %llu\n", job.game, job.seed,
                     static_cast<int>(r.outcome), seconds, r.peak_bytes / 1048576.0,
                     static_cast<unsigned long long>(r.positions), other, other_won,
                     static_cast<unsigned long long>(r.last_positions));
        std::fflush(out);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(out, "rss %ld\n", usage.ru_maxrss);
}

struct Totals {
    std::vector<DealFigures> deals;
    double rss_mb = 0;
};

Totals run_workers(const Run& run, const std::vector<Job>& jobs) {
    void* shared = mmap(nullptr, sizeof(std::atomic<size_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("mmap");
        std::exit(1);
    }
    auto* next = new (shared) std::atomic<size_t>(0);
    Totals totals;
    bench::run_in_workers(
        run.workers, [&](int, FILE* out) { work(run, jobs, *next, out); },
        [&](const char* line) {
            long rss = 0;
            DealFigures d;
            unsigned long long positions = 0, last = 0;
            if (std::sscanf(line, "rss %ld", &rss) == 1) {
                totals.rss_mb = std::max(totals.rss_mb, rss / 1024.0);
            } else if (std::sscanf(line, "%d %d %d %lf %lf %llu %lf %d %llu", &d.game, &d.seed,
                                   &d.outcome, &d.seconds, &d.peak_mb, &positions, &d.other_seconds,
                                   &d.other_won, &last) == 9) {
                d.positions = positions;
                d.last_positions = last;
                totals.deals.push_back(d);
            }
        });
    munmap(shared, sizeof(std::atomic<size_t>));
    std::sort(totals.deals.begin(), totals.deals.end(), [](const auto& a, const auto& b) {
        return a.game != b.game ? a.game < b.game : a.seed < b.seed;
    });
    return totals;
}

bool decided(int outcome) {
    return outcome == static_cast<int>(SearchOutcome::won) ||
           outcome == static_cast<int>(SearchOutcome::not_winnable);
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

std::vector<Job> seeds_of(int game, int count) {
    std::vector<Job> jobs;
    for (int seed = 1; seed <= count; seed++)
        jobs.push_back({game, seed});
    return jobs;
}

void freecell_part(const GameRule& freecell, int count, int workers) {
    Run run;
    run.games = {&freecell};
    run.workers = workers; // the defaults of qarn-solve: 256 MB, 10 s
    run.with_fc_solve = fc_solve_installed();
    Totals f = run_workers(run, seeds_of(0, count));
    report("FreeCell", f, count);
    int won = 0, slow = 0;
    double total = 0, other = 0;
    int other_won = 0, other_run = 0;
    for (const DealFigures& d : f.deals) {
        won += d.outcome == static_cast<int>(SearchOutcome::won);
        slow += d.seconds > 0.2;
        total += d.seconds;
        if (d.other_seconds >= 0) {
            other_run++;
            other += d.other_seconds;
            other_won += d.other_won;
        }
    }
    std::printf("  target every deal won: ratio %.3f (won / deals, floor 1)\n",
                static_cast<double>(won) / count);
    std::printf("  target no deal over 0.2 s: %d over\n", slow);
    if (!run.with_fc_solve) {
        std::printf("  fc-solve is not installed (Debian's freecell-solver-bin): qarn's figures "
                    "alone\n");
        return;
    }
    std::printf("  fc-solve -l lg, one process per board: %d of %d solved, total %.1f s\n",
                other_won, other_run, other);
    std::printf("  target within 3 times fc-solve: ratio %.3f (3 x fc-solve / qarn, floor 1; "
                "qarn %.2f times fc-solve)\n",
                total > 0 ? 3 * other / total : 0.0, other > 0 ? total / other : 0.0);
}

int classic_mode(int count, int workers) {
    std::string config = QARN_SOURCE_DIR "/bench/solve/qarnrc";
    if (!read_config_file(config)) return 1;
    const GameRule* freecell = get_game("freecell");
    const GameRule* klondike = get_game("klondike1");
    if (!freecell || !klondike) return 1;
    freecell_part(*freecell, count, workers);

    Run run;
    run.games = {klondike};
    run.workers = workers;
    run.limits.memory_bytes = size_t{512} << 20;
    run.limits.seconds = 10;
    Totals k = run_workers(run, seeds_of(0, count));
    report("Klondike one card at a time", k, count);
    int k_decided = 0;
    double k_peak = k.rss_mb;
    for (const DealFigures& d : k.deals) {
        k_decided += decided(d.outcome);
        k_peak = std::max(k_peak, d.peak_mb);
    }
    std::printf("  target 98.5%% decided within 10 s: ratio %.3f (decided share / 0.985, "
                "floor 1)\n",
                static_cast<double>(k_decided) / count / 0.985);
    std::printf("  target under 512 MB: ratio %.3f (512 MB / peak, floor 1)\n",
                k_peak > 0 ? 512 / k_peak : 0.0);
    return 0;
}

const char* verdict_word(int outcome) {
    if (outcome == static_cast<int>(SearchOutcome::won)) return "won";
    if (outcome == static_cast<int>(SearchOutcome::not_winnable)) return "lost";
    if (outcome == static_cast<int>(SearchOutcome::fault)) return "fault";
    return "undecided";
}

int games_mode(int argc, char** argv) {
    int count = 100, workers = 6;
    Run run;
    run.limits.seconds = 5;
    run.limits.memory_bytes = size_t{400} << 20;
    std::string only, write_to, against;
    std::vector<int> seeds;
    bool each = false;
    int positional = 0;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "-t" && has_value)
            run.limits.seconds = std::atof(argv[++i]);
        else if (a == "-m" && has_value)
            run.limits.memory_bytes = static_cast<size_t>(std::atol(argv[++i])) << 20;
        else if (a == "-g" && has_value)
            only = "," + std::string(argv[++i]) + ",";
        else if (a == "-w" && has_value)
            write_to = argv[++i];
        else if (a == "-r" && has_value)
            against = argv[++i];
        else if (a == "-s" && has_value)
            for (const char* t = argv[++i]; *t;) {
                char* end = nullptr;
                long seed = std::strtol(t, &end, 10);
                if (end == t || seed < 1 || seed > 65535) return 1;
                seeds.push_back(static_cast<int>(seed));
                t = *end == ',' ? end + 1 : end;
            }
        else if (a == "-d")
            each = true;
        else if (positional == 0 && std::atoi(a.c_str()) > 0)
            count = std::atoi(a.c_str()), positional++;
        else if (positional == 1 && std::atoi(a.c_str()) > 0)
            workers = std::atoi(a.c_str()), positional++;
        else {
            std::fprintf(stderr, "usage: %s games [count] [workers] [-t s] [-m MB] [-g games] "
                                 "[-w file] [-r file] [-s seeds] [-d]\n",
                         argv[0]);
            return 1;
        }
    }
    if (count > 65535 || !(run.limits.seconds > 0) || run.limits.memory_bytes == 0) return 1;
    if (!read_config_file(QARN_SOURCE_DIR "/qarnrc")) return 1;
    load_all_games();
    std::vector<const GameRule*> games(list_games().begin(), list_games().end());
    std::sort(games.begin(), games.end(),
              [](const GameRule* a, const GameRule* b) { return a->name < b->name; });
    for (const GameRule* g : games)
        if (only.empty() || only.find("," + g->name.value_or("") + ",") != std::string::npos)
            run.games.push_back(g);
    run.workers = workers;
    if (seeds.empty())
        for (int seed = 1; seed <= count; seed++)
            seeds.push_back(seed);
    else
        count = static_cast<int>(seeds.size());
    std::vector<Job> jobs;
    for (size_t g = 0; g < run.games.size(); g++)
        for (int seed : seeds)
            jobs.push_back({static_cast<int>(g), seed});
    std::printf("Every bundled game, %d seeds from %d to %d, %g s and %zu MB per deal, %d at "
                "once\n",
                count, seeds.front(), seeds.back(), run.limits.seconds,
                run.limits.memory_bytes >> 20, workers);
    Totals t = run_workers(run, jobs);
    if (each)
        for (const DealFigures& d : t.deals)
            std::printf("%s %d %s %.2f s, %llu positions, %llu in the last search\n",
                        run.games[d.game]->name.value_or("").c_str(), d.seed,
                        verdict_word(d.outcome), d.seconds,
                        static_cast<unsigned long long>(d.positions),
                        static_cast<unsigned long long>(d.last_positions));

    std::map<std::string, std::string> before; // "game seed" -> verdict
    if (!against.empty()) {
        FILE* f = std::fopen(against.c_str(), "r");
        char name[128], verdict[32];
        int seed = 0;
        while (f && std::fscanf(f, "%127s %d %31s", name, &seed, verdict) == 3)
            before[std::string(name) + " " + std::to_string(seed)] = verdict;
        if (f) std::fclose(f);
        if (!f) std::printf("cannot read %s\n", against.c_str());
    }
    FILE* out = write_to.empty() ? nullptr : std::fopen(write_to.c_str(), "w");

    std::printf("%-14s %5s %5s %5s %5s %6s %6s %8s %7s\n", "game", "won", "lost", "undec",
                "dec", "target", "ratio", "cpu s", "longest");
    int short_of = 0, flips = 0;
    std::vector<std::string> changes;
    for (size_t g = 0; g < run.games.size(); g++) {
        const GameRule& game = *run.games[g];
        std::string name = game.name.value_or("");
        int cards = game.decks * std::popcount(static_cast<unsigned>(game.deck_suits)) * 13;
        double target = (cards <= 52 ? 0.97 : 0.80) * count;
        int won = 0, lost = 0, undecided = 0;
        double cpu = 0, longest = 0;
        for (const DealFigures& d : t.deals) {
            if (d.game != static_cast<int>(g)) continue;
            won += d.outcome == static_cast<int>(SearchOutcome::won);
            lost += d.outcome == static_cast<int>(SearchOutcome::not_winnable);
            undecided += !decided(d.outcome);
            cpu += d.seconds;
            longest = std::max(longest, d.seconds);
            std::string key = name + " " + std::to_string(d.seed);
            const char* now = verdict_word(d.outcome);
            if (out) std::fprintf(out, "%s %s\n", key.c_str(), now);
            auto it = before.find(key);
            if (it != before.end() && decided(d.outcome) &&
                (it->second == "won" || it->second == "lost") && it->second != now) {
                changes.push_back(key + ": " + it->second + " then, " + now + " now");
                flips++;
            }
        }
        double ratio = (won + lost) / target;
        short_of += ratio < 1;
        std::printf("%-14s %5d %5d %5d %5d %6.0f %6.3f %8.1f %7.2f\n", name.c_str(), won, lost,
                    undecided, won + lost, target, ratio, cpu, longest);
    }
    std::printf("games short of their target (ratio decided / target, floor 1): %d of %zu\n",
                short_of, run.games.size());
    // Where deals stopped at the memory cap: what each position cost their last search.
    // And for every game the positions examined per second of processor time.
    for (size_t g = 0; g < run.games.size(); g++) {
        int capped = 0;
        double bytes = 0, positions = 0, all = 0, cpu = 0;
        for (const DealFigures& d : t.deals) {
            if (d.game != static_cast<int>(g)) continue;
            all += static_cast<double>(d.positions);
            cpu += d.seconds;
            if (d.outcome == static_cast<int>(SearchOutcome::memory_cap)) {
                capped++;
                bytes += d.peak_mb * 1048576.0;
                positions += static_cast<double>(d.last_positions);
            }
        }
        std::printf("%s: %.2fM positions, %.0f per second\n",
                    run.games[g]->name.value_or("").c_str(), all / 1e6, cpu > 0 ? all / cpu : 0.0);
        if (capped)
            std::printf("%s: %d at the memory cap, %.1f bytes per position (peak held over "
                        "positions of the last search), %.2fM positions each\n",
                        run.games[g]->name.value_or("").c_str(), capped,
                        positions > 0 ? bytes / positions : 0.0, positions / capped / 1e6);
    }
    std::printf("peak resident of a worker: %.1f MB\n", t.rss_mb);
    if (!against.empty()) {
        std::printf("verdicts changed between won and not winnable against %s: %d\n",
                    against.c_str(), flips);
        for (const std::string& c : changes)
            std::printf("  %s\n", c.c_str());
    }
    if (out) std::fclose(out);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    int default_workers = static_cast<int>(std::max(1L, cpus - 1));
    std::string mode = argc > 1 && !std::isdigit(static_cast<unsigned char>(argv[1][0]))
                           ? argv[1]
                           : "";
    if (mode == "games") return games_mode(argc, argv);
    int first = mode.empty() ? 1 : 2;
    int count = argc > first ? std::atoi(argv[first]) : 1000;
    int workers = argc > first + 1 ? std::atoi(argv[first + 1]) : default_workers;
    if ((mode != "" && mode != "freecell") || count < 1 || count > 65535 || workers < 1) {
        std::fprintf(stderr, "usage: %s [freecell | games] [count] [workers] ...\n", argv[0]);
        return 1;
    }
    if (mode == "freecell") {
        if (!read_config_file(QARN_SOURCE_DIR "/bench/solve/qarnrc")) return 1;
        const GameRule* freecell = get_game("freecell");
        if (!freecell) return 1;
        freecell_part(*freecell, count, workers);
        return 0;
    }
    return classic_mode(count, workers);
}
