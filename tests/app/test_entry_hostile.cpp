// The binary against configuration paths that are not regular files: a FIFO given
// with -c, found as "qarnrc", included, or named like the game that is asked for.
// Each is refused at once with the usual message; nothing waits for a writer. As for
// a file that cannot be opened, only an include makes it an error of the file read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "qarn_process.h"

namespace qarn::test {
namespace {

// Runs qarn, with a newline on standard input when it asks for one; a run that takes longer than a
// few seconds is killed and reported (status -2).
RunResult run_with_deadline(const std::vector<std::string>& args, const std::string& dir) {
    QarnProcess p = start_qarn(args, dir);
    for (int i = 0; i < 500 && still_running(p); ++i) {
        if (output_so_far(p).find("press enter") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool waits_for_enter = output_so_far(p).find("press enter") != std::string::npos;
    bool stuck = still_running(p) && !waits_for_enter;
    if (stuck) kill(p.pid, SIGKILL);
    RunResult r = finish_qarn(p, waits_for_enter ? "\n" : "");
    if (stuck) r.status = -2;
    return r;
}

TEST(EntryHostile, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
    TempDir work;
    std::string fifo = work.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    work.write("include.rc", "include fifo\nshow_score 1\n");
    work.write("lookup.rc", "game_dir games\ntheme{name t\n}\n");
    work.write("games/.keep", "");
    ASSERT_EQ(mkfifo((work.path + "/games/g").c_str(), 0600), 0);
    const std::string errors = "Configuration errors detected, press enter to continue\n";
    struct Case {
        int line;
        std::vector<std::string> args;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = {
        {__LINE__,
         {"-c", "fifo", "-l"},
         "Using configuration file: fifo\nfifo: error: not a regular file\n",
         0},
        {__LINE__,
         {"-c", "/dev/zero", "-T"},
         "Using configuration file: /dev/zero\n/dev/zero: error: not a regular file\n",
         0},
        {__LINE__,
         {"-c", "include.rc", "-l"},
         "Using configuration file: include.rc\ninclude.rc:2:1: error: ./fifo: error: not a "
         "regular file\n" +
             errors,
         0},
        {__LINE__,
         {"-c", "lookup.rc", "-t", "t", "g"},
         "Using configuration file: lookup.rc\n./games/g: error: not a regular file\n"
         "Warning: file \"g\" not found, searching all game files\ngame not found: 'g'\n",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        RunResult r = run_with_deadline(c.args, work.path);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
    // "qarnrc" in the working directory, looked for without -c.
    ASSERT_EQ(rename(fifo.c_str(), (work.path + "/qarnrc").c_str()), 0);
    RunResult r = run_with_deadline({"-l"}, work.path);
    EXPECT_EQ(r.out, "Using configuration file: qarnrc\nqarnrc: error: not a regular file\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace qarn::test
