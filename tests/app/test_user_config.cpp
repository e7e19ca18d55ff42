// The settings file: what "&Save config" writes, the include line it adds to the
// configuration file, its failures, and the path operations beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/entry.h"
#include "app/user_config.h"
#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/install_paths.h"
#include "config/lexer.h"
#include "qarn_process.h"
#include "support/scoped_env.h"

namespace qarn {
namespace {

using test::read_file;
using test::ScopedEnv;
using test::TempDir;

TEST(DataFilePath, BesideTheProgramUnlessInstalledOrUnwritable) {
    TempDir dir;
    std::string bin = dir.write("bin/qarn", "");
    std::filesystem::permissions(bin, std::filesystem::perms(0755));
    std::string data = dir.path + "/data";
    ScopedEnv env;
    env.set("HOME", dir.path + "/home");
    env.set("XDG_DATA_HOME", data);
    env.set("PATH", "/nowhere");
    install_places.bin_dir = dir.path + "/installed";
    struct Case {
        int line;
        const char* program;
        std::string expected;
    };
    const Case beside[] = {
        {__LINE__, "qarn", "./scores.csv"}, // a bare name not on PATH: the working directory
        {__LINE__, "./qarn", "./scores.csv"},
    };
    for (const Case& c : beside) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        EXPECT_EQ(data_file_path("scores.csv", c.program), c.expected);
    }
    EXPECT_EQ(data_file_path("stats.csv", bin.c_str()), dir.path + "/bin/stats.csv");
    EXPECT_FALSE(std::filesystem::exists(data)) << "made a data directory it did not need";

    // A directory that does not exist takes no files: the player's data directory,
    // made on the way.
    EXPECT_EQ(data_file_path("scores.csv", (dir.path + "/gone/qarn").c_str()),
              data + "/qarn/scores.csv");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/qarn"));

    // The installed program's directory, even where it could be written.
    install_places.bin_dir = dir.path + "/bin";
    EXPECT_EQ(data_file_path("stats.csv", bin.c_str()), data + "/qarn/stats.csv");
    env.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(data_file_path("stats.csv", bin.c_str()),
              dir.path + "/home/.local/share/qarn/stats.csv");
    // Through PATH as well.
    env.set("PATH", dir.path + "/bin");
    EXPECT_EQ(data_file_path("stats.csv", "qarn"), dir.path + "/home/.local/share/qarn/stats.csv");

    // Without HOME, the account's home: an installed program never keeps the records
    // in its own directory for want of HOME.
    env.set("HOME", nullptr);
    install_places.account_home = dir.path + "/account";
    EXPECT_EQ(data_file_path("stats.csv", bin.c_str()),
              dir.path + "/account/.local/share/qarn/stats.csv");
    // Without any home the place beside the program stays.
    install_places.account_home = "";
    EXPECT_EQ(data_file_path("stats.csv", bin.c_str()), dir.path + "/bin/stats.csv");
    // A data directory that cannot be made: reported, and the place beside the program.
    dir.write("file", "");
    env.set("XDG_DATA_HOME", dir.path + "/file");
    testing::internal::CaptureStdout();
    EXPECT_EQ(data_file_path("stats.csv", bin.c_str()), dir.path + "/bin/stats.csv");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              dir.path + "/file: Creating directory failed: File exists\n");

    EXPECT_EQ(data_file_path("scores.csv", nullptr), std::nullopt);
    reset_install_places();
}

