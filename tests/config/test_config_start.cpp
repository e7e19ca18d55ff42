// The configuration search at start-up: -c, "qarnrc" in the working directory, the
// player's file, the installation's system file; which file is read, what is printed,
// and which file the settings are saved beside.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_start.h"
#include "config/install_paths.h"
#include "config_test_support.h"
#include "support/scoped_env.h"

namespace qarn {
namespace {

using testing_support::TempDir;

// A scratch home, system file and working directory; the search runs inside it.
class ConfigStartTest : public ::testing::Test {
  protected:
    TempDir dir;
    test::ScopedEnv env;
    std::string cwd = std::filesystem::current_path();
    std::string player = dir.at("home/.config/qarn/qarnrc");
    std::string system = dir.at("share/qarn/qarnrc");

    void SetUp() override {
        testing_support::reset_config_state();
        env.set("HOME", dir.at("home"));
        env.set("XDG_CONFIG_HOME", nullptr);
        install_places.system_config = system;
        std::filesystem::current_path(dir.make_dir("work"));
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        reset_install_places();
        testing_support::reset_config_state();
    }
    // Runs the search; returns what it printed.
    std::string start(const std::optional<std::string>& named, ConfigStart& result) {
        testing::internal::CaptureStdout();
        result = read_start_config(named);
        return testing::internal::GetCapturedStdout();
    }
};

std::string using_config(const std::string& path) {
    return "Using configuration file: " + path + "\n";
}

TEST_F(ConfigStartTest, EachPlaceBeforeTheOnesAfterIt) {
    struct Case {
        int line;
        std::vector<std::string> files; // relative to the scratch directory
        std::optional<std::string> named;
        std::string read;     // the file read, "" for none
        std::string settings; // where the settings go, "" for none
    };
    std::string named = dir.write("named.qarnrc", "show_score 1\n");
    const std::vector<Case> cases = {
        {__LINE__, {}, std::nullopt, "", ""},
        {__LINE__, {"share/qarn/qarnrc"}, std::nullopt, system, player},
        {__LINE__, {"share/qarn/qarnrc", "home/.config/qarn/qarnrc"}, std::nullopt, player, player},
        {__LINE__, {"home/.config/qarn/qarnrc"}, std::nullopt, player, player},
        {__LINE__,
         {"share/qarn/qarnrc", "home/.config/qarn/qarnrc", "work/qarnrc"},
         std::nullopt,
         "qarnrc",
         "qarnrc"},
        {__LINE__,
         {"share/qarn/qarnrc", "home/.config/qarn/qarnrc", "work/qarnrc"},
         named,
         named,
         named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case at line " + std::to_string(c.line));
        for (const char* f : {"share/qarn/qarnrc", "home/.config/qarn/qarnrc", "work/qarnrc"})
            std::filesystem::remove(dir.at(f));
        for (const std::string& f : c.files)
            dir.write(f, "show_menu 1\n");
        ConfigStart result;
        std::string out = start(c.named, result);
        if (c.read.empty()) {
            EXPECT_EQ(out, "qarnrc: No such file or directory\n");
            EXPECT_EQ(result.path, std::nullopt);
            EXPECT_TRUE(result.errors);
        } else {
            EXPECT_EQ(out, using_config(c.read));
            EXPECT_EQ(result.path, c.read);
            EXPECT_FALSE(result.errors);
        }
        EXPECT_EQ(result.settings_path,
                  c.settings.empty() ? std::nullopt : std::optional<std::string>(c.settings));
    }
}

TEST_F(ConfigStartTest, WithoutAHomeTheSystemFileHasNoPlayerFileBesideIt) {
    dir.write("share/qarn/qarnrc", "show_menu 1\n");
    env.set("HOME", nullptr);
    install_places.account_home = "";
    ConfigStart result;
    EXPECT_EQ(start(std::nullopt, result), using_config(system));
    EXPECT_EQ(result.path, system);
    EXPECT_EQ(result.settings_path, std::nullopt);
    EXPECT_EQ(settings.show_menu, 1);
}

TEST_F(ConfigStartTest, TheLocalFileFailureIsTheOneReported) {
    // A "qarnrc" directory in the working directory: the local file is found (and its
    // read refused), so neither the player's file nor the system file is looked at.
    dir.write("home/.config/qarn/qarnrc", "show_menu 1\n");
    dir.make_dir("work/qarnrc");
    ConfigStart result;
    std::string out = start(std::nullopt, result);
    EXPECT_EQ(out.substr(0, using_config("qarnrc").size()), using_config("qarnrc"));
    EXPECT_EQ(result.settings_path, "qarnrc");
    EXPECT_EQ(settings.show_menu, 0);
}

} // namespace
} // namespace qarn
