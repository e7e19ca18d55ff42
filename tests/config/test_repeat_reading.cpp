// The passes of a repeat made from its first pass against the same passes read again:
// the bundled games, the test fixtures, the fuzz corpora (when a fuzz build has left
// them) and a table of hostile repeats must give the same games, the same messages
// and the same reading state both ways, from text and from files read a few bytes at
// a time.
#include "config/game_parser.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "config_test_support.h"
#include "support/game_text.h"

namespace qarn {
namespace {

using testing_support::describe;

// What reading left that anyone can see.
struct Outcome {
    std::string messages;
    std::string games; // every game read (the game block, named or not), every field
    std::string after; // the reader state, the read budget and the reading position
    uint64_t replayed = 0;
};

void expect_same(const Outcome& replayed, const Outcome& read) {
    EXPECT_EQ(replayed.messages, read.messages);
    EXPECT_EQ(replayed.games, read.games);
    EXPECT_EQ(replayed.after, read.after);
}

// How a reading goes: later passes made from the first or read again, from text or
// from a file read `window` bytes at a time (0: text).
struct Way {
    bool replay;
    size_t window;
};

// The budget of the run before reading: bytes left (0: all of it), and whether it
// has already refused a repeat.
struct Budget {
    uint64_t left = 0;
    bool reported = false;
};

void start_reading(bool replay, Budget budget) {
    testing_support::reset_config_state();
    repeat_reading.replay = replay;
    if (budget.left) lex_budget.lexed = MAX_LEXED_BYTES - budget.left;
    lex_budget.reported = budget.reported;
}

Outcome finish_reading(std::string messages, size_t pos) {
    Outcome outcome;
    outcome.messages = std::move(messages);
    for (const auto& game : catalogues.games_owned)
        outcome.games += describe(*game);
    const ReaderState& r = reader_state;
    std::ostringstream after;
    after << "line " << r.line << " column " << r.column << " before newline "
          << r.column_before_newline << " error " << r.error << " depth " << r.include_depth
          << " lexed " << lex_budget.lexed << " refused " << lex_budget.reported << " at " << pos;
    outcome.after = after.str();
    outcome.replayed = repeat_reading.replayed;
    repeat_reading = RepeatReading{};
    return outcome;
}

// A game block, the keyword `game` before it optional, as the game fuzz target reads
// its input; the game is described whether it has a name or not.
Outcome read_game_block(const std::string& text, Way way, Budget budget = {}) {
    start_reading(way.replay, budget);
    reader_state.file_name = "repeat.cfg";
    Source src;
    testing_support::TempDir dir;
    int fd = -1;
    if (way.window == 0) {
        src = Source{text, 0};
    } else {
        fd = open(dir.write("repeat.cfg", text).c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        src.fd = fd;
        src.file_size = text.size();
        src.window = way.window;
    }
    testing::internal::CaptureStdout();
    skip_blank(src);
    SourcePosition start = save_position(src);
    std::optional<std::string> word = read_word(src);
    if (!word || *word != "game") restore_position(src, start);
    GameRule game;
    parse_game_body(src, game, 0);
    Outcome outcome = finish_reading(testing::internal::GetCapturedStdout(), src.pos);
    outcome.games = describe(game);
    if (fd >= 0) close(fd);
    return outcome;
}

// A file of game and theme definitions.
Outcome read_definitions(const std::string& path, const std::string& text, bool replay) {
    start_reading(replay, {});
    testing::internal::CaptureStdout();
    read_config_text(path, text, ConfigRole::definitions);
    return finish_reading(testing::internal::GetCapturedStdout(), 0);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The regular files below dir, in name order; none when there is no such directory.
std::vector<std::filesystem::path> files_below(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_regular_file(ignored)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(RepeatReading, BundledGamesAndFixturesReadTheSameBothWays) {
    std::vector<std::filesystem::path> files = files_below(QARN_SOURCE_DIR "/games");
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        std::string text = file_text(path);
        Outcome made = read_definitions(path.string(), text, true);
        Outcome read = read_definitions(path.string(), text, false);
        EXPECT_EQ(made.messages, "");
        expect_same(made, read);
        EXPECT_EQ(made.replayed > 0, text.find("repeat") != std::string::npos);
        EXPECT_EQ(read.replayed, 0u);
        Outcome block = read_game_block(text, {false, 0});
        for (size_t window : {size_t{0}, size_t{7}})
            expect_same(read_game_block(text, {true, window}), block);
    }

    for (const auto& path : files_below(QARN_FIXTURES_DIR)) {
        SCOPED_TRACE(path.string());
        std::string text = file_text(path);
        expect_same(read_definitions(path.string(), text, true),
                    read_definitions(path.string(), text, false));
    }
}

// The corpora that scripts/fuzz keeps in the fuzz build: inputs of the game target
// (a game block) and of the configuration target (read here as one file).
TEST(RepeatReading, FuzzCorporaReadTheSameBothWays) {
    const std::string corpus = QARN_SOURCE_DIR "/build-fuzz/corpus";
    std::vector<std::filesystem::path> games = files_below(corpus + "/game");
    std::vector<std::filesystem::path> configs = files_below(corpus + "/config");
    if (games.empty() && configs.empty()) GTEST_SKIP() << "no fuzz corpus in " << corpus;
    for (const auto& path : games) {
        SCOPED_TRACE(path.string());
        std::string text = file_text(path);
        expect_same(read_game_block(text, {true, 0}), read_game_block(text, {false, 0}));
    }
    for (const auto& path : configs) {
        SCOPED_TRACE(path.string());
        std::string text = file_text(path);
        expect_same(read_definitions("a", text, true), read_definitions("a", text, false));
    }
}

std::string times(int n, const std::string& text) {
    std::string all;
    for (int i = 0; i < n; ++i)
        all += text;
    return all;
}

TEST(RepeatReading, HostileRepeatsReadTheSameBothWays) {
    using namespace std::string_literals;
    struct Case {
        int line;
        std::string text; // a game block
        int replayed;     // passes made from the first; -1: not counted here
        Budget budget = {};
    };
    const std::string comment = "# " + std::string(60, 'c') + "\n";
    const Case cases[] = {
        {__LINE__, "game {\n name k\n repeat 7 {\n  tableau { x 0+1 y 1 deal 1+1 hide 0+ }\n }\n}",
         6},
        // Every field given, in the pile and in its sub-rules.
        {__LINE__,
         "{ repeat 2 { tableau { x 1 y 2 deal 3 redeal 4 hide 5 class 6 turn 7\n"
         " first_rank q\n first_suit red\n next_rank up\n next_suit same\n move_group all\n"
         " from cell\n to foundation\n win_rank a\n"
         " same_class { turn 8 to stock\n } valid_group { class 9 } } stock { } } }",
         1},
        // Offsets at every level of nested repeats, and repeats side by side.
        {__LINE__, "{ repeat 3 { tableau { x 0+1 } repeat 2 { cell { x 10+2 y 0+ } } } }", 1 + 2},
        {__LINE__,
         "{ repeat 2 { repeat 2 { repeat 2 { cell { x 0+1 } } foundation { y 0+1 } }"
         " stock { turn 1+2 } } }",
         3},
        {__LINE__, "{ repeat 3 { foundation { x 0+1 } } repeat 2 { cell { y 0+1 } } }", 3},
        // Piles with steps and without, side by side in one block.
        {__LINE__,
         "{ repeat 3 { cell { x 0+1 } foundation { y 2 } tableau { deal 0+2 same_class { } } } }",
         2},
        // Offsets in sub-rules, nested, replaced, and given twice.
        {__LINE__,
         "{ repeat 4 { tableau { class 1+1 same_class { turn 0+1 valid_group { hide -1+-1 } }"
         " valid_group { redeal 2+3 } } } }",
         3},
        {__LINE__,
         "{ repeat 3 { tableau { same_class { same_class { valid_group { x 0+1 } } } } } }", 2},
        {__LINE__,
         "{ repeat 3 { tableau { same_class { x 0+1 } same_class { y 1 } valid_group { y 1 }"
         " valid_group { x 0+1 } } } }",
         2},
        {__LINE__, "{ repeat 3 { cell { x 0+1 x 5 y 4 y 0+2 } } }", 2},
        {__LINE__, "{ repeat 3 { tableau { deal 1+1 deal rest } waste { deal rest deal 2+ } } }",
         2},
        // Steps of 0, after blanks, and values that wrap.
        {__LINE__, "{ repeat 4 { cell { x 32767+32767 redeal -32768+-1 hide 0+0 turn 3+ 2 } } }",
         3},
        // Game keywords in the repeated block.
        {__LINE__,
         "{ repeat 3 {\n name n\n title \"t\"\n decks 2\n deck_suits hs\n"
         " foundation { x 0+1 }\n } }",
         2},
        {__LINE__, "{ repeat 2 { decks 0+1 } }", 0},
        {__LINE__, "{ repeat 2 { name \"a\0b\" tableau { next_suit \xe9\n } } }"s, 1},
        // Errors in the first pass are reported by every pass.
        {__LINE__, "{ repeat 3 {\n  tableau { deal many }\n  shuffle\n } }", 0},
        {__LINE__, "{ repeat 2 { cell { sticky 1 } } name after\n}", 0},
        {__LINE__, "{ repeat 3 tableau { x 0+1 } }", 0},
        {__LINE__, "{ repeat 3 { cell { y 2 +3 } } }", 0},
        {__LINE__, "{ repeat 3 { repeat 0 { } } }", 0},
        {__LINE__, "{ repeat 3 { tableau { x 0+1 ", 0},
        {__LINE__, "{ repeat 3 { tableau { x 0+1 }", 0},
        // Empty blocks; the end of the file after the repeat.
        {__LINE__, "{ repeat 5 {\n} }", 4},
        {__LINE__, "{ repeat 5 {} }", 4},
        {__LINE__, "{ repeat 3 { cell { x 0+1 } }", 2},
        // Line ends of carriage returns alone, comments, a line feed at the block's end.
        {__LINE__, "{\r repeat 3 {\r cell { x 0+1 }\r } # c\n}", 2},
        {__LINE__, "{ repeat 2 { cell { x 0+1 } # c\n}\n}", 1},
        {__LINE__,
         "{ repeat 2 {\n" + comment + " cell { x 0+1 }\n" + comment + "}\n" + comment + "}", 1},
        // The pile limit, reached in a later pass: first by the repeat's own blocks,
        // then by an inner repeat's.
        {__LINE__, "{ repeat 3 { " + times(200, "cell { x 0+1 }") + " } name after\n}", 1},
        {__LINE__, "{ repeat 3 { repeat 150 { tableau { deal 0+1 } } foundation { } } }", -1},
        // The pass limit, reached in a later pass of the outer repeat: 7 passes of it
        // are made from the first; in the eighth, the inner repeat makes 86 before it.
        {__LINE__, "{ repeat 10 { repeat 500 { title \"t\" } } name big\n}", 499 + 7 + 86},
        // Limits reached before the repeat.
        {__LINE__, "{ " + times(501, "cell{}") + " repeat 3 { cell { x 0+1 } } name after\n}", 0},
        {__LINE__, "{ repeat 4097 { } repeat 3 { repeat 2 { cell { x 0+1 } } } name after\n}",
         4095},
        // The read budget: spent during the repeats, or spent already.
        {__LINE__, "{ repeat 50 { repeat 3 {\n" + comment + " cell { x 0+1 } } } }", -1, {2000}},
        {__LINE__, "{ repeat 50 { repeat 3 {\n" + comment + " cell { x 0+1 } } } }", -1, {500}},
        {__LINE__, "{ repeat 5 { repeat 3 { cell { x 0+1 } } } }", -1, {100, true}},
        // Blocks nested past their depth limit.
        {__LINE__, "{ " + times(70, "repeat 2 { ") + "cell { x 0+1 } " + times(70, "} ") + "}", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Outcome read = read_game_block(c.text, {false, 0}, c.budget);
        EXPECT_EQ(read.replayed, 0u);
        for (size_t window : {size_t{0}, size_t{1}, size_t{5}, size_t{64}}) {
            SCOPED_TRACE(testing::Message() << "window " << window);
            Outcome made = read_game_block(c.text, {true, window}, c.budget);
            expect_same(made, read);
            if (c.replayed >= 0) {
                EXPECT_EQ(made.replayed, static_cast<uint64_t>(c.replayed));
            }
            expect_same(read_game_block(c.text, {false, window}, c.budget), read);
        }
    }
}

} // namespace
} // namespace qarn
