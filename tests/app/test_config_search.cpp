// Where qarn looks for its configuration: -c, "qarnrc" in the working directory, the
// player's own file after the XDG rules, the system file of an installation. The
// binary runs with HOME and XDG_CONFIG_HOME pointing into a scratch directory.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/install_paths.h"
#include "qarn_process.h"

namespace qarn::test {
namespace {

const std::string FIXTURES = QARN_FIXTURES_DIR "/app/";

std::string using_config(const std::string& path) {
    return "Using configuration file: " + path + "\n";
}

// A configuration that names the fixture themes and lists itself by a theme title.
std::string config_naming(const std::string& title) {
    return "theme_dir " + FIXTURES + "themes\ntheme {\n    name " + title + "\n    title " + title +
           "\n}\n";
}

const std::string FIXTURE_THEMES = "one - Theme one\ntwo - \n";

// The scratch layout: a home, a separate XDG_CONFIG_HOME and a working directory.
struct Places {
    TempDir root;
    std::string home = root.path + "/home";
    std::string xdg = root.path + "/xdg";
    std::string work = root.path + "/work";
    Places() { root.write("work/.keep", ""); }
    std::string put(const std::string& name, const std::string& title) const {
        return root.write(name, config_naming(title));
    }
};

TEST(ConfigSearch, PlayerFileUnderHomeIsReadWithoutALocalOne) {
    Places p;
    std::string player = p.put("home/.config/qarn/qarnrc", "player");
    RunResult r = run_qarn({"-T"}, p.work, "", {"HOME=" + p.home});
    EXPECT_EQ(r.out, using_config(player) + "player - player\n" + FIXTURE_THEMES);
    EXPECT_EQ(r.status, 0);
}

TEST(ConfigSearch, EachPlaceOverTheOnesAfterIt) {
    Places p;
    p.put("home/.config/qarn/qarnrc", "home");
    std::string xdg_player = p.put("xdg/qarn/qarnrc", "xdg");
    std::vector<std::string> env = {"HOME=" + p.home, "XDG_CONFIG_HOME=" + p.xdg};

    // XDG_CONFIG_HOME names the player's directory instead of ~/.config.
    RunResult r = run_qarn({"-T"}, p.work, "", env);
    EXPECT_EQ(r.out, using_config(xdg_player) + "xdg - xdg\n" + FIXTURE_THEMES);

    // "qarnrc" in the working directory comes before the player's file.
    p.put("work/qarnrc", "local");
    r = run_qarn({"-T"}, p.work, "", env);
    EXPECT_EQ(r.out, using_config("qarnrc") + "local - local\n" + FIXTURE_THEMES);

    // -c comes before everything.
    std::string named = p.put("named.qarnrc", "named");
    r = run_qarn({"-c", named, "-T"}, p.work, "", env);
    EXPECT_EQ(r.out, using_config(named) + "named - named\n" + FIXTURE_THEMES);
}

TEST(ConfigSearch, NoConfigurationAnywhereKeepsTheMessages) {
    if (system_config_path()) GTEST_SKIP() << "qarn is installed on this machine";
    Places p;
    // A player's directory without the file, and a directory standing where it should be.
    p.root.write("home/.config/qarn/.keep", "");
    p.root.write("xdg/qarn/qarnrc/.keep", "");
    for (const std::string& xdg : {std::string("XDG_CONFIG_HOME"), "XDG_CONFIG_HOME=" + p.xdg}) {
        SCOPED_TRACE(xdg);
        RunResult r = run_qarn({"-l"}, p.work, "\n", {"HOME=" + p.home, xdg});
        EXPECT_EQ(r.out, "qarnrc: No such file or directory\n"
                         "Configuration errors detected, press enter to continue\n");
        EXPECT_EQ(r.status, 0);
    }
}

} // namespace
} // namespace qarn::test
