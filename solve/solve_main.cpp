/*
 * Runs the search over one or more consecutive seeds of a game and reports a line per deal and one
 * exit status. solve_main guards run against exhausted memory; run reads the options, installs the
 * signal handlers, reads the configuration, picks the game and hands each seed to solve_seed.
 * There the deal is searched, and a solution counts as won only once it has been replayed on a
 * second, fresh deal. The flag raised by a signal is shared by the handler, the search and the
 * loop over the seeds.
 */
#include "solve/solve_main.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/config_start.h"
#include "engine/actions.h"
#include "engine/history.h"
#include "engine/table.h"
#include "solve/play_search.h"

namespace qarn {

namespace {

// The leading '+' ends option parsing at the first word that is not an option, which is then the
// game name. A ':' marks an option that takes an argument. Letters here must match OPTION_TABLE
// and the switch in read_solve_options.
constexpr const char* OPTION_STRING = "+?hc:s:n:m:t:v";
constexpr long MAX_SEED = 65535;
// The largest value accepted, shifted left by 20 to make bytes, is 2 to the power 40, which fits a
// 64-bit size_t.
constexpr long MAX_MEGABYTES = 1 << 20;
constexpr double MAX_SECONDS = 86400;

struct HelpLine {
    const char* column;
    const char* description;
};

// The leading '-' is left out because print_solve_usage adds it. With it, the padded column is 15
// characters wide, the same as in the exit status list.
constexpr HelpLine OPTION_TABLE[] = {
    {"h", "Show help."},
    {"c <file>", "Select configuration file."},
    {"s <seed>", "First seed to solve, 0 to 65535 (default: from the clock)."},
    {"n <count>", "Solve count consecutive seeds (default 1)."},
    {"m <megabytes>", "Memory the search may hold per deal (default 256)."},
    {"t <seconds>", "Time allowed per deal (default 10)."},
    {"v", "Print the winning actions."},
};

constexpr HelpLine EXAMPLE_TABLE[] = {
    {"qarn-solve -s 1 -n 20 klondike", "which of the seeds 1 to 20 can be won"},
    {"qarn-solve -s 7 -v klondike", "how to win seed 7"},
    {"qarn -s 7 klondike", "play seed 7"},
};

constexpr HelpLine STATUS_TABLE[] = {
    {"0", "every deal was won"},
    {"1", "error: bad option, configuration, game name, or a faulty solution"},
    {"2", "some deal cannot be won, none was left undecided"},
    {"3", "some deal was left undecided at the memory or time cap"},
};

// A whole decimal number within [low, high], or nothing.
std::optional<long> parse_whole(const char* text, long low, long high) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Empty text leaves end at text, and trailing characters as in "12x" leave it short of the
    // terminator; both are refused.
    if (end == text || *end != '\0' || errno == ERANGE || value < low || value > high)
        return std::nullopt;
    return value;
}

int option_error(const char* program) {
    std::fprintf(stderr, "Try '%s -h' for help.\n", program);
    return SOLVE_ERROR;
}

// The status of several deals: an error outweighs an undecided deal, which outweighs
// one that cannot be won.
int worse_status(int a, int b) {
    // The codes are not in order of gravity: by STATUS_TABLE an error is 1 and an undecided deal
    // 3. Through the weights, worse_status of 3 and 1 compares 2 with 3 and gives 1.
    auto weight = [](int s) {
        switch (s) {
        case SOLVE_ERROR: return 3;
        case SOLVE_UNDECIDED: return 2;
        case SOLVE_NOT_WINNABLE: return 1;
        default: return 0;
        }
    };
    return weight(a) >= weight(b) ? a : b;
}

} // namespace

// Deals the seed afresh instead of using the table the search left behind, and fills words with
// the text of the actions for the verbose listing. The history is cleared on both sides, the
// second time while the deal still exists, so the replay neither starts from old entries nor
// leaves its own.
bool replay_solution(const GameRule& game, uint16_t seed, const std::vector<Action>& actions,
                     bool utf8, std::vector<std::string>& words) {
    DealtTable deal(game, seed);
    clear_history();
    bool won = replay_on_table(deal.table, actions, utf8, &words);
    clear_history();
    return won;
}

