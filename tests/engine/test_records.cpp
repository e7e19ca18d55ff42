// The scores and stats files: the record reader on hand-written lines, the stats
// update, recording results into real files, and the failures that can be provoked.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_test_support.h"
#include "engine/records.h"

namespace qarn {

// Test output of a record.
void PrintTo(const ScoreRecord& r, std::ostream* out) {
    *out << "{" << r.time << ", \"" << r.game << "\", " << r.won << ", " << r.score << ", "
         << r.duration << "}";
}

namespace {

using testing_support::TempDir;

std::string read_file(const std::string& path) {
    // Binary mode keeps carriage returns and zero bytes as they are. A file that cannot be opened
    // reads as empty, so tests that care about the difference also ask whether it exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An in-memory stream over the text.
struct TextStream {
    // The stream reads straight from this string's buffer, so the text must stay unchanged while
    // the file is open.
    std::string text;
    std::FILE* file;
    explicit TextStream(std::string t) : text(std::move(t)) {
        file = fmemopen(text.data(), text.size(), "rb");
    }
    // A destructor's body runs before the members are destroyed, so the stream is closed while its
    // buffer still exists.
    ~TextStream() { std::fclose(file); }
};

std::vector<ScoreRecord> read_scores(const std::string& text) {
    TextStream in(text);
    std::vector<ScoreRecord> records;
    // One record is reused for all lines. A field that the reader left unset on a short line would
    // therefore show the value of the line before.
    ScoreRecord r;
    while (read_score_record(in.file, r))
        records.push_back(r);
    return records;
}

constexpr int64_t MARCH_8 = 1678284309; // 2023-03-08T14:05:09Z

TEST(ReadRecord, ScoresLines) {
    struct Case {
        // The row's own source line, put into the failure trace so that a failing case can be
        // found in the table.
        int line;
        std::string text;
        std::vector<ScoreRecord> expected;
    };
    // In the number rows, leading blanks are skipped (" \t7" gives 7), a plus sign or a double
    // minus gives 0, and values outside 32 bits stop at the nearest limit. The row with a zero
    // byte passes explicit lengths, 18 and 9, because a string built from a plain literal would
    // end at that byte. In the last row month 13 of 2023 rolls over into January 2024, which is
    // 1704067200.
    const Case cases[] = {
        {__LINE__,
         "2023-03-08T14:05:09Z,Klondike,1,520,431\n",
         {{MARCH_8, "Klondike", 1, 520, 431}}},
        {__LINE__, "", {}},
        {__LINE__, "\n\n\n", {}},
        {__LINE__, "\n\n1970-01-01T00:00:10Z,a,0,-5,7", {{10, "a", 0, -5, 7}}},
        // Short lines: the missing fields are empty.
        {__LINE__, "2023-03-08T14:05:09Z,Klondike\n", {{MARCH_8, "Klondike", 0, 0, 0}}},
        {__LINE__, "2023-03-08T14:05:09Z\n", {{MARCH_8, "", 0, 0, 0}}},
        // A number field that is empty at the end of a line does not reach into the next.
        {__LINE__,
         "2023-03-08T14:05:09Z,a,\n2023-03-08T14:05:09Z,b,1,2,3\n",
         {{MARCH_8, "a", 0, 0, 0}, {MARCH_8, "b", 1, 2, 3}}},
        {__LINE__,
         "2023-03-08T14:05:09Z,a,1, \njunk,b,1,2,3\n",
         {{MARCH_8, "a", 1, 0, 0}, {0, "b", 1, 2, 3}}},
        // Extra fields are skipped.
        {__LINE__,
         "2023-03-08T14:05:09Z,a,1,2,3,4,five\n1970-01-01T00:00:00Z,b,0,1,1\n",
         {{MARCH_8, "a", 1, 2, 3}, {0, "b", 0, 1, 1}}},
        // Empty fields.
        {__LINE__, ",,,,\n", {{0, "", 0, 0, 0}}},
        // A carriage return before the line feed.
        {__LINE__,
         "2023-03-08T14:05:09Z,Klondike,1,520,431\r\n2023-03-08T14:05:09Z,b,0,1,2\r\n",
         {{MARCH_8, "Klondike", 1, 520, 431}, {MARCH_8, "b", 0, 1, 2}}},
        // Junk in numbers: the digits before it count, the rest of the field goes.
        {__LINE__, "x,g,1x,5 2,abc\n", {{0, "g", 1, 5, 0}}},
        {__LINE__, "x,g,-,--3,-12\n", {{0, "g", 0, 0, -12}}},
        {__LINE__, "x,g, \t7,+4,99999999999\n", {{0, "g", 7, 0, 2147483647}}},
        {__LINE__, "x,g,-99999999999,0,0\n", {{0, "g", -2147483648, 0, 0}}},
        // Text fields keep every byte, junk and blanks included.
        {__LINE__,
         std::string("x, a\xff\x01 b\0c ,1,2,3\n", 18),
         {{0, std::string(" a\xff\x01 b\0c ", 9), 1, 2, 3}}},
        // Times: numbers that are not a time give 0; a fuller time needs no Z.
        {__LINE__, "junk,a,1,1,1\n", {{0, "a", 1, 1, 1}}},
        {__LINE__, "2023-03-08T14:05:09,a,1,1,1\n", {{MARCH_8, "a", 1, 1, 1}}},
        {__LINE__, " 2023-03-08T14:05:09Z trailing,a,1,1,1\n", {{MARCH_8, "a", 1, 1, 1}}},
        {__LINE__, "2023-13-01T00:00:00Z,a,1,1,1\n", {{1704067200, "a", 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        EXPECT_EQ(read_scores(c.text), c.expected);
    }
}

TEST(ReadRecord, PartialTimesTakeTheMissingPartsFromNow) {
    // The reader fills missing parts from the current UTC time, so the expected values come from
    // the same clock, split with gmtime_r and not with local time.
    time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    struct Case {
        int line;
        std::string field;
        int year, month; // month 1-12; the day comes from today
    };
    const Case cases[] = {
        {__LINE__, "2023", 2023, today.tm_mon + 1},
        {__LINE__, "1999-07", 1999, 7},
        {__LINE__, "1999-07-", 1999, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        std::vector<ScoreRecord> records = read_scores(c.field + ",g,1,2,3\n");
        ASSERT_EQ(records.size(), 1u);
        time_t t = static_cast<time_t>(records[0].time);
        std::tm got{};
        gmtime_r(&t, &got);
        // A tm counts its years from 1900 and its months from 0, hence the two corrections.
        EXPECT_EQ(got.tm_year + 1900, c.year);
        EXPECT_EQ(got.tm_mon + 1, c.month);
        EXPECT_EQ(got.tm_mday, today.tm_mday);
        EXPECT_EQ(records[0].game, "g");
    }
}

TEST(ReadRecord, TypeLettersAndDestinations) {
    TextStream in("a,1,skipped,2023-03-08T14:05:09Z,5\nnext\n8\n");
    std::string text = "old";
    // The starting values differ from everything the line should store, so a destination that was
    // never written cannot pass by chance.
    int32_t number = -1, last = -1;
    int64_t time = -1;
    int32_t unused = 77;
    // 'x' skips a field without storing.
    const RecordField fields[] = {&text, &number, &unused, &time, &last};
    ASSERT_TRUE(read_record(in.file, "sixti", fields));
    EXPECT_EQ(text, "a");
    EXPECT_EQ(number, 1);
    EXPECT_EQ(unused, 77);
    EXPECT_EQ(time, MARCH_8);
    EXPECT_EQ(last, 5);
    // Fewer destinations than letters: the line is read all the same.
    const RecordField one[] = {&text};
    // The line holds one field for four letters and one destination. The next call must still
    // start at the line "8", and after that the stream is at its end, so the last read returns
    // false.
    ASSERT_TRUE(read_record(in.file, "siii", one));
    EXPECT_EQ(text, "next");
    // A destination of the wrong kind is left alone.
    ASSERT_TRUE(read_record(in.file, "i", one));
    EXPECT_EQ(text, "next");
    EXPECT_FALSE(read_record(in.file, "s", one));
}

TEST(ReadRecord, StatsLineMissingItsTimes) {
    TextStream in("klondike,3,1,900,300,120\n");
    StatsRecord r;
    // Non-zero beforehand, so the zeros expected below show that the reader clears fields the line
    // does not have.
    r.first_played = r.last_played = 5;
    // This is the column order of the stats file, with the best time before the best score: in the
    // line above 300 is the time and 120 the score.
    const RecordField fields[] = {&r.game,      &r.played,     &r.won,          &r.total_time,
                                  &r.best_time, &r.best_score, &r.first_played, &r.last_played};
    ASSERT_TRUE(read_record(in.file, "siiiiitt", fields));
    EXPECT_EQ(r.game, "klondike");
    EXPECT_EQ(r.played, 3);
    EXPECT_EQ(r.best_score, 120);
    EXPECT_EQ(r.first_played, 0);
    EXPECT_EQ(r.last_played, 0);
}

TEST(UtcTime, FormatsAndReadsBack) {
    EXPECT_EQ(format_utc_time(MARCH_8), "2023-03-08T14:05:09Z");
    EXPECT_EQ(format_utc_time(0), "1970-01-01T00:00:00Z");
    // 2^62 seconds is about 146 billion years, more than the int year of a tm can hold, so there
    // is no text to return.
    EXPECT_EQ(format_utc_time(int64_t{1} << 62), std::nullopt); // beyond any year

    // One second before the epoch reads as -1, so -1 is a valid time here and cannot serve as a
    // sign of failure.
    EXPECT_EQ(read_scores("1969-12-31T23:59:59Z,g,0,0,0")[0].time, -1);
}

TEST(StatsUpdate, TotalsAndBests) {
    // update_stats returns a reference into this vector. A new game is inserted at the front,
    // which invalidates earlier references, so first and lost must not be used after the freecell
    // call below.
    std::vector<StatsRecord> list;
    // The first win of a game.
    StatsRecord& first = update_stats(list, "klondike", true, 120, 300, 1000);
    EXPECT_EQ(first.game, "klondike");
    EXPECT_EQ(first.played, 1);
    EXPECT_EQ(first.won, 1);
    EXPECT_EQ(first.total_time, 300);
    EXPECT_EQ(first.best_time, 300);
    EXPECT_EQ(first.best_score, 120);
    EXPECT_EQ(first.first_played, 1000);
    EXPECT_EQ(first.last_played, 1000);

    // An abandoned game counts, but never changes the bests, even when faster.
    StatsRecord& lost = update_stats(list, "klondike", false, 900, 10, 2000);
    EXPECT_EQ(lost.played, 2);
    EXPECT_EQ(lost.won, 1);
    EXPECT_EQ(lost.total_time, 310);
    EXPECT_EQ(lost.best_time, 300);
    EXPECT_EQ(lost.best_score, 120);
    EXPECT_EQ(lost.first_played, 1000);
    EXPECT_EQ(lost.last_played, 2000);

    struct Case {
        int line;
        int32_t score, duration;
        int32_t best_score, best_time;
    };
    // The rows run in order on the same record, so each starts from the bests the row before left.
    // The two bests move independently: in the last row the time drops to 0 while the score -50
    // leaves 121 in place.
    const Case wins[] = {
        {__LINE__, 100, 400, 120, 300}, // neither better
        {__LINE__, 121, 299, 121, 299}, // both better
        {__LINE__, 121, 299, 121, 299}, // equal: unchanged
        {__LINE__, -50, 0, 121, 0},
    };
    for (const Case& c : wins) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        StatsRecord& r = update_stats(list, "klondike", true, c.score, c.duration, 3000);
        EXPECT_EQ(r.best_score, c.best_score);
        EXPECT_EQ(r.best_time, c.best_time);
    }
    EXPECT_EQ(list.size(), 1u);

    // A new game goes in front; a won game whose score is below -1 keeps best_score -1.
    StatsRecord& other = update_stats(list, "freecell", true, -7, 50, 4000);
    EXPECT_EQ(&other, &list.front());
    EXPECT_EQ(other.best_score, -1);
    // A new record's best time is -1, meaning no win yet. A plain "is it smaller" test would never
    // replace that, so the first win has to store its 50 regardless.
    EXPECT_EQ(other.best_time, 50);
    EXPECT_EQ(list[1].game, "klondike");
    // The two updates at the top and the four rows of the table make 6.
    EXPECT_EQ(list[1].played, 6);
}

TEST(StatsUpdate, CountersStopAtTheirLimit) {
    std::vector<StatsRecord> list(1);
    list[0].game = "g";
    list[0].played = INT32_MAX;
    // Adding 100 here would pass INT32_MAX, and signed overflow is undefined in C++, so the sum
    // has to stop at the limit. The played counter, already at its limit, must stay there.
    list[0].total_time = INT32_MAX - 5;
    StatsRecord& r = update_stats(list, "g", false, 0, 100, 1);
    EXPECT_EQ(r.played, INT32_MAX);
    EXPECT_EQ(r.total_time, INT32_MAX);
}

TEST(RecordName, SeparatorsBecomeUnderscores) {
    // Each replaced byte becomes exactly one underscore, so the length stays the same. Below, the
    // bell, tab and delete bytes in a row give three, while the two UTF-8 bytes at the end pass
    // through.
    EXPECT_EQ(record_name("plain name"), "plain name");
    EXPECT_EQ(record_name("a,b\nc\r"), "a_b_c_");
    // No control character reaches a record: not even a terminal's escape sequence.
    EXPECT_EQ(record_name("kd\x1b]0;x\x07\t\x7f$(touch x)\xc3\xa9"),
              "kd_]0;x___$(touch x)\xc3\xa9");
}

// Settings and the reporter start fresh; reports are collected.
class RecordsFiles : public ::testing::Test {
  protected:
    static std::vector<std::string>& reports() {
        // A static list, so the reporter needs no captured fixture. It outlives each test, which
        // is why SetUp clears it, and a forked child works on its own copy that the parent never
        // sees.
        static std::vector<std::string> list;
        return list;
    }
    void SetUp() override {
        // The resets must come before the paths and the reporter are set, or they would wipe them.
        // Neither file exists yet at this point: a test that expects no reports from a stats
        // update has to create stats.csv first.
        reset_settings();
        reset_records_state();
        reports().clear();
        records_state.report = [](const std::string& m) { reports().push_back(m); };
        settings.scores_file = dir.at("scores.csv");
        settings.stats_file = dir.at("stats.csv");
    }
    void TearDown() override {
        // Settings and records_state are global, so the paths and the reporter set up here would
        // otherwise carry over into later tests.
        reset_settings();
        reset_records_state();
    }
    std::string scores() const { return read_file(dir.at("scores.csv")); }
    std::string stats() const { return read_file(dir.at("stats.csv")); }
    TempDir dir;
};

// Matches the shape of a time only, since recorded results are stamped with the current time.
const std::string TIME = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ";

TEST_F(RecordsFiles, AWinAndALossAreRecorded) {
    dir.write("stats.csv", ""); // as the start-up leaves it
    StatsRecord out;
    // A value that no result here produces, to show that record_result overwrites what the caller
    // passes in.
    out.played = 99;
    ASSERT_TRUE(record_result("klondike", true, 120, 300, &out));
    EXPECT_TRUE(std::regex_match(scores(), std::regex(TIME + ",klondike,1,120,300\n"))) << scores();
    std::smatch m;
    // The match results hold iterators into the string they matched, so the text needs a named
    // variable that lives as long as m.
    std::string line = stats();
    ASSERT_TRUE(std::regex_match(
        line, m, std::regex("klondike,1,1,300,300,120,(" + TIME + "),(" + TIME + ")\n")))
        << line;
    EXPECT_EQ(m[1], m[2]); // first and last played are the same time
    EXPECT_EQ(out.played, 1);
    EXPECT_EQ(out.best_time, 300);
    EXPECT_EQ(out.best_score, 120);

    // The last argument may be null when the caller does not want the totals. The stats line then
    // shows 300 + 42 = 342 seconds, with the bests of the win unchanged.
    ASSERT_TRUE(record_result("klondike", false, 15, 42, nullptr));
    EXPECT_TRUE(std::regex_match(
        scores(), std::regex(TIME + ",klondike,1,120,300\n" + TIME + ",klondike,0,15,42\n")))
        << scores();
    EXPECT_TRUE(std::regex_match(
        stats(), std::regex("klondike,2,1,342,300,120," + TIME + "," + TIME + "\n")))
        << stats();

    // Another game's line goes first; the earlier one is kept as it was read.
    ASSERT_TRUE(record_result("spider", true, 5, 9, &out));
    EXPECT_TRUE(std::regex_match(stats(), std::regex("spider,1,1,9,9,5," + TIME + "," + TIME +
                                                     "\nklondike,2,1,342,300,120,.*\n")))
        << stats();
    EXPECT_TRUE(reports().empty());
}

TEST_F(RecordsFiles, NamesWithSeparatorsKeepTheLinesReadable) {
    StatsRecord out;
    ASSERT_TRUE(record_result("a,b\nc", true, 1, 2, &out));
    ASSERT_TRUE(record_result("a,b\nc", true, 3, 4, &out));
    // The second result must find the line the first one wrote, which works only if the lookup
    // uses the converted name. Comparing "a,b\nc" with the stored "a_b_c" would add a second line
    // with played 1.
    EXPECT_EQ(out.played, 2);
    std::vector<StatsRecord> list = read_stats();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].game, "a_b_c");
    EXPECT_EQ(list[0].played, 2);
    EXPECT_EQ(list[0].best_score, 3);
    std::vector<ScoreRecord> lines = read_scores(scores());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].game, "a_b_c");
    EXPECT_EQ(lines[1].score, 3);
}

// A game file someone shared tries to make the records go elsewhere (a shell's
// start-up file), to change the player's settings and to read more files: every such
// statement is refused with its place, and the game it defines is recorded, under a
// name without control characters, in the configured files alone.
TEST_F(RecordsFiles, AGameFileCannotMoveTheRecordsOrChangeSettings) {
    testing_support::reset_config_state();
    // Set again after the reset, so that the paths compared below are in force whatever the reset
    // clears.
    settings.scores_file = dir.at("scores.csv");
    settings.stats_file = dir.at("stats.csv");
    std::string games = dir.make_dir("games");
    // Defines a theme, so that reading this file would leave a visible trace: find_theme must not
    // know it afterwards.
    dir.write("included", "theme { name included }\n");
    std::string file =
        dir.write("games/kd", "scores_file ../victim\n"
                              "stats_file /tmp/../" +
                                  dir.at("victim2") +
                                  "\n"
                                  "include ../included\n"
                                  "game_dir ../elsewhere\n"
                                  "theme_dir ../elsewhere\n"
                                  "default_game kd\n"
                                  "show_score 1\n"
                                  "scores 1 stats 1\n"
                                  "game { name \"kd$(touch x)\x1b[2J\" title \"Kd\" }\n");
    testing::internal::CaptureStdout();
    load_directory(games);
    // Builds the expected message. The column is the one just after the refused word: scores_file
    // has 11 letters, so it is reported at column 12, and in "scores 1 stats 1" the words end
    // before columns 7 and 15. Reading goes on after each refusal, which is why all nine appear
    // and the game on the last line is still defined.
    auto refused = [&file](int line, int column, const char* word) {
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) +
               ": error: not allowed in a game or theme file: " + word + "\n";
    };
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              refused(1, 12, "scores_file") + refused(2, 11, "stats_file") +
                  refused(3, 8, "include") + refused(4, 9, "game_dir") +
                  refused(5, 10, "theme_dir") + refused(6, 13, "default_game") +
                  refused(7, 11, "show_score") + refused(8, 7, "scores") + refused(8, 15, "stats"));
    EXPECT_EQ(settings.scores_file, dir.at("scores.csv"));
    EXPECT_EQ(settings.stats_file, dir.at("stats.csv"));
    EXPECT_EQ(settings.show_score, 0);
    EXPECT_EQ(settings.scores, 0);
    EXPECT_EQ(get_config_var("default_game"), nullptr);
    EXPECT_TRUE(catalogues.game_dirs.empty());
    EXPECT_TRUE(catalogues.theme_dirs.empty());
    EXPECT_EQ(find_theme("included"), nullptr);
    ASSERT_EQ(list_games().size(), 1u);