TEST(MakeDirs, MakesWhatIsMissingAndAcceptsWhatExists) {
    TempDir dir;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(make_dirs(dir.path));
    EXPECT_TRUE(make_dirs(dir.path + "/"));
    EXPECT_TRUE(make_dirs("/"));
    EXPECT_TRUE(make_dirs(dir.path + "/a/b/c/"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/a/b/c"));
    EXPECT_TRUE(make_dirs(dir.path + "/a//b"));
    EXPECT_TRUE(make_dir(dir.path + "/a"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(MakeDirs, AFileInTheWayFails) {
    TempDir dir;
    std::string file = dir.write("file", "x");
    struct Case {
        int line;
        std::string path;
    };
    const Case cases[] = {{__LINE__, file}, {__LINE__, file + "/below"}, {__LINE__, file + "/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(make_dirs(c.path));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  file + ": Creating directory failed: File exists\n");
    }
    EXPECT_EQ(read_file(file), "x");
}

// A saved game and theme, and fresh settings and entry state.
class SaveSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        reset();
        theme.name = "plain";
        game.name = "mini";
    }
    void TearDown() override { reset(); }
    static void reset() {
        reset_settings();
        reset_config_variables();
        reset_entry_state();
        reset_install_places();
        reset_reader_state();
        reset_catalogues();
    }
    std::string config(const std::string& text) {
        entry_state.config_file_path = dir.write("qarnrc", text);
        return *entry_state.config_file_path;
    }
    std::string settings_file() const { return read_file(dir.path + "/qarncfg"); }
    TempDir dir;
    Theme theme;
    GameRule game;
};

TEST_F(SaveSettings, WritesTheSevenLinesInOrder) {
    config("default_game mini\n");
    settings.show_menu = 1;
    settings.show_score = 2;
    settings.smart_cursor = 3;
    settings.keep_vertical_position = 4;
    settings.alt_cursor = 5;
    settings.scores = 6; // not saved
    EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
    EXPECT_EQ(settings_file(), "show_menu 1\n"
                               "show_score 2\n"
                               "smart_cursor 3\n"
                               "keep_vertical_position 4\n"
                               "alt_cursor 5\n"
                               "default_theme plain\n"
                               "default_game mini\n");
}

TEST_F(SaveSettings, TheIncludeLineIsAddedOnlyWhenNoLineIsExactlyIt) {
    struct Case {
        int line;
        std::string before, after;
    };
    const std::string added = "\ninclude qarncfg\n";
    const Case cases[] = {
        {__LINE__, "include qarncfg\n", "include qarncfg\n"},
        {__LINE__, "a 1\ninclude qarncfg\nb 2\n", "a 1\ninclude qarncfg\nb 2\n"},
        {__LINE__, "a 1\ninclude qarncfg", "a 1\ninclude qarncfg"}, // the last line, no LF
        {__LINE__, "", added},
        {__LINE__, "show_menu 1", "show_menu 1" + added},
        {__LINE__, "show_menu 1\n", "show_menu 1\n" + added},
        {__LINE__, "include qarncfg\r\n", "include qarncfg\r\n" + added},
        {__LINE__, " include qarncfg\n", " include qarncfg\n" + added},
        {__LINE__, "include qarncfg \n", "include qarncfg \n" + added},
        {__LINE__, "include  qarncfg\n", "include  qarncfg\n" + added},
        {__LINE__, "include qarncfg # saved\n", "include qarncfg # saved\n" + added},
        {__LINE__, "Include qarncfg\n", "Include qarncfg\n" + added},
        {__LINE__, "include qarncfg.old\n", "include qarncfg.old\n" + added},
        {__LINE__, "# include qarncfg\n", "# include qarncfg\n" + added},
        // Only the first 19 characters of a line are kept; a long line still differs.
        {__LINE__, std::string(5000, 'x') + "\ninclude qarncfg\n",
         std::string(5000, 'x') + "\ninclude qarncfg\n"},
        {__LINE__, "include qarncfg    xxxx\n", "include qarncfg    xxxx\n" + added},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        std::string path = config(c.before);
        EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
        EXPECT_EQ(read_file(path), c.after);
        // Saving again finds the line it added.
        EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
        EXPECT_EQ(read_file(path), c.after);
    }
}

TEST_F(SaveSettings, TheNextStartReadsTheSavedValues) {
    std::string path = config("game_dir games\ndefault_theme other\nsmart_cursor 0\n");
    settings.smart_cursor = 1;
    settings.show_score = 1;
    // Names that need quoting to read back whole.
    theme.name = "a # b";
    game.name = " lead";
    EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
    EXPECT_EQ(settings_file(), "show_menu 0\nshow_score 1\nsmart_cursor 1\n"
                               "keep_vertical_position 0\nalt_cursor 0\n"
                               "default_theme \"a # b\"\ndefault_game \" lead\"\n");
    reset();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(read_config_file(path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(settings.smart_cursor, 1);
    EXPECT_EQ(settings.show_score, 1);
    ASSERT_NE(get_config_var("default_theme"), nullptr);
    EXPECT_EQ(*get_config_var("default_theme"), "a # b");
    ASSERT_NE(get_config_var("default_game"), nullptr);
    EXPECT_EQ(*get_config_var("default_game"), " lead");
}

TEST_F(SaveSettings, FailureMessages) {
    // No configuration file in use.
    EXPECT_EQ(write_settings(&theme, &game), "No configuration file found");
    // One that cannot be opened for update, and no system file to start a new one from.
    reset_install_places();
    install_places.system_config = dir.path + "/none";
    entry_state.config_file_path = dir.path + "/missing/qarnrc";
    EXPECT_EQ(write_settings(&theme, &game), "Error: No system configuration file found");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/missing"));
    // The settings file's place is a directory: the configuration file is left as it
    // was, so that the next start finds no include of a file that is not there.
    std::string path = config("show_menu 1\n");
    std::filesystem::create_directory(dir.path + "/qarncfg");
    EXPECT_EQ(write_settings(&theme, &game), "Error: Unable to write configuration file: " +
                                                 dir.path + "/qarncfg: Is a directory");
    EXPECT_EQ(read_file(path), "show_menu 1\n");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(read_config_file(path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A configuration file that cannot take the include line: its own message, and
    // nothing written (root too); with the line already there, the settings are saved.
    std::filesystem::remove(dir.path + "/qarncfg");
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    EXPECT_EQ(write_settings(&theme, &game),
              "Error: Unable to write configuration file: " + path + ": Permission denied");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/qarncfg"));
    EXPECT_EQ(read_file(path), "show_menu 1\n");
    std::filesystem::permissions(path, std::filesystem::perms(0644));
    config("include qarncfg\n");
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
    EXPECT_NE(settings_file().find("default_game mini\n"), std::string::npos) << settings_file();
    EXPECT_EQ(read_file(path), "include qarncfg\n");
    std::filesystem::remove(dir.path + "/qarncfg");
    // A settings file made read-only is kept, whoever saves (root too).
    std::filesystem::remove(dir.path + "/qarncfg");
    std::string kept = dir.write("qarncfg", "show_menu 1\n");
    std::filesystem::permissions(kept, std::filesystem::perms(0444));
    EXPECT_EQ(write_settings(&theme, &game),
              "Error: Unable to write configuration file: " + kept + ": Permission denied");
    EXPECT_EQ(read_file(kept), "show_menu 1\n");
}

// A configuration file that is a link (to a file kept elsewhere, say): the settings
// file goes beside the file it points to, that file gets the include line, and the
// next start through the link reads the saved settings from there.
TEST_F(SaveSettings, ThroughALinkTheSettingsGoBesideTheLinkedFile) {
    std::string real = dir.write("kept/qarnrc", "smart_cursor 0\n");
    std::string link = dir.path + "/home/qarnrc";
    std::filesystem::create_directories(dir.path + "/home");
    std::filesystem::create_symlink("../kept/qarnrc", link);
    entry_state.config_file_path = link;
    settings.smart_cursor = 1;
    EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
    EXPECT_EQ(read_file(dir.path + "/kept/qarncfg").substr(0, 40),
              "show_menu 0\nshow_score 0\nsmart_cursor 1\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/home/qarncfg"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(real), "smart_cursor 0\n\ninclude qarncfg\n");
    reset();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(read_config_file(link));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(settings.smart_cursor, 1);
}

TEST_F(SaveSettings, ANewConfigurationFileIncludesTheSystemOne) {
    std::string system = dir.write("system/qarnrc", "show_score 1\n");
    install_places.system_config = system;
    EXPECT_EQ(system_config_path(), system);

    entry_state.config_file_path = dir.path + "/home/.config/qarn/qarnrc";
    EXPECT_EQ(write_settings(&theme, &game), std::nullopt);
    EXPECT_EQ(read_file(*entry_state.config_file_path),
              "include " + system + "\ninclude qarncfg\n");
    EXPECT_EQ(read_file(dir.path + "/home/.config/qarn/qarncfg").substr(0, 12), "show_menu 0\n");

    // A file where a directory must be made.
    dir.write("file", "");
    entry_state.config_file_path = dir.path + "/file/qarn/qarnrc";
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_settings(&theme, &game), "Error: Unable to create configuration directory: " +
                                                 dir.path + "/file/qarn: File exists");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              dir.path + "/file: Creating directory failed: File exists\n");

    // A directory where the configuration file must be created.
    std::filesystem::create_directories(dir.path + "/taken/qarnrc");
    entry_state.config_file_path = dir.path + "/taken/qarnrc";
    EXPECT_EQ(write_settings(&theme, &game), "Error: Unable to create configuration file: " +
                                                 dir.path + "/taken/qarnrc: Is a directory");
}

TEST(SystemConfigPath, NoneUnlessTheFileExists) {
    reset_install_places();
    std::optional<std::string> path = system_config_path();
    if (path) {
        EXPECT_TRUE(file_exists(*path)); // an installed qarn on this machine
    }
    install_places.system_config = "/nonexistent/qarnrc";
    EXPECT_EQ(system_config_path(), std::nullopt);
    install_places.system_config = "";
    EXPECT_EQ(system_config_path(), std::nullopt);
    reset_install_places();
}

} // namespace
} // namespace qarn
