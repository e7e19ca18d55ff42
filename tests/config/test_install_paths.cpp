// The player's directories after the XDG base directory rules, from HOME (else the
// account's home) and the XDG variables of the environment.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/install_paths.h"
#include "support/scoped_env.h"

namespace qarn {
namespace {

// Environment variables changed for one test.
class EnvironmentTest : public ::testing::Test {
  protected:
    void set(const char* name, const char* value) { env_.set(name, value); }

  private:
    test::ScopedEnv env_;
};

struct DirCase {
    int line;
    const char* home;
    const char* xdg;                    // the XDG variable of the directory asked for
    std::optional<std::string> config;  // player_config_path
    std::optional<std::string> data;    // player_data_dir
    std::string account_home = "/acct"; // the password database's home
};

TEST_F(EnvironmentTest, PlayerDirectoriesFollowTheXdgRules) {
    const std::vector<DirCase> cases = {
        {__LINE__, "/h", nullptr, "/h/.config/qarn/qarnrc", "/h/.local/share/qarn"},
        {__LINE__, "/h/", nullptr, "/h/.config/qarn/qarnrc", "/h/.local/share/qarn"},
        {__LINE__, "/h", "/x", "/x/qarn/qarnrc", "/x/qarn"},
        {__LINE__, nullptr, "/x", "/x/qarn/qarnrc", "/x/qarn"},
        // An empty or relative XDG value is ignored.
        {__LINE__, "/h", "", "/h/.config/qarn/qarnrc", "/h/.local/share/qarn"},
        {__LINE__, "/h", "rel", "/h/.config/qarn/qarnrc", "/h/.local/share/qarn"},
        // Without HOME the account's home is the player's (here "/acct").
        {__LINE__, nullptr, nullptr, "/acct/.config/qarn/qarnrc", "/acct/.local/share/qarn"},
        {__LINE__, "", nullptr, "/acct/.config/qarn/qarnrc", "/acct/.local/share/qarn"},
        {__LINE__, "", "rel", "/acct/.config/qarn/qarnrc", "/acct/.local/share/qarn"},
        // Without any home there is no player's directory.
        {__LINE__, nullptr, nullptr, std::nullopt, std::nullopt, ""},
        {__LINE__, "", "rel", std::nullopt, std::nullopt, ""},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        install_places.account_home = c.account_home;
        set("HOME", c.home);
        set("XDG_CONFIG_HOME", c.xdg);
        set("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(player_config_path(), c.config);
        set("XDG_CONFIG_HOME", nullptr);
        set("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(player_data_dir(), c.data);
    }
    reset_install_places();
}

// The password database's home, as it is when nothing stands in for it.
TEST_F(EnvironmentTest, WithoutHomeTheAccountsHomeIsUsed) {
    reset_install_places();
    set("HOME", nullptr);
    set("XDG_DATA_HOME", nullptr);
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(player_data_dir(), std::string(entry->pw_dir) + "/.local/share/qarn");
}

// A scratch directory with executables in some of its subdirectories.
struct ProgramDirs {
    std::string root;
    ProgramDirs() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qarn-dirs.XXXXXX").string();
        root = mkdtemp(pattern.data());
        for (const char* dir : {"a", "b", "c"})
            std::filesystem::create_directory(root + "/" + dir);
        make(root + "/b/game", 0755);
        make(root + "/c/game", 0755);
        make(root + "/a/plain", 0644); // not executable
        make(root + "/b/plain", 0755);
        std::filesystem::create_directory(root + "/a/dir"); // a directory is no program
        std::filesystem::create_directory(root + "/c/dir");
        make(root + "/c/dir/x", 0644);
    }
    ~ProgramDirs() { std::filesystem::remove_all(root); }
    static void make(const std::string& path, int mode) {
        std::ofstream(path) << "#!/bin/sh\n";
        std::filesystem::permissions(path, std::filesystem::perms(mode));
    }
};

TEST_F(EnvironmentTest, ProgramDirectoryFromItsPathOrFromPath) {
    ProgramDirs d;
    std::string path = d.root + "/a:" + d.root + "/b:" + d.root + "/c";
    struct Case {
        int line;
        const char* path_variable;
        std::string program;
        std::string dir;
    };
    const std::vector<Case> cases = {
        {__LINE__, "/nowhere", "/usr/games/qarn", "/usr/games"},
        {__LINE__, "/nowhere", "build/qarn", "build"},
        {__LINE__, "/nowhere", "./qarn", "."},
        {__LINE__, path.c_str(), "game", d.root + "/b"},  // the first PATH entry that has it
        {__LINE__, path.c_str(), "plain", d.root + "/b"}, // a/plain cannot be run
        {__LINE__, path.c_str(), "dir", "."},             // directories are not programs
        {__LINE__, path.c_str(), "missing", "."},
        {__LINE__, nullptr, "game", "."},
        {__LINE__, "/nowhere", "", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        set("PATH", c.path_variable);
        EXPECT_EQ(program_dir(c.program), c.dir);
    }
    // An empty PATH entry is the working directory.
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(d.root + "/c");
    set("PATH", ("/nowhere::" + d.root + "/b").c_str());
    EXPECT_EQ(program_dir("game"), ".");
    std::filesystem::current_path(cwd);
}

TEST(InstallPlaces, SystemFileWhenItExistsAndTheProgramDirectoryThroughLinks) {
    ProgramDirs d;
    std::filesystem::create_directory_symlink(d.root + "/b", d.root + "/link");
    struct Case {
        int line;
        std::string system_config;
        std::optional<std::string> found;
    };
    const std::vector<Case> system_cases = {
        {__LINE__, d.root + "/b/game", d.root + "/b/game"},
        {__LINE__, d.root + "/b/missing", std::nullopt},
        {__LINE__, d.root + "/c/dir", std::nullopt}, // a directory is no configuration
        {__LINE__, "", std::nullopt},                // never installed
    };
    for (const Case& c : system_cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        install_places.system_config = c.system_config;
        EXPECT_EQ(system_config_path(), c.found);
    }

    install_places.bin_dir = d.root + "/b";
    EXPECT_TRUE(is_install_bin_dir(d.root + "/b"));
    EXPECT_TRUE(is_install_bin_dir(d.root + "/b/"));
    EXPECT_TRUE(is_install_bin_dir(d.root + "/link"));
    EXPECT_TRUE(is_install_bin_dir(d.root + "/a/../b"));
    EXPECT_FALSE(is_install_bin_dir(d.root + "/c"));
    EXPECT_FALSE(is_install_bin_dir(d.root + "/missing"));
    install_places.bin_dir = d.root + "/missing";
    EXPECT_FALSE(is_install_bin_dir(d.root + "/missing"));
    install_places.bin_dir = "";
    EXPECT_FALSE(is_install_bin_dir("."));
    reset_install_places();
}

TEST(InstallPlaces, PathsFromADirectoryTakeOffANameForEachLeadingParent) {
    struct Case {
        int line;
        std::string dir;
        const char* relative;
        std::string path;
    };
    const std::vector<Case> cases = {
        {__LINE__, "/p/bin", "../share/qarn/qarnrc", "/p/share/qarn/qarnrc"},
        {__LINE__, "/p/bin/", "../share/qarn/qarnrc", "/p/share/qarn/qarnrc"},
        {__LINE__, "/home/u/.local/bin", "../share/qarn/qarnrc",
         "/home/u/.local/share/qarn/qarnrc"},
        {__LINE__, "/a/b/games", "../../share/qarn/qarnrc", "/a/share/qarn/qarnrc"},
        {__LINE__, "/bin", "../share/qarn/qarnrc", "/share/qarn/qarnrc"},
        {__LINE__, "/", "../share/x", "/../share/x"}, // nothing to take off: the system decides
        {__LINE__, "bin", "../share/x", "./share/x"},
        {__LINE__, ".", "../share/x", "./../share/x"},
        {__LINE__, "/p/..", "../share/x", "/p/../../share/x"},
        {__LINE__, "/p/bin", "share/x", "/p/bin/share/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        EXPECT_EQ(path_from(c.dir, c.relative), c.path);
    }
}

// An installation moved to another prefix: its system configuration beside the
// running program's bin/ comes before the one of the prefix it was built for, and its
// bin/ counts as an installed program's directory.
TEST(InstallPlaces, AMovedInstallationIsFoundBesideTheProgram) {
    ProgramDirs d;
    for (const char* dir : {"/moved/bin", "/moved/share/qarn", "/built/share/qarn", "/bare/bin"})
        std::filesystem::create_directories(d.root + dir);
    ProgramDirs::make(d.root + "/moved/share/qarn/qarnrc", 0644);
    ProgramDirs::make(d.root + "/built/share/qarn/qarnrc", 0644);
    install_places.config_from_bin = "../share/qarn/qarnrc";
    install_places.system_config = d.root + "/built/share/qarn/qarnrc";
    install_places.bin_dir = d.root + "/built/bin";
    struct Case {
        int line;
        std::string program_dir;
        std::string found;
    };
    const std::vector<Case> cases = {
        {__LINE__, d.root + "/moved/bin", d.root + "/moved/share/qarn/qarnrc"},
        {__LINE__, d.root + "/bare/bin", d.root + "/built/share/qarn/qarnrc"}, // none beside
        {__LINE__, "", d.root + "/built/share/qarn/qarnrc"},                   // unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        install_places.program_dir = c.program_dir;
        EXPECT_EQ(system_config_path(), c.found);
    }
    EXPECT_TRUE(is_install_bin_dir(d.root + "/moved/bin"));
    EXPECT_FALSE(is_install_bin_dir(d.root + "/bare/bin"));
    install_places.config_from_bin = "";
    install_places.program_dir = d.root + "/moved/bin";
    EXPECT_EQ(system_config_path(), d.root + "/built/share/qarn/qarnrc");
    EXPECT_FALSE(is_install_bin_dir(d.root + "/moved/bin"));
    reset_install_places();
}

} // namespace
} // namespace qarn