    EXPECT_TRUE(record_result(*list_games()[0]->name, false, 0, 5, nullptr));
    EXPECT_TRUE(std::regex_match(scores(), std::regex(TIME + ",kd\\$\\(touch x\\)_\\[2J,0,0,5\n")))
        << scores();
    // rfind with position 0 tests for a prefix, as the times that follow vary. The game was lost,
    // so played is 1, won is 0 and both bests stay at -1.
    EXPECT_EQ(stats().rfind("kd$(touch x)_[2J,1,0,5,-1,-1,", 0), 0u) << stats();
    EXPECT_FALSE(std::filesystem::exists(dir.at("victim")));
    EXPECT_FALSE(std::filesystem::exists(dir.at("victim2")));
    // TearDown resets the settings and records_state only, so the game loaded here has to be
    // dropped separately.
    testing_support::reset_config_state();
}

TEST_F(RecordsFiles, WithoutAScoresFileNothingIsRecorded) {
    // A missing scores path switches off all recording, the stats included, although stats_file is
    // still set. This counts as success, and out is put back to an empty record, whose bests are
    // -1.
    settings.scores_file.reset();
    StatsRecord out;
    out.best_time = out.best_score = 7;
    EXPECT_TRUE(record_result("klondike", true, 1, 2, &out));
    EXPECT_EQ(out.best_time, -1);
    EXPECT_EQ(out.best_score, -1);
    EXPECT_FALSE(std::filesystem::exists(dir.at("stats.csv")));
    EXPECT_TRUE(reports().empty());
}

