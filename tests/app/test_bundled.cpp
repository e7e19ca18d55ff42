// The bundled library: qarnrc at the top of the repository, every file of games/
// and themes/. Each must read (and each theme convert) without a single message, and
// every game must fit an 80 x 24 terminal in every theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "engine/card.h"
#include "engine/table.h"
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

// Rows and columns the first deal of `game` takes in `theme`, with the menu bar's
// margin of 2 rows.
struct Extent {
    int columns = 0;
    int rows = 0;
};

Extent first_deal_extent(const GameRule& game, const Theme& theme) {
    int deck = std::max(0, static_cast<int>(game.decks)) * 13 *
               std::popcount(static_cast<unsigned>(game.deck_suits & 15));
    int y_margin = std::max<int>(theme.y_margin, 2);
    Extent e;
    for (const auto& rule : game.piles) {
        int dealt = std::clamp<int>(rule->deal, 0, deck);
        deck -= dealt;
        int fan = rule->kind == PileKind::tableau ? std::max(dealt - 1, 0) : 0;
        e.columns = std::max(e.columns, rule->x * (theme.width + theme.x_spacing) + theme.x_margin +
                                            theme.width);
        e.rows = std::max(e.rows, y_margin + rule->y * (theme.height + theme.y_spacing) + fan +
                                      theme.height);
    }
    return e;
}

TEST(BundledLibrary, EveryGameFitsAn80By24TerminalInEveryTheme) {
    reset_configuration();
    testing::internal::CaptureStdout();
    read_config_file((SOURCE / "qarnrc").string());
    load_all_games();
    load_all_themes();
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(list_games().empty());
    ASSERT_FALSE(list_themes().empty());
    for (const GameRule* game : list_games()) {
        for (const Theme* theme : list_themes()) {
            SCOPED_TRACE(*game->name + " in " + *theme->name);
            Extent e = first_deal_extent(*game, *theme);
            EXPECT_LE(e.columns, 80);
            EXPECT_LE(e.rows, 24);
        }
    }
    reset_configuration();
}

} // namespace
} // namespace qarn
