// The records files as the entry point meets them: the -S listings of the scores of
// one game and of the statistics of all games, and the start-up that gives the files
// their places and creates them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "qarn_process.h"

namespace qarn::test {
namespace {

const std::string RECORDS = QARN_FIXTURES_DIR "/app/records/";

std::string using_config(const std::string& path) {
    return "Using configuration file: " + path + "\n";
}

// The date column: "%x %X" of local time, as wide as today's.
int date_width() {
    char buffer[100];
    time_t now = std::time(nullptr);
    return static_cast<int>(std::strftime(buffer, sizeof buffer, "%x %X", std::localtime(&now)));
}

std::string scores_header() {
    char line[200];
    std::snprintf(line, sizeof line, "%-*s Won       Time      Score\n", date_width(), "Date");
    return line;
}

// One row of the scores listing for a UTC time, in local time.
std::string score_row(time_t utc, const char* won, const char* rest) {
    char date[100];
    std::strftime(date, sizeof date, "%x %X", std::localtime(&utc));
    char line[200];
    std::snprintf(line, sizeof line, "%-*s %-3s %s\n", date_width(), date, won, rest);
    return line;
}

TEST(EntryRecords, ScoresOfOneGame) {
    std::string cfg = RECORDS + "qarnrc";
    TempDir work;
    RunResult r = run_qarn({"-c", cfg, "-S", "klondike"}, work.path);
    EXPECT_EQ(r.out, using_config(cfg) + scores_header() +
                         score_row(1678284309, "X", "      7:11        520") +
                         score_row(1678356000, "", "   1:00:01        -20"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);

    // A name with a separator is found under the name it was recorded with.
    r = run_qarn({"-c", cfg, "-S", "a,b"}, work.path);
    EXPECT_EQ(r.out, using_config(cfg) + scores_header() +
                         score_row(1678406400, "", "1d 00:00:01          5"));
    // The comparison is exact.
    r = run_qarn({"-c", cfg, "-S", "Klondike"}, work.path);
    EXPECT_EQ(r.out, using_config(cfg) + scores_header());
}

TEST(EntryRecords, StatisticsOfAllGames) {
    std::string cfg = RECORDS + "qarnrc";
    TempDir work;
    RunResult r = run_qarn({"-c", cfg, "-S"}, work.path);
    EXPECT_EQ(r.out,
              using_config(cfg) +
                  "Game                   Won    Lost    %    Time spent  Best time Best score\n"
                  "klondike                 4       6  40%       1:02:05       1:35        830\n"
                  "freecell long name       3       0 100%   1d 01:01:01       0:20       1200\n"
                  "idle                     0       0   0%          0:00        n/a         -1\n");
    EXPECT_EQ(r.status, 0);
}

// A name wider than the game column (32) is cut to it, at a character's boundary,
// instead of widening every row: a 100,000-character name lists in one short row.
TEST(EntryRecords, NamesWiderThanTheColumnAreCut) {
    TempDir work;
    std::string cfg = work.write("qarnrc", "stats_file stats.csv\n");
    std::string row = ",1,1,10,10,5,2023-03-08T14:05:09Z,2023-03-08T14:05:09Z\n";
    work.write("stats.csv", std::string(100000, 'x') + row + "short" + row + std::string(31, 'e') +
                                "\xc3\xa9tail" + row);
    RunResult r = run_qarn({"-c", cfg, "-S"}, work.path);
    const std::string numbers = "       1       0 100%          0:10       0:10          5\n";
    EXPECT_EQ(r.out, using_config(cfg) + "Game                             " +
                         "    Won    Lost    %    Time spent  Best time Best score\n" +
                         std::string(32, 'x') + numbers + "short                           " +
                         numbers + std::string(31, 'e') + " " + numbers);
    EXPECT_EQ(r.status, 0);
}

TEST(EntryRecords, UnreadableFilesInTheListings) {
    TempDir work;
    std::filesystem::create_directory(work.path + "/stats.csv");
    std::string cfg = work.write("qarnrc", "scores_file missing.csv\nstats_file stats.csv\n");
    RunResult r = run_qarn({"-c", cfg, "-S", "klondike"}, work.path);
    EXPECT_EQ(r.out, using_config(cfg) + scores_header() + work.path +
                         "/missing.csv: No such file or directory\n");
    // A stats file that cannot be read lists no rows, and says nothing before play.
    r = run_qarn({"-c", cfg, "-S"}, work.path);
    EXPECT_EQ(r.out, using_config(cfg) +
                         "Game     Won    Lost    %    Time spent  Best time Best score\n");
    EXPECT_EQ(r.status, 0);
}

TEST(EntryRecords, StartUpCreatesTheFilesBesideTheProgram) {
    TempDir work;
    std::string cfg = work.write("qarnrc", "scores 1\nstats 1\n");
    // The program is started as "qarn": its directory is the working directory.
    RunResult r = run_qarn({"-c", cfg, "-S", "klondike"}, work.path);
    EXPECT_EQ(r.out, using_config(cfg) + scores_header());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(work.path + "/scores.csv"), "");
    EXPECT_EQ(read_file(work.path + "/stats.csv"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(work.path + "/stats.csv"));
}

TEST(EntryRecords, StartUpFailuresPauseLikeConfigurationErrors) {
    TempDir work;
    std::filesystem::create_directory(work.path + "/taken");
    std::string cfg = work.write("qarnrc", "scores 1\nscores_file taken\nstats 1\n"
                                           "stats_file no/such/stats.csv\n");
    QarnProcess p = start_qarn({"-c", cfg, "-S"}, work.path);
    RunResult r = finish_qarn(p, "\n");
    EXPECT_EQ(r.out, using_config(cfg) + work.path + "/taken: Is a directory\n" + work.path +
                         "/no/such/stats.csv: No such file or directory\n"
                         "Configuration errors detected, press enter to continue\n"
                         "Game     Won    Lost    %    Time spent  Best time Best score\n");
    EXPECT_EQ(r.status, 0);
}

// A FIFO would wait for a writer and /dev/zero never ends: as records files both are
// refused at once, at start-up and in the listings, like any file that is not a
// regular one.
TEST(EntryRecords, RecordsFilesThatAreNotRegularFilesAreRefusedAtOnce) {
    TempDir work;
    std::string fifo = work.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string stats_header =
        "Game     Won    Lost    %    Time spent  Best time Best score\n";
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        auto start = std::chrono::steady_clock::now();
        std::string cfg =
            work.write("qarnrc", "scores_file " + file + "\nstats_file " + file + "\n");
        RunResult r = run_qarn({"-c", cfg, "-S", "klondike"}, work.path);
        EXPECT_EQ(r.out, using_config(cfg) + scores_header() + file + ": not a regular file\n");
        r = run_qarn({"-c", cfg, "-S"}, work.path);
        EXPECT_EQ(r.out, using_config(cfg) + stats_header);

        cfg = work.write("qarnrc",
                         "scores 1\nscores_file " + file + "\nstats 1\nstats_file " + file + "\n");
        r = run_qarn({"-c", cfg, "-S"}, work.path, "\n");
        EXPECT_EQ(r.out, using_config(cfg) + file + ": not a regular file\n" + file +
                             ": not a regular file\n"
                             "Configuration errors detected, press enter to continue\n" +
                             stats_header);
        EXPECT_EQ(r.status, 0);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  5.0);
    }
}

} // namespace
} // namespace qarn::test