TEST_F(RecordsFiles, WithoutAStatsFileTheScoresStillGrow) {
    settings.stats_file.reset();
    StatsRecord out;
    EXPECT_TRUE(record_result("klondike", true, 1, 2, &out));
    EXPECT_EQ(out.played, 1); // this game's totals, though nowhere kept
    EXPECT_EQ(read_scores(scores()).size(), 1u);
    EXPECT_TRUE(read_stats().empty());
    EXPECT_TRUE(reports().empty());
}

TEST_F(RecordsFiles, StatsFileReadInFileOrder) {
    dir.write("stats.csv", "b,2,1,10,4,7,2023-03-08T14:05:09Z,2023-03-08T14:05:09Z\r\n"
                           "\n"
                           "a,1,0,3,-1,-1\n");
    // The carriage returns and the blank line must leave no trace. The third line stops after six
    // fields, so its two times read as 0.
    std::vector<StatsRecord> list = read_stats();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].game, "b");
    EXPECT_EQ(list[0].best_score, 7);
    EXPECT_EQ(list[0].last_played, MARCH_8);
    EXPECT_EQ(list[1].game, "a");
    EXPECT_EQ(list[1].best_time, -1);
    EXPECT_EQ(list[1].first_played, 0);
}

TEST_F(RecordsFiles, AScoresFileThatCannotBeOpened) {
    // A directory in the file's place makes opening fail for root as well, which permission bits
    // alone would not. The failure ends record_result before the stats are touched, so no
    // stats.csv appears.
    dir.make_dir("scores.csv");
    StatsRecord out;
    EXPECT_FALSE(record_result("klondike", true, 1, 2, &out));
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "Error: Scores file could not be opened: " + dir.at("scores.csv") +
                                ": Is a directory");
    EXPECT_FALSE(std::filesystem::exists(dir.at("stats.csv")));
}

