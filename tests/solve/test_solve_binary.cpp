// qarn-solve as a user meets it: its options and their errors, the configuration
// messages it shares with qarn, its report lines and its exit statuses.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/qarn_process.h"
#include "solve/solve_main.h"

namespace qarn::test {
namespace {

const std::string FIXTURES = QARN_FIXTURES_DIR "/solve/";
const std::string CONFIG = FIXTURES + "qarnrc";
const std::string USING = "Using configuration file: " + CONFIG + "\n";
const std::string HINT = "Try 'qarn-solve -h' for help.\n";

// The output with every time ("0.03 s") written as "T s", so that it compares.
RunResult solve(const std::vector<std::string>& args, const std::string& dir = FIXTURES,
                const std::string& input = "") {
    RunResult r = run_program(QARN_SOLVE_BINARY, "qarn-solve", args, dir, input);
    static const std::regex time("[0-9]+\\.[0-9][0-9] s\n");
    r.out = std::regex_replace(r.out, time, "T s\n");
    return r;
}

struct Case {
    int line;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        RunResult r = solve(c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

TEST(SolveBinary, MalformedOptionsAreErrors) {
    auto seed_error = [&](const std::string& text) {
        return "qarn-solve: seed out of range: '" + text + "' (0 to 65535)\n" + HINT;
    };
    run_cases({
        {__LINE__, {"-s", "65536"}, "", seed_error("65536"), SOLVE_ERROR},
        {__LINE__, {"-s", "-1"}, "", seed_error("-1"), SOLVE_ERROR},
        {__LINE__, {"-s", "abc"}, "", seed_error("abc"), SOLVE_ERROR},
        {__LINE__, {"-s", "12x"}, "", seed_error("12x"), SOLVE_ERROR},
        {__LINE__, {"-s", ""}, "", seed_error(""), SOLVE_ERROR},
        {__LINE__,
         {"-s", "65535", "-n", "2"},
         "",
         "qarn-solve: seeds 65535 to 65536 run past 65535\n" + HINT,
         SOLVE_ERROR},
        {__LINE__,
         {"-n", "0"},
         "",
         "qarn-solve: count out of range: '0' (1 to 65536)\n" + HINT,
         SOLVE_ERROR},
        {__LINE__,
         {"-m", "0"},
         "",
         "qarn-solve: memory out of range: '0' (1 to 1048576 megabytes)\n" + HINT,
         SOLVE_ERROR},
        {__LINE__,
         {"-t", "0"},
         "",
         "qarn-solve: time out of range: '0' (above 0, up to 86400 seconds)\n" + HINT,
         SOLVE_ERROR},
        {__LINE__, {"-x"}, "", "qarn-solve: invalid option -- 'x'\n" + HINT, SOLVE_ERROR},
        {__LINE__,
         {"-c", CONFIG, "-s"},
         "",
         "qarn-solve: option requires an argument -- 's'\n" + HINT,
         SOLVE_ERROR},
    });
}

TEST(SolveBinary, HelpListsTheOptionsAndTheExitStatuses) {
    for (const char* option : {"-h", "-?"}) {
        SCOPED_TRACE(option);
        RunResult r = solve({"-s", "5", option, "-x"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: qarn-solve [options] [game]\n", 0), 0u) << r.out;
        for (const char* line :
             {"  -s <seed>       First seed to solve", "  -m <megabytes>  Memory",
              "  0               every deal was won", "  1               error",
              "  2               some deal cannot be won", "  3               some deal was left",
              "  qarn -s 7 klondike"})
            EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

TEST(SolveBinary, GameNamesAsQarnFindsThem) {
    run_cases({
        {__LINE__,
         {"-c", CONFIG, "nosuch"},
         USING + "Warning: file \"nosuch\" not found, searching all game files\n"
                 "game not found: 'nosuch'\n",
         "",
         SOLVE_ERROR},
        // Without a name, default_game: the cells game, won in thirteen moves.
        {__LINE__,
         {"-c", CONFIG, "-s", "9"},
         USING + "seed 9: won in 13 actions, 13 positions, T s\n",
         "",
         SOLVE_WON},
    });
}

TEST(SolveBinary, ConfigurationMessagesAreThoseOfQarn) {
    TempDir work;
    std::string pause = "Configuration errors detected, press enter to continue\n";
    // No configuration in the working directory.
    RunResult r = solve({}, work.path, "\n");
    EXPECT_EQ(r.out, "qarnrc: No such file or directory\n" + pause + "default_game not set\n");
    EXPECT_EQ(r.status, SOLVE_ERROR);

    // A file with errors: both programs print the same lines up to the pause.
    std::string bad = work.write("bad.qarnrc", "colour red\ngame_dir " + FIXTURES + "games\n");
    RunResult from_qarn = run_qarn({"-c", bad}, work.path, "\n");
    r = solve({"-c", bad}, work.path, "\n");
    size_t end = from_qarn.out.find(pause);
    ASSERT_NE(end, std::string::npos) << from_qarn.out;
    EXPECT_EQ(r.out.substr(0, end + pause.size()), from_qarn.out.substr(0, end + pause.size()));
    EXPECT_EQ(r.out.substr(end + pause.size()), "default_game not set\n");

    // The local "qarnrc" is found as qarn finds it.
    r = solve({"-s", "3", "jammed"}, FIXTURES);
    EXPECT_EQ(r.out, "Using configuration file: qarnrc\n"
                     "seed 3: not winnable, 3 positions, T s\n");
    EXPECT_EQ(r.status, SOLVE_NOT_WINNABLE);
}

TEST(SolveBinary, WinningActionsInWordsAfterTheirReplay) {
    setenv("LC_ALL", "C", 1);
    RunResult r = solve({"-c", CONFIG, "-s", "1", "-v", "cells"});
    EXPECT_EQ(r.status, SOLVE_WON);
    std::string head = USING + "seed 1: won in 13 actions, 13 positions, T s\n";
    ASSERT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_NE(r.out.find("T s\n   1. Ah from cell 12 to the foundation\n"
                         "   2. 2h from cell 9 to the foundation\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  13. Kh from cell 2 to the foundation\n"), std::string::npos);

    // Symbols in a UTF-8 locale; deals and redeals in words.
    setenv("LC_ALL", "C.UTF-8", 1);
    r = solve({"-c", CONFIG, "-s", "1", "-v", "cycle"});
    unsetenv("LC_ALL");
    EXPECT_EQ(r.status, SOLVE_WON);
    EXPECT_NE(r.out.find("   1. deal from the stock\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(". A\u2665 from the waste to the foundation\n"), std::string::npos);
    EXPECT_NE(r.out.find(". redeal the stock\n"), std::string::npos);
}

TEST(SolveBinary, StatusOfSeveralDealsIsTheLeastFavourable) {
    RunResult r = solve({"-c", CONFIG, "-s", "10", "-n", "3", "jammed"});
    EXPECT_EQ(r.out, USING + "seed 10: not winnable, 3 positions, T s\n"
                             "seed 11: not winnable, 3 positions, T s\n"
                             "seed 12: not winnable, 3 positions, T s\n"
                             "3 deals: 0 won, 3 not winnable, 0 undecided\n");
    EXPECT_EQ(r.status, SOLVE_NOT_WINNABLE);

    r = solve({"-c", CONFIG, "-s", "1", "-n", "5", "cells"});
    EXPECT_NE(r.out.find("5 deals: 5 won, 0 not winnable, 0 undecided\n"), std::string::npos);
    EXPECT_EQ(r.status, SOLVE_WON);
}

TEST(SolveBinary, MemoryCapLeavesTheDealUndecided) {
    RunResult r = solve({"-c", CONFIG, "-s", "4", "-m", "1", "-t", "120", "sprawl"});
    EXPECT_EQ(r.out.rfind(USING + "seed 4: undecided at the memory cap, ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, SOLVE_UNDECIDED);

    r = solve({"-c", CONFIG, "-s", "4", "-t", "0.1", "sprawl"});
    EXPECT_EQ(r.out.rfind(USING + "seed 4: undecided at the time cap, ", 0), 0u) << r.out;
    EXPECT_EQ(r.status, SOLVE_UNDECIDED);
}

// A bundled game file with `decks 100` after its name.
std::string hundred_decks(const std::string& name) {
    std::ifstream in(std::string(QARN_SOURCE_DIR) + "/games/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string game = text.str();
    size_t at = game.find("name " + name + "\n");
    EXPECT_NE(at, std::string::npos) << name;
    return game.insert(at + 6 + name.size(), "    decks 100\n");
}

// User and system time of the children waited for so far.
double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One step of a search over 5200 cards takes longer than a thousand expansions of an
// ordinary deal: the time cap holds within a step, a cycling stock's pass included.
TEST(SolveBinary, TimeCapHoldsOnAHundredDecks) {
    TempDir dir;
    std::string rc = dir.write("qarnrc", "game_dir games\n");
    for (const char* name : {"klondike", "freecell"}) {
        SCOPED_TRACE(name);
        dir.write(std::string("games/") + name, hundred_decks(name));
        // The processor time the run took: the cap is kept by the clock on the wall,
        // so a run that keeps it uses at most the cap and its start-up, however loaded
        // the machine is, and one that overruns it uses far more.
        double before = children_cpu_seconds();
        RunResult r = solve({"-c", rc, "-s", "1", "-t", "1", name}, dir.path);
        double took = children_cpu_seconds() - before;
        EXPECT_EQ(
            r.out.rfind("Using configuration file: " + rc + "\nseed 1: undecided at the time cap, ",
                        0),
            0u)
            << r.out;
        EXPECT_EQ(r.status, SOLVE_UNDECIDED);
        EXPECT_LT(took, 1.1);
    }
}

// The processor time (user and system) a running process has used so far.
double cpu_seconds_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t name_end = stat.rfind(')'); // the name in parentheses may hold blanks
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name_end + 1));
    std::vector<std::string> after_name; // the fields from the third (the state) on
    for (std::string field; fields >> field;)
        after_name.push_back(field);
    if (after_name.size() < 13) return 0;
    // utime and stime, the 14th and 15th fields, in clock ticks.
    return (std::stod(after_name[11]) + std::stod(after_name[12])) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// SIGINT and SIGTERM end the search at once: the deal being searched is reported
// undecided with the positions examined so far, no further deal is searched, and
// every line printed before is already in the output while the program runs.
TEST(SolveBinary, InterruptReportsTheDealUndecided) {
    struct Row {
        int line;
        int signal;
        std::vector<std::string> args;
        // Waited for in the output before the signal; when empty, a tenth of a second
        // of processor time used, the search under way.
        std::string before;
    };
    const Row rows[] = {
        {__LINE__,
         SIGINT,
         {"-c", CONFIG, "-s", "1", "-n", "100", "-t", "0.1", "sprawl"},
         "seed 2: "},
        {__LINE__,
         SIGTERM,
         {"-c", CONFIG, "-s", "1", "-n", "100", "-t", "0.1", "sprawl"},
         "seed 3: "},
        {__LINE__, SIGTERM, {"-c", CONFIG, "-s", "1", "-t", "600", "sprawl"}, ""},
    };
    using Clock = std::chrono::steady_clock;
    for (const Row& row : rows) {
        SCOPED_TRACE("case at line " + std::to_string(row.line));
        QarnProcess p = start_program(QARN_SOLVE_BINARY, "qarn-solve", row.args, FIXTURES);
        Clock::time_point give_up = Clock::now() + std::chrono::seconds(30);
        while (!row.before.empty() && output_so_far(p).find(row.before) == std::string::npos &&
               still_running(p) && Clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A program that has used that much time is searching: its start (which
        // installs the handlers and reads the configuration) takes a few milliseconds,
        // however long the wait for the processor on a busy machine.
        while (row.before.empty() && cpu_seconds_of(p.pid) < 0.1 && still_running(p) &&
               Clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(still_running(p)) << output_so_far(p);
        Clock::time_point sent = Clock::now();
        kill(p.pid, row.signal);
        RunResult r = finish_qarn(p, "");
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent).count(), 2.0);
        EXPECT_EQ(r.status, SOLVE_UNDECIDED);
        EXPECT_EQ(r.err, "");
        static const std::regex last("(?:^|\n)seed ([0-9]+): undecided, interrupted, ([0-9]+) "
                                     "positions, [0-9.]+ s\n((?:[0-9]+ deals: .*\n)?)$");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, last)) << r.out;
        EXPECT_GT(std::stoull(m[2]), 0u);
        int deals = std::stoi(m[1]);
        if (deals > 1)
            EXPECT_EQ(m[3], std::to_string(deals) + " deals: 0 won, 0 not winnable, " +
                                std::to_string(deals) + " undecided\n");
        else
            EXPECT_EQ(m[3], "");
    }
}

} // namespace
} // namespace qarn::test
