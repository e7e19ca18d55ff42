#include "app/entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

#include "app/game_start.h"
#include "app/user_config.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/config_start.h"
#include "config/file_io.h"
#include "engine/records.h"
#include "screen/colors.h"
#include "screen/dialogs.h"
#include "screen/end_signals.h"
#include "screen/frame.h"
#include "screen/terminal.h"

namespace qarn {

EntryState entry_state;

void reset_entry_state() {
    entry_state = EntryState{};
}

namespace {

// Letters getopt accepts; the leading '+' stops the scan at the first operand.
constexpr const char* OPTION_STRING = "+?hvlt:Tms:c:CSw";

struct OptionHelp {
    const char* column;
    const char* description;
};

// The options in the order of the usage text.
constexpr OptionHelp OPTION_TABLE[] = {
    {"h", "Show help."},
    {"v", "Show version information."},
    {"l", "List available games."},
    {"t <name>", "Select a theme."},
    {"T", "List available themes."},
    {"m", "Disable colors."},
    {"s <seed>", "Select seed."},
    {"c <file>", "Select configuration file."},
    {"C", "List colors"},
    {"S", "List scores"},
    {"w", "Deal winnable deals only"},
};

constexpr OptionHelp KEY_TABLE[] = {
    {"Arrow keys", "Move cursor"}, {"hjkl", "Move cursor"}, {"Space", "Select card"},
    {"Enter", "Move card"},        {"F10", "Open menu"},    {"n", "Hint"},
    {"R", "Replay this deal"},     {"q", "Quit"},
};

const char* text_or_empty(const std::optional<std::string>& s) {
    return s ? s->c_str() : "";
}

// Games and themes without a title list with an empty one. (As "%s - %s\n" would
// write them, without the formatting, which a long listing notices.)
void list_names_and_titles(const auto& list) {
    for (const auto* item : list) {
        std::fputs(text_or_empty(item->name), stdout);
        std::fputs(" - ", stdout);
        std::fputs(text_or_empty(item->title), stdout);
        std::fputc('\n', stdout);
    }
}

// The width of the date column: today's date and time as "%x %X" writes them.
int date_column_width() {
    char buffer[100];
    time_t now = std::time(nullptr);
    return static_cast<int>(std::strftime(buffer, sizeof buffer, "%x %X", std::localtime(&now)));
}

// The scores of one game: the header, then the records of the scores file.
void list_game_scores(const std::string& game_name) {
    int width = date_column_width();
    std::printf("%-*s %-3s %10s %10s\n", width, "Date", "Won", "Time", "Score");
    if (!settings.scores_file) {
        std::printf("No scores file\n");
        return;
    }
    int error = 0;
    FILE* file = open_regular_stream(*settings.scores_file, O_RDONLY, error);
    if (!file) {
        std::printf("%s: %s\n", settings.scores_file->c_str(), open_error_text(error));
        return;
    }
    // Names are recorded with their separators replaced; so is the one asked for.
    std::string recorded_name = record_name(game_name);
    ScoreRecord record;
    while (read_score_record(file, record)) {
        if (record.game != recorded_name) continue;
        char date[100];
        time_t time = static_cast<time_t>(record.time);
        errno = 0;
        const std::tm* local = std::localtime(&time);
        size_t length = local ? std::strftime(date, sizeof date, "%x %X", local) : 0;
        if (length == 0) {
            std::printf("strftime() failed: %s\n", std::strerror(errno));
            continue;
        }
        std::printf("%-*s %-3s %10s %10ld\n", width, date, record.won ? "X" : "",
                    format_duration(record.duration).c_str(), static_cast<long>(record.score));
    }
    std::fclose(file);
}

// The widest the game column of the statistics gets: a longer name is cut to it.
constexpr size_t MAX_GAME_COLUMN = 32;

// The name cut to at most `width` bytes, not within a UTF-8 character.
std::string cut_name(const std::string& name, size_t width) {
    if (name.size() <= width) return name;
    size_t end = width;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        end--;
    return name.substr(0, end);
}

// The statistics of all games: the header, then one line per game of the stats file.
void list_all_stats() {
    std::vector<StatsRecord> list = read_stats();
    size_t width = 4; // the longest game name, at least 4, at most the column
    for (StatsRecord& r : list) {
        r.game = cut_name(r.game, MAX_GAME_COLUMN);
        width = std::max(width, r.game.size());
    }
    int w = static_cast<int>(width);
    std::printf("%-*s %7s %7s %4s %13s %10s %10s\n", w, "Game", "Won", "Lost", "%", "Time spent",
                "Best time", "Best score");
    for (const StatsRecord& r : list) {
        int64_t lost = int64_t{r.played} - r.won;
        // A game recorded with no games played shows 0%.
        int64_t percent = r.played != 0 ? int64_t{r.won} * 100 / r.played : 0;
        std::printf("%-*s %7ld %7ld %3ld%% %13s %10s %10ld\n", w, r.game.c_str(),
                    static_cast<long>(r.won), static_cast<long>(lost), static_cast<long>(percent),
                    format_duration(r.total_time).c_str(), format_duration(r.best_time).c_str(),
                    static_cast<long>(r.best_score));
    }
}

// Failures of the records files during play wait for a key; before the screen is
// started they are not shown.
void show_records_failure(const std::string& text) {
    if (term_active()) pause_message("%s", text.c_str());
}

// After a signal ended play (the terminal is restored by then): the process ends as
// the signal would have ended it, so that the shell sees which one it was. A signal
// whose default would dump core (SIGQUIT, SIGXCPU) ends with the status a shell shows
// for it instead.
int end_by_signal(int signal) {
    std::fflush(stdout);
    if (dumps_core(signal)) return 128 + signal;
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    return 128 + signal;
}

// The default place of a records file, asked for only when the file is kept and no
// path is set, so that no data directory is made for nothing.
std::optional<std::string> records_default(const char* name, int enabled,
                                           const std::optional<std::string>& set,
                                           const char* program) {
    if (!enabled || set) return std::nullopt;
    return data_file_path(name, program);
}

// Play mode: the theme, then the game, then the deals.
int start_play(const StartOptions& options) {
    const std::string* theme_name =
        options.theme_name ? &*options.theme_name : get_config_var("default_theme");
    if (!theme_name) {
        std::printf("default_theme not set\n");
        return 1;
    }
    Theme* theme = get_theme(*theme_name);
    if (!theme) {
        std::printf("theme not found: '%s'\n", theme_name->c_str());
        return 1;
    }
    const std::string* game_name =
        options.game_name ? &*options.game_name : get_config_var("default_game");
    if (!game_name) {
        std::printf("default_game not set\n");
        return 1;
    }
    GameRule* game = get_game(*game_name);
    if (!game) {
        std::printf("game not found: '%s'\n", game_name->c_str());
        return 1;
    }
    if (options.winnable) settings.winnable_only = 1;
    game_start_state.seed_asked = options.seed_given;
    run_game(game, theme, options.colors, options.seed);
    if (int signal = end_signal()) return end_by_signal(signal);
    return 0;
}

int run(int argc, char** argv) {
    records_state.report = show_records_failure;
    auto clock_seed = static_cast<uint16_t>(std::time(nullptr) & 0xFFFF);
    OptionsResult read = read_start_options(argc, argv, clock_seed);
    if (read.exit_status) return *read.exit_status;
    const StartOptions& options = read.options;

    ConfigStart config = read_start_config(options.config_path);
    entry_state.config_file_path = config.settings_path;
    bool errors = config.errors;
    const char* program = argc > 0 ? argv[0] : nullptr;
    if (!ensure_scores_file(
            records_default("scores.csv", settings.scores, settings.scores_file, program)))
        errors = true;
    if (!ensure_stats_file(
            records_default("stats.csv", settings.stats, settings.stats_file, program)))
        errors = true;
    if (errors) pause_after_config_errors();

    switch (options.mode) {
    case StartMode::play: return start_play(options);
    case StartMode::list_games:
        load_all_games();
        list_names_and_titles(list_games());
        return 0;
    case StartMode::list_themes:
        load_all_themes();
        list_names_and_titles(list_themes());
        return 0;
    case StartMode::list_colors: list_colors(); return 0;
    case StartMode::list_scores:
        if (options.game_name)
            list_game_scores(*options.game_name);
        else
            list_all_stats();
        return 0;
    }
    return 0;
}

} // namespace

void print_usage(const char* program) {
    std::printf("usage: %s [options] [game]\n", program);
    std::puts("options:");
    for (const OptionHelp& o : OPTION_TABLE)
        std::printf("  -%-14s %s\n", o.column, o.description);
    std::puts("keys:");
    for (const OptionHelp& k : KEY_TABLE)
        std::printf("  %-15s %s\n", k.column, k.description);
}

OptionsResult read_start_options(int argc, char** argv, uint16_t clock_seed) {
    OptionsResult result;
    StartOptions& o = result.options;
    o.seed = clock_seed;
    optind = 0; // a fresh scan, which also re-reads the '+' of the option string
    int c;
    while ((c = getopt(argc, argv, OPTION_STRING)) != -1) {
        switch (c) {
        case 'v':
            std::printf("qarn 1.6.0\n");
            result.exit_status = 0;
            return result;
        case 'l': o.mode = StartMode::list_games; break;
        case 't': o.theme_name = optarg; break;
        case 'T': o.mode = StartMode::list_themes; break;
        case 'm': o.colors = false; break;
        case 's':
            o.seed = static_cast<uint16_t>(std::strtol(optarg, nullptr, 10));
            o.seed_given = true;
            break;
        case 'c':
            o.config_path = optarg;
            entry_state.config_file_path = optarg;
            break;
        case 'C': o.mode = StartMode::list_colors; break;
        case 'S': o.mode = StartMode::list_scores; break;
        case 'w': o.winnable = true; break;
        default: // -h, -?, and getopt's '?' for an unknown option or a missing argument
            print_usage(argv[0]);
            result.exit_status = 0;
            return result;
        }
    }
    if (optind < argc) o.game_name = argv[optind];
    return result;
}

std::optional<std::string> find_local_config() {
    std::optional<std::string> found = find_local_config_file();
    if (found) entry_state.config_file_path = *found;
    return found;
}

int qarn_main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        if (term_active()) term_end();
        std::fprintf(stderr, "out of memory\n");
        return 1;
    }
}

} // namespace qarn