TEST_F(RecordsFiles, AStatsFileThatCannotBeReadIsNotWrittenOver) {
    dir.make_dir("stats.csv");
    // The return value speaks for the scores file only. A stats failure is reported, but the
    // result is still true because the score line was written.
    EXPECT_TRUE(record_result("klondike", true, 1, 2, nullptr));
    EXPECT_EQ(reports(), std::vector<std::string>{"Error: Stats file could not be opened: " +
                                                  dir.at("stats.csv") + ": Is a directory"});
    EXPECT_TRUE(std::filesystem::is_directory(dir.at("stats.csv")));
    EXPECT_EQ(read_scores(scores()).size(), 1u);
}

// The end of a deal with a FIFO or a device as a records file: refused at once with
// the usual message, and nothing written or read through it.
TEST_F(RecordsFiles, RecordsFilesThatAreNotRegularFilesAreRefused) {
    std::string fifo = dir.at("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The default action of SIGALRM ends the whole test program, so the alarm has to be cancelled
    // with alarm(0) once the loop is done. Without it, opening a FIFO that has no other end, or
    // reading /dev/zero to its end, could hang for good.
    alarm(20); // a read or write that waits ends the test
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        reports().clear();
        settings.scores_file = file;
        settings.stats_file = dir.at("stats.csv");
        EXPECT_FALSE(record_result("klondike", true, 1, 2, nullptr));
        EXPECT_EQ(reports(), std::vector<std::string>{"Error: Scores file could not be opened: " +
                                                      file + ": not a regular file"});
        reports().clear();
        settings.scores_file = dir.at("scores.csv");
        settings.stats_file = file;
        StatsRecord out;
        EXPECT_TRUE(record_result("klondike", true, 1, 2, &out));
        EXPECT_EQ(reports(), std::vector<std::string>{"Error: Stats file could not be opened: " +
                                                      file + ": not a regular file"});
        EXPECT_TRUE(read_stats().empty());
    }
    alarm(0);
    // The stats update works by putting a new file in the old one's place, so the path must still
    // be a FIFO and not have become a regular file.
    struct stat info;
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(RecordsFiles, AMissingStatsFileIsReportedAndStartedAfresh) {
    // Unlike a directory in its place, a missing file is only reported: the update goes on from an
    // empty list and creates it.
    EXPECT_TRUE(record_result("klondike", true, 1, 2, nullptr));
    EXPECT_EQ(reports(),
              std::vector<std::string>{"Error: Stats file could not be opened: " +
                                       dir.at("stats.csv") + ": No such file or directory"});
    EXPECT_EQ(read_stats().size(), 1u);
}

// Written exactly as the program writes a line, so the file can be compared byte for byte: 4
// played, 2 won, 800 seconds in all, best time 100, best score 300.
const std::string KEPT = "klondike,4,2,800,100,300,2023-03-08T14:05:09Z,2023-03-08T14:05:09Z\n";

TEST_F(RecordsFiles, TheOldStatsStayWhenTheNewFileCannotBeMade) {
    dir.write("stats.csv", KEPT);
    std::string temp = "stats.csv.tmp";
    // The new stats are first written to this name beside the old file. A directory standing there
    // cannot be cleared away, so creation fails and the old file is never touched.
    dir.make_dir(temp);
    EXPECT_TRUE(record_result("klondike", true, 1, 2, nullptr));
    EXPECT_EQ(reports(), std::vector<std::string>{"Error: Stats file could not be opened: " +
                                                  dir.at(temp) + ": File exists"});
    EXPECT_EQ(stats(), KEPT);
}

// Programs that end games at the same time each read, update and replace the stats
// file: every update counts, and no temporary file is left.
TEST_F(RecordsFiles, ProgramsEndingGamesTogetherLoseNoUpdate) {
    struct Case {
        int line;
        int programs;
        int games; // each
    };
    const Case cases[] = {{__LINE__, 2, 50}, {__LINE__, 8, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        dir.write("stats.csv", ""); // as the start-up leaves it
        // Score lines are appended, so lines left from the row before would spoil the count at the
        // end.
        std::remove(dir.at("scores.csv").c_str());
        std::vector<pid_t> children;
        for (int p = 0; p < c.programs; p++) {
            pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                bool ok = true;
                // The call stands before "&& ok", so that one failure does not skip the remaining
                // games.
                for (int g = 0; g < c.games; g++)
                    ok = record_result(g % 2 ? "klondike" : "spider", g % 3 == 0, g, 1, nullptr) &&
                         ok;
                // _exit ends the child without running destructors or flushing buffers copied from
                // the parent, so the fixture's directory is left to the parent. The child's
                // reports are invisible outside, so the exit status has to carry them.
                _exit(ok && reports().empty() ? 0 : 1);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        // Every game lasts one second, so both sums over the two records must equal the number of
        // games: 2 * 50 = 100, then 8 * 25 = 200. An update that overwrote another program's would
        // make them smaller.
        int played = 0, total_time = 0;
        for (const StatsRecord& r : read_stats()) {
            played += r.played;
            total_time += r.total_time;
        }
        EXPECT_EQ(played, c.programs * c.games);
        EXPECT_EQ(total_time, c.programs * c.games);
        EXPECT_EQ(read_scores(scores()).size(), static_cast<size_t>(c.programs * c.games));
        EXPECT_FALSE(std::filesystem::exists(dir.at("stats.csv.tmp")));
    }
}

// A program killed while it wrote the new stats file leaves it behind under its one
// fixed name; the next update removes it, and never writes through a link there.
TEST_F(RecordsFiles, ALeftoverTemporaryFileIsReplacedNotFollowed) {
    dir.write("stats.csv", KEPT);
    std::string victim = dir.write("victim", "kept\n");
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        if (link)
            std::filesystem::create_symlink(victim, dir.at("stats.csv.tmp"));
        else
            dir.write("stats.csv.tmp", "klondike,1,0,");
        EXPECT_TRUE(record_result("klondike", false, 0, 1, nullptr));
        EXPECT_TRUE(reports().empty()) << reports()[0];
        // symlink_status looks at the link itself. A plain exists() follows links and would answer
        // for the victim file instead.
        EXPECT_FALSE(
            std::filesystem::exists(std::filesystem::symlink_status(dir.at("stats.csv.tmp"))));
        EXPECT_EQ(read_file(victim), "kept\n");
    }
    std::vector<StatsRecord> list = read_stats();
    ASSERT_EQ(list.size(), 1u);
    // KEPT starts at 4, and each of the two rounds adds one. The leftover's unfinished klondike
    // line must not count.
    EXPECT_EQ(list[0].played, 6);
}

TEST_F(RecordsFiles, TheOldStatsStayWhenTheRewriteFailsHalfWay) {
    dir.write("stats.csv", KEPT);
    std::vector<StatsRecord> list = read_stats();
    for (int i = 0; i < 200; i++)
        update_stats(list, "game " + std::to_string(i), true, i, i, 0);
    // In a child whose files may not grow beyond 100 bytes, the writes stop part-way.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which by default kills the process. With the
        // signal ignored, the write fails with EFBIG instead, the "File too large" expected below.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, RLIM_INFINITY};
        // Fetches the current limits so that only the soft one is lowered. The limit holds for the
        // whole process, which is why this happens in a child.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        bool written = write_stats(list);
        bool reported =
            reports().size() == 1 && reports()[0] == "Error: Stats file could not be written: " +
                                                         dir.at("stats.csv") + ": File too large";
        _exit(!written && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "write_stats did not report the failure";
    EXPECT_EQ(stats(), KEPT);
    // Nothing is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.push_back(entry.path().filename().string());
    // Only write_stats ran, so there is no scores file either; any other name would be a temporary
    // file left behind.
    EXPECT_EQ(names, std::vector<std::string>{"stats.csv"});

    // Without the limit the same list is written whole.
    EXPECT_TRUE(write_stats(list));
    // The 200 added games and the klondike line from KEPT.
    EXPECT_EQ(read_stats().size(), 201u);
}

TEST_F(RecordsFiles, TheRewriteKeepsTheFileModeAndItsLink) {
    std::string real = dir.write("real/stats.csv", KEPT);
    // The rewrite makes a new file, so the mode has to be carried over on purpose, and the link
    // has to be resolved first, or a regular file would take the link's place.
    chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, dir.at("stats.csv"));
    EXPECT_TRUE(record_result("spider", false, 0, 5, nullptr));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at("stats.csv")));
    struct stat info;
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    std::vector<StatsRecord> list = read_stats();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].game, "spider");
    EXPECT_EQ(list[1].game, "klondike");
    EXPECT_TRUE(reports().empty());
}

