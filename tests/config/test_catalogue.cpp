#include "config/catalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_file.h"
#include "config_test_support.h"

namespace qarn {
namespace {

using testing_support::reset_config_state;
using testing_support::TempDir;

// One block on one line; the values are quoted, as a line value would run to its end.
std::string block(std::string_view kind, std::string_view name, std::string_view title) {
    std::string text = std::string(kind) + " {";
    if (!name.empty()) text += " name \"" + std::string(name) + "\"";
    return text + " title \"" + std::string(title) + "\" }\n";
}

// Fixture files in game directories mark their reading by defining a theme named
// after their own label, and those in theme directories a game (a file of a game
// or theme directory may hold nothing but definitions); the records of the other
// kind then show which files were read, in order.
std::string marker(std::string_view label, std::string_view kind = "game") {
    return block(kind == "game" ? "theme" : "game", label, "marker");
}

std::string read_order(std::string_view kind = "game") {
    std::string order;
    auto add = [&order](const auto& owned) {
        for (const auto& r : owned)
            order += (order.empty() ? "" : " ") + *r->name;
    };
    if (kind == "game")
        add(catalogues.themes_owned);
    else
        add(catalogues.games_owned);
    return order;
}

// The title of a record found, or "(none)", so that a failed lookup fails the test
// without a crash.
template <typename Record> std::string title_of(const Record* record) {
    return record ? record->title.value_or("-") : "(none)";
}

template <typename Record> std::string titles(const std::vector<Record*>& list) {
    std::string all;
    for (const Record* r : list)
        all += (all.empty() ? "" : " ") + r->title.value_or("-");
    return all;
}

class Catalogue : public testing::Test {
  protected:
    void SetUp() override {
        reset_config_state();
        ASSERT_FALSE(dir.path.empty());
    }
    void TearDown() override { reset_config_state(); }

    // Reads a configuration file in the temporary directory; its output must be empty.
    void configure(const std::string& text) {
        testing::internal::CaptureStdout();
        bool ok = read_config_text(dir.at("qarnrc"), text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(ok);
    }

    TempDir dir;
};

// The same operations exist for games and themes; one table row per kind.
struct Kind {
    const char* word;
    const char* dir_keyword;
    void (*load_all)();
    bool (*lookup)(std::string_view); // get_*, true when found
};

const Kind kinds[] = {
    {"game", "game_dir", load_all_games, [](std::string_view n) { return get_game(n) != nullptr; }},
    {"theme", "theme_dir", load_all_themes,
     [](std::string_view n) { return get_theme(n) != nullptr; }},
};

template <typename Record>
void check_registration(void (*add)(std::unique_ptr<Record>), Record* (*find)(std::string_view),
                        const std::vector<Record*>& (*list)(),
                        const std::vector<std::unique_ptr<Record>>& owned) {
    auto make = [](std::optional<std::string> name, std::string title) {
        auto record = std::make_unique<Record>();
        record->name = std::move(name);
        record->title = std::move(title);
        return record;
    };
    add(make("klondike", "first"));
    add(make(std::nullopt, "nameless"));
    add(make("Klondike", "capital"));
    add(make("klondike", "second"));
    add(make("", "empty"));

    EXPECT_EQ(titles(list()), "first capital second empty");
    EXPECT_EQ(owned.size(), 4u); // the nameless one is not kept
    EXPECT_EQ(title_of(find("klondike")), "first");
    EXPECT_EQ(title_of(find("Klondike")), "capital");
    EXPECT_EQ(title_of(find("")), "empty");
    EXPECT_EQ(find("KLONDIKE"), nullptr);
    EXPECT_EQ(find("klondike "), nullptr);
}

TEST_F(Catalogue, RegistrationKeepsNamedRecordsAndFindReturnsTheFirstExactMatch) {
    check_registration<GameRule>(register_game, find_game, list_games, catalogues.games_owned);
    check_registration<Theme>(register_theme, find_theme, list_themes, catalogues.themes_owned);
}

TEST_F(Catalogue, DirectoryIsReadInByteOrderOfRegularFilesOnly) {
    std::string games = dir.make_dir("games");
    dir.write("games/b", marker("b"));
    dir.write("games/a", marker("a"));
    dir.write("games/C", marker("C"));
    dir.write("games/\xc3\xa9t\xc3\xa9", marker("ete"));
    // Names alike in their first eight bytes, and names that begin others.
    dir.write("games/long_name_2", marker("L2"));
    dir.write("games/long_name_10", marker("L10"));
    dir.write("games/long_name", marker("L9"));
    dir.write("games/long_nam", marker("L8"));
    dir.write("games/.hidden", marker("hidden"));
    dir.write("games/sub/inner", marker("inner"));
    dir.write("outside.cfg", marker("outside"));
    ASSERT_EQ(symlink("../outside.cfg", dir.at("games/link").c_str()), 0);
    ASSERT_EQ(symlink("nothing", dir.at("games/dangling").c_str()), 0);
    // Opening a fifo would block: it must be skipped without being opened.
    ASSERT_EQ(mkfifo(dir.at("games/fifo").c_str(), 0600), 0);

    testing::internal::CaptureStdout();
    load_directory(games);
    load_directory(dir.at("no such directory"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_order(), "C a b outside L8 L9 L10 L2 ete");
}

TEST_F(Catalogue, LoadAllReadsDirectoriesNewestFirstAndOnlyOnce) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.word);
        reset_config_state();
        std::string k = kind.dir_keyword;
        dir.write(k + "/A/x", marker("A.x", kind.word));
        dir.write(k + "/B/y", marker("B.y", kind.word));
        // A directory named by a file of a directory is refused and never read.
        dir.write(k + "/B/z", marker("B.z", kind.word) + k + " ../C\n");
        dir.write(k + "/C/w", marker("C.w", kind.word));
        configure(k + " " + k + "/A\n" + k + " " + k + "/B\n");

