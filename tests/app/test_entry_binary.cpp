// The entry point as a user meets it: the qarn binary run with options in a scratch
// working directory, its standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "qarn_process.h"

namespace qarn::test {
namespace {

// Starts the real binary for every check and compares its whole standard output with a text put
// together from the constants and small helpers here. Tests made of many command lines hand a
// table to run_cases; those that need their own files, input or timing create a TempDir and check
// the result themselves. Since messages are compared in full and in order, a changed wording or an
// extra line fails.
const std::string FIXTURES = QARN_FIXTURES_DIR "/app/";

const std::string USAGE = "usage: qarn [options] [game]\n"
                          "options:\n"
                          "  -h              Show help.\n"
                          "  -v              Show version information.\n"
                          "  -l              List available games.\n"
                          "  -t <name>       Select a theme.\n"
                          "  -T              List available themes.\n"
                          "  -m              Disable colors.\n"
                          "  -s <seed>       Select seed.\n"
                          "  -c <file>       Select configuration file.\n"
                          "  -C              List colors\n"
                          "  -S              List scores\n"
                          "  -w              Deal winnable deals only\n"
                          "keys:\n"
                          "  Arrow keys      Move cursor\n"
                          "  hjkl            Move cursor\n"
                          "  Space           Select card\n"
                          "  Enter           Move card\n"
                          "  F10             Open menu\n"
                          "  n               Hint\n"
                          "  R               Replay this deal\n"
                          "  q               Quit\n";

std::string using_config(const std::string& path) {
    return "Using configuration file: " + path + "\n";
}

// Rows are filled by position, so the field order matters to every table. line takes __LINE__,
// which lets a failure in the shared loop point to its row.
struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// One directory serves the whole table, so a file left by one row would be seen by the next. The
// checks are EXPECT, so a failing row does not hide those after it.
void run_cases(const std::vector<Case>& cases) {
    TempDir work;
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        RunResult r = run_qarn(c.args, work.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// The first of the two letters decides, even inside one group: -hv prints the usage and -vh the
// version. With -c /nonexistent not even the "Using configuration file" line appears.
TEST(EntryOptions, HelpAndVersionEndAtOnce) {
    // Options before them change nothing, and the configuration is never read.
    run_cases({
        {__LINE__, {"-h"}, USAGE, "", 0},
        {__LINE__, {"-?"}, USAGE, "", 0},
        {__LINE__, {"-v"}, "qarn 1.6.0\n", "", 0},
        {__LINE__, {"-c", "/nonexistent", "-l", "-s", "5", "-h"}, USAGE, "", 0},
        {__LINE__, {"-m", "-hv"}, USAGE, "", 0},
        {__LINE__, {"-vh"}, "qarn 1.6.0\n", "", 0},
    });
}

// The complaint goes to standard error and the usage to standard output, with status 0 as for -h.
// Reading stops at the bad option: in -l -Z -v neither the listing nor the version appears.
TEST(EntryOptions, UnknownOptionOrMissingArgumentShowsUsage) {
    run_cases({
        {__LINE__, {"-x"}, USAGE, "qarn: invalid option -- 'x'\n", 0},
        {__LINE__, {"-l", "-Z", "-v"}, USAGE, "qarn: invalid option -- 'Z'\n", 0},
        {__LINE__, {"-t"}, USAGE, "qarn: option requires an argument -- 't'\n", 0},
        {__LINE__, {"-s"}, USAGE, "qarn: option requires an argument -- 's'\n", 0},
        {__LINE__, {"-c"}, USAGE, "qarn: option requires an argument -- 'c'\n", 0},
    });
}

TEST(EntryListings, GamesAndThemesInCatalogueOrder) {
    // The game defined in the configuration first, then the newest directory, each
    // directory in name order; dot files are never read; a name may appear twice.
    std::string cfg = FIXTURES + "list.qarnrc";
    std::string games = using_config(cfg) + "inline - Inline game\n"
                                            "gamma - \n"
                                            "zeta - Zeta\n"
                                            "beta - Beta B\n"
                                            "alpha - Alpha\n"
                                            "beta - Beta A\n";
    std::string themes = using_config(cfg) + "one - Theme one\n"
                                             "two - \n";
    // The last listing option wins, so -l -T shows themes and -T -l games. A listing ignores the
    // theme and game names: nosuch and anygame bring no warning and the status stays 0.
    run_cases({
        {__LINE__, {"-c", cfg, "-l"}, games, "", 0},
        {__LINE__, {"-c", cfg, "-T"}, themes, "", 0},
        {__LINE__, {"-c", cfg, "-l", "-T"}, themes, "", 0},
        {__LINE__, {"-c", cfg, "-T", "-l"}, games, "", 0},
        {__LINE__, {"-c", cfg, "-l", "-t", "nosuch", "-m", "-s", "9", "anygame"}, games, "", 0},
    });
}

// The width of the date column: now as "%x %X" gives it in the C locale.
int date_width() {
    char buffer[100];
    time_t now = std::time(nullptr);
    // strftime returns the length without the final null: in the C locale 8 for the date, 1 for
    // the space and 8 for the time, 17 in all. The cast is there because the * width of printf
    // takes an int.
    return static_cast<int>(std::strftime(buffer, sizeof buffer, "%x %X", std::localtime(&now)));
}

TEST(EntryListings, ScoresAndStatsWithoutRecordsShowTheHeaderOnly) {
    std::string cfg = FIXTURES + "scores.qarnrc";
    char header[200];
    std::snprintf(header, sizeof header, "%-*s %-3s %10s %10s\n", date_width(), "Date", "Won",
                  "Time", "Score");
    run_cases({
        {__LINE__, {"-c", cfg, "-S", "klondike"}, using_config(cfg) + header, "", 0},
        {__LINE__,
         {"-c", cfg, "-S"},
         using_config(cfg) + "Game     Won    Lost    %    Time spent  Best time Best score\n",
         "",
         0},
    });
}

std::string game_warning(const std::string& name) {
    return "Warning: file \"" + name + "\" not found, searching all game files\n";
}

std::string theme_warning(const std::string& name) {
    return "Warning: file \"" + name + "\" not found, searching all theme files\n";
}

// The theme is settled before the game is looked at, and the first failure ends the run with
// status 1. A name looked up in vain gives a warning and then "not found"; an absent default gives
// only its "not set" line.
TEST(EntryPlay, ThemeThenGameMustBeFound) {
    // The expected texts depend on what these files set: the first has neither default, the second
    // a default_theme that can be found, the third nosuchtheme and nosuchgame as its defaults.
    std::string none = FIXTURES + "nodefaults.qarnrc";
    std::string defaults = FIXTURES + "defaults.qarnrc";
    std::string bad = FIXTURES + "badtheme.qarnrc";
    run_cases({
        {__LINE__, {"-c", none}, using_config(none) + "default_theme not set\n", "", 1},
        // -t without a default_theme: nothing about default_theme.
        {__LINE__, {"-c", none, "-t", "one"}, using_config(none) + "default_game not set\n", "", 1},
        {__LINE__,
         {"-c", none, "-t", "one", "nosuchgame"},
         using_config(none) + game_warning("nosuchgame") + "game not found: 'nosuchgame'\n",
         "",
         1},
        {__LINE__,
         {"-c", none, "-t", "nosuchtheme"},
         using_config(none) + theme_warning("nosuchtheme") + "theme not found: 'nosuchtheme'\n",
         "",
         1},
        // Both names wrong: only the theme is reported.
        {__LINE__,
         {"-c", bad},
         using_config(bad) + theme_warning("nosuchtheme") + "theme not found: 'nosuchtheme'\n",
         "",
         1},
        // The default game, and -t overriding default_theme.
        {__LINE__,
         {"-c", bad, "-t", "two"},
         using_config(bad) + game_warning("nosuchgame") + "game not found: 'nosuchgame'\n",
         "",
         1},
        // Options after the game name are operands: -t x is not read.
        {__LINE__,
         {"-c", defaults, "missing", "-t", "x"},
         using_config(defaults) + game_warning("missing") + "game not found: 'missing'\n",
         "",
         1},
        // Only the first operand names the game.
        {__LINE__,
         {"-c", defaults, "first", "alpha"},
         using_config(defaults) + game_warning("first") + "game not found: 'first'\n",
         "",
         1},
        // "--" ends the options.
        {__LINE__,
         {"-c", defaults, "--", "-l"},
         using_config(defaults) + game_warning("-l") + "game not found: '-l'\n",
         "",
         1},
    });
}

const std::string PAUSE = "Configuration errors detected, press enter to continue\n";

// Without -c a missing qarnrc is an error that pauses. The run then goes on with no settings, so
// play stops at the unset default_theme. The input here is x, not the newline the prompt asks for.
TEST(EntryConfiguration, MissingLocalFileReportsAndPauses) {
    TempDir work;
    RunResult r = run_qarn({}, work.path, "x");
    EXPECT_EQ(r.out, "qarnrc: No such file or directory\n" + PAUSE + "default_theme not set\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);

    // Listing modes read the configuration first and pause as well.
    r = run_qarn({"-l"}, work.path);
    EXPECT_EQ(r.out, "qarnrc: No such file or directory\n" + PAUSE);
    EXPECT_EQ(r.status, 0);
}

TEST(EntryConfiguration, PauseWaitsForOneCharacterOnStandardInput) {
    TempDir work;
    QarnProcess p = start_qarn({"-t", "one"}, work.path);
    std::string expected_prompt = "qarnrc: No such file or directory\n" + PAUSE;
    // The output is polled every 10 ms for at most 10 seconds, so a prompt that never comes fails
    // the test instead of hanging it. steady_clock keeps the limit unaffected by changes to the
    // system time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_so_far(p) != expected_prompt && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(output_so_far(p), expected_prompt);
    // The prompt alone does not prove a wait: a program that skipped the read could be caught just
    // before it ends. The extra 100 ms gives it time to move on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(still_running(p)) << "qarn went on without reading standard input";
    RunResult r = finish_qarn(p, "\n");
    // No configuration was read, so the theme named by -t is not known.
    EXPECT_EQ(r.out, expected_prompt + theme_warning("one") + "theme not found: 'one'\n");
    EXPECT_EQ(r.status, 1);
}

TEST(EntryConfiguration, LocalFileInTheWorkingDirectory) {
    TempDir work;
    work.write("qarnrc", "theme_dir " + FIXTURES + "themes\ndefault_theme one\n");
    RunResult r = run_qarn({"-T"}, work.path);
    EXPECT_EQ(r.out, using_config("qarnrc") + "one - Theme one\ntwo - \n");
    EXPECT_EQ(r.status, 0);
}

TEST(EntryConfiguration, ErrorsInTheFilePauseBeforeActing) {
    TempDir work;
    std::string cfg = FIXTURES + "error.qarnrc";
    RunResult r = run_qarn({"-c", cfg, "-T"}, work.path, "\n");
    EXPECT_EQ(r.out, using_config(cfg) + cfg + ":2:7: error: undefined keyword: colour\n" + cfg +
                         ":2:11: error: undefined keyword: red\n" + PAUSE +
                         "one - Theme one\ntwo - \n");
    EXPECT_EQ(r.status, 0);
}

TEST(EntryConfiguration, NamedFileThatCannotBeOpened) {
    // The failed open is reported by the reader; it is not a reason to pause.
    TempDir work;
    std::string missing = work.path + "/missing.qarnrc";
    RunResult r = run_qarn({"-c", missing}, work.path);
    // The path shows twice, in the announcement and before the reader's error. Play then goes on
    // without a pause to the unset default_theme, which gives status 1.
    EXPECT_EQ(r.out, using_config(missing) + missing +
                         ": error: No such file or directory\ndefault_theme not set\n");
    EXPECT_EQ(r.status, 1);
}

} // namespace
} // namespace qarn::test