// A records file that the player may not write, by its mode (made read-only, or
// another user's in a shared directory), is kept as it is, whoever plays: root too.
TEST_F(RecordsFiles, AFileThePlayerMayNotWriteIsKept) {
    struct Case {
        int line;
        const char* file;
        mode_t mode;
        bool other_owner;
    };
    const Case cases[] = {
        {__LINE__, "stats.csv", 0444, false},
        {__LINE__, "stats.csv", 0644, true},
        {__LINE__, "scores.csv", 0444, false},
        {__LINE__, "scores.csv", 0664, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        reports().clear();
        // The row before may have left a read-only file or one with another owner. Removing both
        // gives each row new files, and the mode is changed only after the contents are written.
        std::remove(dir.at("stats.csv").c_str());
        std::remove(dir.at("scores.csv").c_str());
        dir.write("stats.csv", KEPT);
        dir.write("scores.csv", "");
        std::string path = dir.at(c.file);
        chmod(path.c_str(), c.mode);
        // Any id but the player's own will do. The group is changed along with the owner, so under
        // 0664 the player falls under the read-only bits for others.
        uid_t other = geteuid() == 65534 ? 65533 : 65534;
        // Only a privileged process may give a file away, so for ordinary users the two owner rows
        // are skipped.
        if (c.other_owner && chown(path.c_str(), other, other) != 0) continue; // not root
        std::string kept = read_file(path);
        bool scores_kept = std::string(c.file) == "scores.csv";
        // Only a refused scores file makes the result false; a refused stats file is reported, but
        // the score has been recorded by then.
        EXPECT_EQ(record_result("klondike", true, 1, 2, nullptr), !scores_kept);
        EXPECT_EQ(reports(), std::vector<std::string>{
                                 std::string(scores_kept ? "Error: Scores" : "Error: Stats") +
                                 " file could not be opened: " + path + ": Permission denied"});
        EXPECT_EQ(read_file(path), kept);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(info.st_uid, c.other_owner ? other : geteuid());
    }
}

TEST_F(RecordsFiles, TimesThatCannotBeWrittenLeaveTheirFieldEmpty) {
    std::vector<StatsRecord> list(1);
    list[0].game = "g";
    // The same unformattable time as in the UtcTime test. The line is still written, with nothing
    // between its two commas, and the failure is reported although write_stats returns true.
    list[0].first_played = int64_t{1} << 62;
    list[0].last_played = MARCH_8;
    EXPECT_TRUE(write_stats(list));
    EXPECT_EQ(stats(), "g,0,0,0,-1,-1,,2023-03-08T14:05:09Z\n");
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].rfind("Saving score failed: ", 0), 0u) << reports()[0];
}