        testing::internal::CaptureStdout();
        kind.load_all();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  dir.at(k + "/B/z") + ":2:" + std::to_string(k.size() + 1) +
                      ": error: not allowed in a game or theme file: " + k + "\n");
        EXPECT_EQ(read_order(kind.word), "B.y B.z A.x");
        EXPECT_TRUE(catalogues.game_dirs.empty());
        EXPECT_TRUE(catalogues.theme_dirs.empty());
        kind.load_all();
        EXPECT_EQ(read_order(kind.word), "B.y B.z A.x");
    }
}

// A directory named again, under the same name or another, is listed once, as the
// newest: it is read once, and the order of reading stays that of the last naming.
TEST_F(Catalogue, ADirectoryNamedAgainIsListedOnceAsTheNewest) {
    dir.make_dir("A");
    dir.make_dir("B");
    ASSERT_EQ(symlink("A", dir.at("link").c_str()), 0);
    configure("game_dir A\ngame_dir B\ngame_dir A\ngame_dir B/../A\ngame_dir link\n"
              "game_dir " +
              dir.at("A") + "\ngame_dir missing\ngame_dir missing\n");
    EXPECT_EQ(catalogues.game_dirs,
              (std::vector<std::string>{dir.at("missing"), dir.at("A"), dir.at("B")}));
}

// Configuration files that include each other and name the same directory on every
// line: the directory is read once, however often it was named.
TEST_F(Catalogue, DirectoriesNamedOverAndOverAreReadOnce) {
    for (int i = 0; i < 50; i++)
        dir.write("themes/t" + std::to_string(i), block("theme", "t" + std::to_string(i), "T"));
    std::string lines = "theme_dir themes\ntheme_dir ./themes\ntheme_dir themes/\n";
    dir.write("a", "include b\n" + lines + "include b\n");
    dir.write("b", "include a\n" + lines + "include a\n");
    auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    read_config_file(dir.at("a"));
    load_all_themes();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("more than"), std::string::npos) << output;
    EXPECT_EQ(list_themes().size(), 50u);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
}

// The lookup fuzz target's finding: game files that include themselves and name
// theme directories over and over (with NUL bytes that cut the names down to the
// games directory itself) took 22 s in that target; refused there and listed once,
// they take no time. The input is laid out as the target lays it out: parts cut at
// lines "%%", the first naming the game looked up, each other a file of the games
// directory named by its first line.
TEST_F(Catalogue, TheLookupFindingOfSelfIncludingGameFilesEndsAtOnce) {
    std::ifstream in(QARN_FIXTURES_DIR "/config/lookup-timeout-1", std::ios::binary);
    std::string input(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(input.empty());
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        size_t end = input.find("\n%%\n", at);
        parts.push_back(input.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 4;
    }
    ASSERT_EQ(parts.size(), 4u);
    for (size_t i = 1; i < parts.size(); i++) {
        size_t line = parts[i].find('\n');
        dir.write("games/" + parts[i].substr(0, line), parts[i].substr(line + 1));
    }
    dir.make_dir("themes");
    configure("game_dir games\ntheme_dir themes\n");
    auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_theme(""), nullptr);
    EXPECT_EQ(get_game(parts[0]), nullptr);
    EXPECT_EQ(get_game(parts[0]), nullptr);
    load_all_games();
    load_all_themes();
    testing::internal::GetCapturedStdout();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
}

TEST_F(Catalogue, NameFoundNowhereWarnsOncePerLookup) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.word);
        reset_config_state();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(kind.lookup("nowhere"));
        EXPECT_FALSE(kind.lookup("a \"quoted\" name"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Warning: file \"nowhere\" not found, searching all ") + kind.word +
                      " files\n" + "Warning: file \"a \"quoted\" name\" not found, searching all " +
                      kind.word + " files\n");
    }
}

