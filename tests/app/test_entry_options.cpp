// The command line as read_start_options reads it, and the search for "qarnrc".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry.h"
#include "qarn_process.h"

namespace qarn {
namespace {

// Checks how a command line becomes start options, by calling read_start_options inside the test
// process. read_args puts the program name in front before it collects pointers, because an
// insertion can move the strings, and ends argv with a null pointer. The table tests compare the
// returned options; the last two tests also look at the shared entry_state, so they reset it
// first. The fixed clock_seed of 777 makes an untouched seed recognisable.
OptionsResult read_args(std::vector<std::string> args, uint16_t clock_seed = 777) {
    args.insert(args.begin(), "qarn");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return read_start_options(static_cast<int>(args.size()), argv.data(), clock_seed);
}

TEST(StartOptions, SeedIsTheLow16BitsOfTheLastNumber) {
    struct Row {
        int line;
        std::vector<std::string> args;
        uint16_t seed;
    };
    // Only 16 bits are kept: 70000 - 65536 = 4464, 65536 gives 0 and -1 gives 65535. Text without
    // leading digits counts as 0, and 42x stops at the x.
    const Row rows[] = {
        {__LINE__, {}, 777}, // the clock's seed
        {__LINE__, {"-s", "12"}, 12},
        {__LINE__, {"-s", "12", "-s", "34"}, 34},
        {__LINE__, {"-s", "abc"}, 0},
        {__LINE__, {"-s", "-1"}, 65535},
        {__LINE__, {"-s", "65536"}, 0},
        {__LINE__, {"-s", "70000"}, 4464},
        {__LINE__, {"-s", "42x"}, 42},
        {__LINE__, {"-s42"}, 42},
        {__LINE__, {"-ms", "8"}, 8},
        {__LINE__, {"game", "-s", "5"}, 777}, // after the game name: not an option
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        OptionsResult r = read_args(row.args);
        EXPECT_FALSE(r.exit_status);
        EXPECT_EQ(r.options.seed, row.seed);
    }
}

TEST(StartOptions, ModeColorsThemeAndGame) {
    struct Row {
        int line;
        std::vector<std::string> args;
        StartMode mode;
        bool colors;
        const char* theme; // null: none given
        const char* game;
    };
    // Of several mode options the last one wins, as for -t, while of several operands the first is
    // the game.
    const Row rows[] = {
        {__LINE__, {}, StartMode::play, true, nullptr, nullptr},
        {__LINE__, {"-l"}, StartMode::list_games, true, nullptr, nullptr},
        {__LINE__, {"-T"}, StartMode::list_themes, true, nullptr, nullptr},
        {__LINE__, {"-C"}, StartMode::list_colors, true, nullptr, nullptr},
        {__LINE__, {"-S", "klondike"}, StartMode::list_scores, true, nullptr, "klondike"},
        {__LINE__, {"-l", "-T", "-S", "-C"}, StartMode::list_colors, true, nullptr, nullptr},
        {__LINE__, {"-T", "-l"}, StartMode::list_games, true, nullptr, nullptr},
        {__LINE__, {"-m", "-t", "dark", "spider"}, StartMode::play, false, "dark", "spider"},
        {__LINE__, {"-t", "a", "-t", "b"}, StartMode::play, true, "b", nullptr},
        // The first operand is the game; everything after it is left alone.
        {__LINE__,
         {"-m", "freecell", "-s", "5", "-l"},
         StartMode::play,
         false,
         nullptr,
         "freecell"},
        {__LINE__, {"one", "two"}, StartMode::play, true, nullptr, "one"},
        {__LINE__, {"--", "-l"}, StartMode::play, true, nullptr, "-l"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        OptionsResult r = read_args(row.args);
        ASSERT_FALSE(r.exit_status);
        EXPECT_EQ(r.options.mode, row.mode);
        EXPECT_EQ(r.options.colors, row.colors);
        // The same "(none)" stands in on both sides, so a name that was not given matches a null
        // row and no null pointer reaches the comparison.
        EXPECT_EQ(r.options.theme_name.value_or("(none)"), row.theme ? row.theme : "(none)");
        EXPECT_EQ(r.options.game_name.value_or("(none)"), row.game ? row.game : "(none)");
    }
}

TEST(StartOptions, ConfigurationFileNamesThePathInUse) {
    reset_entry_state();
    OptionsResult r = read_args({"-c", "first.rc", "-c", "/etc/second.rc"});
    EXPECT_EQ(r.options.config_path.value_or("(none)"), "/etc/second.rc");
    EXPECT_EQ(entry_state.config_file_path.value_or("(none)"), "/etc/second.rc");

    // Without this reset the path left by the first half could still be there and fail the last
    // check.
    reset_entry_state();
    r = read_args({"-l"});
    EXPECT_FALSE(r.options.config_path);
    EXPECT_FALSE(entry_state.config_file_path);
}

// Runs find_local_config with `dir` as the working directory.
std::optional<std::string> find_in(const std::string& dir, int& error) {
    std::filesystem::path previous = std::filesystem::current_path();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    // Cleared so that an old error cannot pass for the result of this search.
    errno = 0;
    std::optional<std::string> found = find_local_config();
    // Saved at once, because the chdir below may change errno. The working directory belongs to
    // the whole process, so it is put back for later tests.
    error = errno;
    EXPECT_EQ(chdir(previous.c_str()), 0);
    return found;
}

TEST(StartOptions, LocalConfigurationFile) {
    test::TempDir work;
    reset_entry_state();
    int error = 0;
    EXPECT_FALSE(find_in(work.path, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(entry_state.config_file_path);

    // A file with nothing but a comment is enough to be found. The name stays relative, both in
    // the result and in entry_state.
    work.write("qarnrc", "# empty\n");
    EXPECT_EQ(find_in(work.path, error).value_or("(none)"), "qarnrc");
    EXPECT_EQ(entry_state.config_file_path.value_or("(none)"), "qarnrc");
}

} // namespace
} // namespace qarn