TEST_F(RecordsFiles, StartUpGivesDefaultPlacesAndCreatesFiles) {
    // Clears the paths that SetUp chose, since the defaults apply only where no path is
    // configured.
    reset_settings();
    std::string place = dir.at("scores.csv");
    testing::internal::CaptureStdout();
    // Off: nothing happens, and a configured path stays.
    settings.stats_file = "/nonexistent/stats.csv";
    EXPECT_TRUE(ensure_scores_file(place));
    EXPECT_TRUE(ensure_stats_file(std::nullopt));
    EXPECT_FALSE(settings.scores_file);
    EXPECT_EQ(settings.stats_file, "/nonexistent/stats.csv");
    EXPECT_FALSE(std::filesystem::exists(place));
    // On: the default place, created empty; an existing file is kept as it is.
    settings.scores = 1;
    EXPECT_TRUE(ensure_scores_file(place));
    EXPECT_EQ(settings.scores_file, place);
    EXPECT_EQ(read_file(place), "");
    dir.write("scores.csv", "kept\n");
    // No default place is needed now, because the earlier call stored the path in
    // settings.scores_file.
    EXPECT_TRUE(ensure_scores_file(std::nullopt));
    EXPECT_EQ(read_file(place), "kept\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(RecordsFiles, StartUpFailuresArePrinted) {
    reset_settings();
    settings.scores = 1;
    settings.stats = 1;
    dir.make_dir("stats.csv");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ensure_scores_file(std::nullopt));
    EXPECT_FALSE(ensure_stats_file(dir.at("stats.csv")));
    // A configured path is used as it stands: its missing directories are not created, and the
    // failure names that path.
    settings.stats_file = dir.at("no/such/dir/stats.csv");
    EXPECT_FALSE(ensure_stats_file(std::nullopt));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not find a place to put scores.csv\n" + dir.at("stats.csv") +
                  ": Is a directory\n" + dir.at("no/such/dir/stats.csv") +
                  ": No such file or directory\n");
    // Failures at start-up go to standard output and not through the reporter, which serves the
    // recording of results.
    EXPECT_TRUE(reports().empty());
}

} // namespace
} // namespace qarn