TEST_F(Catalogue, FileNamedLikeTheNameIsReadEvenWhenItLacksTheDefinition) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.word);
        reset_config_state();
        std::string k = kind.dir_keyword;
        dir.make_dir(k + "/D/g"); // a directory named like the name is not such a file
        dir.write(k + "/A/g", marker("A.g", kind.word) + "show_score 1\n");
        dir.write(k + "/B/g", marker("B.g", kind.word));
        dir.write(k + "/B/other", marker("B.other", kind.word));
        configure(k + " " + k + "/D\n" + k + " " + k + "/A\n" + k + " " + k + "/B\n");

        const std::string warning =
            std::string("Warning: file \"g\" not found, searching all ") + kind.word + " files\n";
        // A setting in a file of a directory is refused at each reading.
        const std::string refused =
            dir.at(k + "/A/g") + ":2:11: error: not allowed in a game or theme file: show_score\n";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(kind.lookup("g"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), refused + warning + refused);
        // The lazy reads, newest directory first, then every file of every directory.
        EXPECT_EQ(read_order(kind.word), "B.g A.g B.g B.other A.g");
        EXPECT_EQ(settings.show_score, 0);

        // With the directories consumed, nothing more is read.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(kind.lookup("g"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), warning);
        EXPECT_EQ(read_order(kind.word), "B.g A.g B.g B.other A.g");
    }
}

// The tests below define games and themes with blocks, read by the block parsers.

TEST_F(Catalogue, LazyLookupTriesTheNewestDirectoryFirstAndEmptiesTheList) {
    dir.write("A/klondike", block("game", "klondike", "A") + marker("A"));
    dir.write("B/klondike", block("game", "klondike", "B") + marker("B"));
    configure(block("game", "direct", "direct") + "game_dir A\ngame_dir B\n");

    testing::internal::CaptureStdout();
    GameRule* game = get_game("klondike");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->title, "B");
    EXPECT_EQ(read_order(), "B");
    // The list is empty now, the games read before included; the record stays valid.
    EXPECT_TRUE(list_games().empty());
    EXPECT_EQ(find_game("direct"), nullptr);

    // The game defined in the configuration is gone from the list for good: looking
    // it up reads every directory, the lazily read file included, and fails.
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_game("direct"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: file \"direct\" not found, searching all game files\n");
    EXPECT_EQ(read_order(), "B B A");
    EXPECT_EQ(titles(list_games()), "B A");
    EXPECT_EQ(game->title, "B");
}

TEST_F(Catalogue, GameDefinedInTheConfigurationNeedsNoDirectory) {
    dir.write("A/k", block("game", "k", "file") + marker("A"));
    configure(block("game", "k", "direct") + "game_dir A\n");

    testing::internal::CaptureStdout();
    GameRule* game = get_game("k");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->title, "direct");
    EXPECT_EQ(read_order(), "");
    EXPECT_EQ(titles(list_games()), "direct");
}

TEST_F(Catalogue, GameInAnotherFileIsFoundAfterTheWarning) {
    dir.write("A/collection", block("game", "spider", "S") + "show_score 1\n" + marker("A"));
    configure("game_dir A\n");

    testing::internal::CaptureStdout();
    GameRule* game = get_game("spider");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: file \"spider\" not found, searching all game files\n" +
                  dir.at("A/collection") +
                  ":2:11: error: not allowed in a game or theme file: show_score\n");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->title, "S");
    EXPECT_EQ(settings.show_score, 0); // the late read changed no setting

    // Names are compared exactly.
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_game("Spider"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: file \"Spider\" not found, searching all game files\n");
}

TEST_F(Catalogue, LaterDirectoryShadowsEarlierAndConfigurationShadowsBoth) {
    dir.write("A/one", block("game", "x", "A.x") + block("game", "y", "A.y"));
    dir.write("B/two", block("game", "y", "B.y") + block("game", "", "nameless"));
    configure(block("game", "x", "config.x") + "game_dir A\ngame_dir B\n");

    load_all_games();
    EXPECT_EQ(titles(list_games()), "config.x B.y A.x A.y");
    EXPECT_EQ(title_of(find_game("x")), "config.x");
    EXPECT_EQ(title_of(find_game("y")), "B.y");
}

TEST_F(Catalogue, ThemesAreLookedUpLikeGames) {
    dir.write("T/dark", block("theme", "dark", "D"));
    dir.write("T/more", block("theme", "light", "L"));
    configure("theme_dir T\n");

    testing::internal::CaptureStdout();
    Theme* dark = get_theme("dark");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->title, "D");
    EXPECT_TRUE(list_themes().empty());

    testing::internal::CaptureStdout();
    Theme* light = get_theme("light");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Warning: file \"light\" not found, searching all theme files\n");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->title, "L");
    EXPECT_EQ(titles(list_themes()), "D L");
}

} // namespace
} // namespace qarn