namespace {

bool utf8_locale() {
    // A program starts in the "C" locale, so the user's must be adopted before nl_langinfo can
    // tell its encoding. Only LC_CTYPE changes; numbers keep their '.' as decimal point.
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

} // namespace

void print_solve_usage(const char* program) {
    std::printf("usage: %s [options] [game]\n", program);
    std::printf("Searches deals of a game (default_game unless named) for a way to win them;\n"
                "seed N is the deal that qarn -s N plays.\n");
    std::puts("options:");
    for (const HelpLine& o : OPTION_TABLE)
        std::printf("  -%-14s %s\n", o.column, o.description);
    std::puts("exit status:");
    for (const HelpLine& s : STATUS_TABLE)
        std::printf("  %-15s %s\n", s.column, s.description);
    std::puts("to find a winnable deal and play it:");
    for (const HelpLine& e : EXAMPLE_TABLE)
        std::printf("  %-31s %s\n", e.column, e.description);
}

// An exit_status that is set tells the caller to stop with it, 0 after help and an error
// otherwise; unset means the options are complete and the run goes on.
SolveOptionsResult read_solve_options(int argc, char** argv, uint16_t clock_seed) {
    SolveOptionsResult result;
    SolveOptions& o = result.options;
    o.seed = clock_seed;
    optind = 0; // a fresh scan, which also re-reads the '+' of the option string
    int c;
    for (;;) {
        optopt = 0; // stays 0 when getopt answers '?' for -? itself
        if ((c = getopt(argc, argv, OPTION_STRING)) == -1) break;
        std::optional<long> value;
        switch (c) {
        case 'h':
            print_solve_usage(argv[0]);
            result.exit_status = 0;
            return result;
        case 'c': o.config_path = optarg; break;
        case 's':
            value = parse_whole(optarg, 0, MAX_SEED);
            if (!value) {
                std::fprintf(stderr, "%s: seed out of range: '%s' (0 to %ld)\n", argv[0], optarg,
                             MAX_SEED);
                result.exit_status = option_error(argv[0]);
                return result;
            }
            o.seed = static_cast<uint16_t>(*value);
            break;
        case 'n':
            // The upper bound is 65536, the count of all seeds, which passes the check after the
            // loop only when starting at seed 0.
            value = parse_whole(optarg, 1, MAX_SEED + 1);
            if (!value) {
                std::fprintf(stderr, "%s: count out of range: '%s' (1 to %ld)\n", argv[0], optarg,
                             MAX_SEED + 1);
                result.exit_status = option_error(argv[0]);
                return result;
            }
            o.count = static_cast<int>(*value);
            break;
        case 'm':
            value = parse_whole(optarg, 1, MAX_MEGABYTES);
            if (!value) {
                std::fprintf(stderr, "%s: memory out of range: '%s' (1 to %ld megabytes)\n",
                             argv[0], optarg, MAX_MEGABYTES);
                result.exit_status = option_error(argv[0]);
                return result;
            }
            o.limits.memory_bytes = static_cast<size_t>(*value) << 20;
            break;
        case 't': {
            char* end = nullptr;
            double seconds = std::strtod(optarg, &end);
            // Written as !(seconds > 0) so that "nan", for which every comparison is false, is
            // refused too; "inf" fails the upper bound.
            if (end == optarg || *end != '\0' || !(seconds > 0) || seconds > MAX_SECONDS) {
                std::fprintf(stderr, "%s: time out of range: '%s' (above 0, up to %g seconds)\n",
                             argv[0], optarg, MAX_SECONDS);
                result.exit_status = option_error(argv[0]);
                return result;
            }
            o.limits.seconds = seconds;
            break;
        }
        case 'v': o.verbose = true; break;
        case '?':
            // -? asks for help; getopt also answers '?' for an unknown option or a
            // missing argument, after printing its own diagnostic.
            if (optopt == 0) {
                print_solve_usage(argv[0]);
                result.exit_status = 0;
            } else {
                result.exit_status = option_error(argv[0]);
            }
            return result;
        default: result.exit_status = option_error(argv[0]); return result;
        }
    }
    // Without a game on the command line game_name stays unset, and run falls back on
    // default_game.
    if (optind < argc) o.game_name = argv[optind];
    // Added up as long, so the sum cannot wrap at 16 bits: seed 65530 with count 10 gives 65539
    // and is refused, while count 6 ends at 65535 and passes. This check is what lets run narrow
    // each seed to uint16_t.
    long last = long{o.seed} + o.count - 1;
    if (last > MAX_SEED) {
        std::fprintf(stderr, "%s: seeds %u to %ld run past %ld\n", argv[0], unsigned{o.seed}, last,
                     MAX_SEED);
        result.exit_status = option_error(argv[0]);
    }
    return result;
}

// Prints the result of one deal and returns its status, which run also uses as an index.
int solve_seed(const GameRule& game, uint16_t seed, const SolveOptions& options, bool utf8) {
    SearchResult found;
    {
        // The inner block ends the searched deal before replay_solution deals the same seed again.
        DealtTable deal(game, seed);
        found = search_deal(deal.table, options.limits);
    }
    unsigned s = seed;
    auto positions = static_cast<unsigned long long>(found.positions);
    int status = SOLVE_WON;
    switch (found.outcome) {
    case SearchOutcome::won: {
        std::vector<std::string> words;
        // The replay checks the search independently: a solution that does not win is reported as
        // an error, never as a win.
        if (!replay_solution(game, seed, found.solution, utf8, words)) {
            std::printf("seed %u: fault: the solution found does not replay to a win\n", s);
            status = SOLVE_ERROR;
            break;
        }
        std::printf("seed %u: won in %zu actions, %llu positions, %.2f s\n", s,
                    found.solution.size(), positions, found.seconds);
        if (options.verbose)
            for (size_t i = 0; i < words.size(); i++)
                std::printf("%4zu. %s\n", i + 1, words[i].c_str());
        break;
    }
    case SearchOutcome::not_winnable:
        std::printf("seed %u: not winnable, %llu positions, %.2f s\n", s, positions, found.seconds);
        status = SOLVE_NOT_WINNABLE;
        break;
    case SearchOutcome::fault:
        std::printf("seed %u: fault: the engine refused an action it had accepted before\n", s);
        status = SOLVE_ERROR;
        break;
    case SearchOutcome::interrupted:
        std::printf("seed %u: undecided, interrupted, %llu positions, %.2f s\n", s, positions,
                    found.seconds);
        status = SOLVE_UNDECIDED;
        break;
    case SearchOutcome::memory_cap:
    case SearchOutcome::time_cap:
        std::printf("seed %u: undecided at the %s cap, %llu positions, %.2f s\n", s,
                    found.outcome == SearchOutcome::memory_cap ? "memory" : "time", positions,
                    found.seconds);
        status = SOLVE_UNDECIDED;
        break;
    }
    // Shows each result as soon as it is known, even when the output goes to a pipe or file and
    // would be buffered over many slow deals.
    std::fflush(stdout);
    return status;
}

namespace {

// Raised by SIGINT or SIGTERM: the deal being searched is reported undecided and no
// further deal is searched. A second signal ends the program at once.
volatile std::sig_atomic_t interrupted = 0;

// Does no more than store to a volatile sig_atomic_t, which a handler may do at any moment. The
// search sees it through stop_flag and the loop in run reads it directly.
extern "C" void on_interrupt(int) {
    interrupted = 1;
}

void catch_interrupts() {
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    // Puts the signal that arrived back to its default action, so a repeat of the same one kills
    // the process even if the search is slow to stop.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int run(int argc, char** argv) {
    // The low 16 bits of the clock cover exactly the seeds 0 to 65535.
    auto clock_seed = static_cast<uint16_t>(std::time(nullptr) & 0xFFFF);
    SolveOptionsResult read = read_solve_options(argc, argv, clock_seed);
    if (read.exit_status) return *read.exit_status;
    SolveOptions& options = read.options;
    // From here on a signal only raises the flag. One that comes while the configuration is read
    // lets that finish, after which the loop below searches nothing.
    catch_interrupts();
    options.limits.stop_flag = &interrupted;

    ConfigStart config = read_start_config(options.config_path);
    if (config.errors) pause_after_config_errors();

    // Points into options or at the configuration's variable; options lives until run returns, so
    // the pointer stays good.
    const std::string* game_name =
        options.game_name ? &*options.game_name : get_config_var("default_game");
    if (!game_name) {
        std::printf("default_game not set\n");
        return SOLVE_ERROR;
    }
    GameRule* game = get_game(*game_name);
    if (!game) {
        std::printf("game not found: '%s'\n", game_name->c_str());
        return SOLVE_ERROR;
    }

    bool utf8 = utf8_locale();
    int status = SOLVE_WON;
    // Indexed by the value of solve_seed, so the status codes must stay within 0 to 3.
    int counts[4] = {0, 0, 0, 0}; // by status
    int searched = 0;
    while (searched < options.count && !interrupted) {
        int s = solve_seed(*game, static_cast<uint16_t>(options.seed + searched), options, utf8);
        searched++;
        counts[s]++;
        status = worse_status(status, s);
    }
    // Covers a signal that no deal reported, such as one before the first deal or between two.
    // Without this, a run stopped after 3 won deals of 20 would claim that every deal was won.
    if (interrupted) status = worse_status(status, SOLVE_UNDECIDED);
    // Counts the deals searched, not those asked for, so the sum is right after an interruption; a
    // single deal needs no summary.
    if (searched > 1) {
        std::printf("%d deals: %d won, %d not winnable, %d undecided", searched, counts[SOLVE_WON],
                    counts[SOLVE_NOT_WINNABLE], counts[SOLVE_UNDECIDED]);
        if (counts[SOLVE_ERROR]) std::printf(", %d faulty", counts[SOLVE_ERROR]);
        std::printf("\n");
    }
    return status;
}

} // namespace

int solve_main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Brings out the lines of the deals already finished before the error message.
        std::fflush(stdout);
        std::fprintf(stderr, "out of memory\n");
        return SOLVE_ERROR;
    }
}

} // namespace qarn
