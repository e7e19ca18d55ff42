// The bundled library: qarnrc at the top of the repository, every file of games/
// and themes/. Each must read (and each theme convert) without a single message, the
// bundled configuration must find each in its own file, and the listings must name
// them all. (Whether each game fits the screen is a screen test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "engine/card.h"
#include "engine/table.h"
#include "qarn_process.h"
#include "screen/glyphs.h"

namespace qarn {
namespace {

const std::filesystem::path SOURCE = QARN_SOURCE_DIR;

void reset_configuration() {
    reset_reader_state();
    reset_settings();
    reset_config_variables();
    reset_catalogues();
}

std::vector<std::filesystem::path> library_files(const char* dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE / dir))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(BundledLibrary, EveryFileReadsWithoutMessages) {
    for (const char* dir : {"games", "themes"}) {
        std::vector<std::filesystem::path> files = library_files(dir);
        EXPECT_FALSE(files.empty()) << dir;
        for (const auto& file : files) {
            SCOPED_TRACE(file.string());
            reset_configuration();
            testing::internal::CaptureStdout();
            bool ok = read_config_file(file.string());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_TRUE(ok);
            EXPECT_FALSE(dir[0] == 'g' ? catalogues.game_list.empty()
                                       : catalogues.theme_list.empty());
            // Every glyph and frame character has a place in the terminal's code page.
            testing::internal::CaptureStdout();
            for (Theme* theme : catalogues.theme_list)
                convert_theme_utf8(*theme);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        }
    }
}

std::vector<std::string> library_names(const char* dir) {
    std::vector<std::string> names;
    for (const auto& file : library_files(dir))
        names.push_back(file.filename().string());
    return names;
}

TEST(BundledLibrary, HoldsThirtyGamesAndFiveThemes) {
    EXPECT_GE(library_names("games").size(), 30u);
    EXPECT_GE(library_names("themes").size(), 5u);
}

// Through the bundled qarnrc, as qarn looks them up: each game and theme is found in
// the file of its name (no warning about searching all files), reads without a
// message, and each theme converts without an unknown code point.
TEST(BundledLibrary, QarnrcFindsEachGameAndThemeInItsOwnFile) {
    for (const std::string& name : library_names("games")) {
        SCOPED_TRACE("game " + name);
        reset_configuration();
        testing::internal::CaptureStdout();
        bool ok = read_config_file((SOURCE / "qarnrc").string());
        const GameRule* game = get_game(name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(ok);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->title && !game->title->empty());
        EXPECT_FALSE(game->piles.empty());
    }
    for (const std::string& name : library_names("themes")) {
        SCOPED_TRACE("theme " + name);
        reset_configuration();
        testing::internal::CaptureStdout();
        bool ok = read_config_file((SOURCE / "qarnrc").string());
        Theme* theme = get_theme(name);
        if (theme) convert_theme_utf8(*theme);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(ok);
        ASSERT_NE(theme, nullptr);
        EXPECT_TRUE(theme->title && !theme->title->empty());
    }
    reset_configuration();
}

// Game and theme names are lower-case words, the same as the file names.
TEST(BundledLibrary, NamesAreLowerCaseWordsLikeTheirFiles) {
    for (const char* dir : {"games", "themes"}) {
        for (const std::string& name : library_names(dir)) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            }));
        }
    }
}

// The listings of the binary, run from the top of the repository with its qarnrc,
// name every game and theme with its title, in name order, and nothing else.
TEST(BundledLibrary, ListingsNameEveryGameAndTheme) {
    struct Case {
        int line;
        const char* option;
        const char* dir;
    };
    for (const Case& c : {Case{__LINE__, "-l", "games"}, Case{__LINE__, "-T", "themes"}}) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        reset_configuration();
        testing::internal::CaptureStdout();
        read_config_file((SOURCE / "qarnrc").string());
        std::string expected = "Using configuration file: qarnrc\n";
        for (const std::string& name : library_names(c.dir)) {
            const std::optional<std::string>* title = nullptr;
            if (c.dir[0] == 'g') {
                if (const GameRule* g = get_game(name)) title = &g->title;
            } else if (const Theme* t = get_theme(name)) {
                title = &t->title;
            }
            ASSERT_TRUE(title && *title) << name;
            expected += name + " - " + **title + "\n";
        }
        testing::internal::GetCapturedStdout();
        test::RunResult r = test::run_qarn({c.option}, SOURCE.string());
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    reset_configuration();
}

TEST(BundledLibrary, QarnrcNamesKlondikeAndClassic) {
    reset_configuration();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(read_config_file((SOURCE / "qarnrc").string()));
    const std::string* game_name = get_config_var("default_game");
    const std::string* theme_name = get_config_var("default_theme");
    ASSERT_TRUE(game_name && theme_name);
    // Found in their own files: no warning about searching all files.
    EXPECT_TRUE(get_game(*game_name));
    EXPECT_TRUE(get_theme(*theme_name));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(*game_name, "klondike");
    EXPECT_EQ(*theme_name, "classic");
    reset_configuration();
}

TEST(BundledLibrary, KlondikeDealsSevenTableauPilesAndTheStock) {
    reset_configuration();
    testing::internal::CaptureStdout();
    read_config_file((SOURCE / "games/klondike").string());
    testing::internal::GetCapturedStdout();
    GameRule* game = find_game("klondike");
    ASSERT_TRUE(game);

    srand(1);
    Card* deck = build_deck(game->decks, game->deck_suits);
    append_cards(deck, shuffle_cards(cut_before(deck->next)));
    Pile* table = new_game_table(*game, deck);
    std::vector<std::string> piles;
    for (Pile* p = table; p; p = p->next) {
        std::string text = std::to_string(static_cast<int>(pile_kind(p))) + "@" +
                           std::to_string(p->rule->x) + "," + std::to_string(p->rule->y) + ":";
        for (Card* c = p->cards->next; c; c = c->next)
            text += c->face_up ? "U" : "d";
        piles.push_back(text);
    }
    free_game_table(table);
    free_cards(deck);
    reset_configuration();

    // tableau 2, foundation 4, stock 3, waste 6
    std::vector<std::string> expected = {
        "2@0,1:U",     "2@1,1:dU",     "2@2,1:ddU",     "2@3,1:dddU",
        "2@4,1:ddddU", "2@5,1:dddddU", "2@6,1:ddddddU", "4@3,0:",
        "4@4,0:",      "4@5,0:",       "4@6,0:",        "3@0,0:" + std::string(24, 'U'),
        "6@1,0:"};
    EXPECT_EQ(piles, expected);
}

} // namespace
} // namespace qarn
