// The bundled games on the screen: each dealt game, drawn in the theme the README
// names for it, lies whole within an 80 x 24 terminal above the score line; and
// every theme shows the rank and suit of every face-up card it draws of every game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "engine/card.h"
#include "engine/table.h"
#include "screen/draw.h"
#include "screen/frame.h"
#include "screen/glyphs.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"
#include "screen/view_state.h"

namespace qarn {
namespace {

using test::cells_text;
using test::row_text;

const std::filesystem::path SOURCE = QARN_SOURCE_DIR;

class BundledFitTest : public test::ScreenTest {
  protected:
    // Opens a virtual terminal of that size and reads the bundled configuration with
    // every game and theme.
    void open(int rows, int cols) {
        reopen("xterm-256color", rows, cols);
        reset_configuration();
        testing::internal::CaptureStdout();
        bool ok = read_config_file((SOURCE / "qarnrc").string());
        load_all_games();
        load_all_themes();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(ok);
        const std::string* name = get_config_var("default_theme");
        ASSERT_NE(name, nullptr);
        default_theme = *name;
    }
    void TearDown() override {
        reset_configuration();
        test::ScreenTest::TearDown();
    }
    static void reset_configuration() {
        reset_reader_state();
        reset_settings();
        reset_config_variables();
        reset_catalogues();
    }

    // The theme ready for play as the game start makes it: converted, and with room
    // for the menu bar when the configuration shows it.
    static Theme* started_theme(const std::string& name) {
        Theme* theme = find_theme(name);
        if (!theme) return nullptr;
        testing::internal::CaptureStdout();
        convert_theme_utf8(*theme);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (settings.show_menu && theme->y_margin < 2) theme->y_margin = 2;
        return theme;
    }

    std::string default_theme;
};

// The games of the README's list, each with the theme named beside it or the default.
std::map<std::string, std::string> readme_games(const std::string& default_theme) {
    std::ifstream in(SOURCE / "README.md");
    std::map<std::string, std::string> games;
    const std::regex item("^- `([a-z0-9]+)` .*");
    const std::regex named_theme("\\(theme `([a-z0-9]+)`\\)");
    bool in_games = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) in_games = line == "## Games";
        std::smatch m;
        if (!in_games || !std::regex_match(line, m, item)) continue;
        std::string name = m[1];
        games[name] = std::regex_search(line, m, named_theme) ? std::string(m[1]) : default_theme;
    }
    return games;
}

// A deal of the game drawn in one frame at the top of the table.
struct DrawnDeal {
    Card* deck;
    Pile* table;
    DrawnDeal(const GameRule& game, const Theme& theme) {
        deck = new_shuffled_deck(game, 1);
        table = new_game_table(game, deck);
        reset_view_state();
        term_clear();
        draw_table_frame(table, theme);
    }
    ~DrawnDeal() {
        free_game_table(table);
        free_cards(deck);
    }
    DrawnDeal(const DrawnDeal&) = delete;
    DrawnDeal& operator=(const DrawnDeal&) = delete;
};

TEST_F(BundledFitTest, TheReadmeListsEveryBundledGameOnce) {
    open(24, 80);
    std::map<std::string, std::string> listed = readme_games(default_theme);
    std::map<std::string, std::string> bundled;
    for (const GameRule* game : list_games())
        bundled[*game->name] = *game->title;
    for (const auto& [name, title] : bundled)
        EXPECT_EQ(listed.count(name), 1u) << name << " (" << title << ") is not in the README";
    for (const auto& [name, theme] : listed) {
        EXPECT_EQ(bundled.count(name), 1u) << name << " is listed but not bundled";
        EXPECT_NE(find_theme(theme), nullptr) << name << " names the theme " << theme;
    }
}

TEST_F(BundledFitTest, EveryGameFitsAn80By24TerminalInItsTheme) {
    open(24, 80);
    std::map<std::string, std::string> listed = readme_games(default_theme);
    ASSERT_GE(listed.size(), 30u);
    for (const auto& [name, theme_name] : listed) {
        SCOPED_TRACE(name + " in " + theme_name);
        const GameRule* game = find_game(name);
        Theme* theme = started_theme(theme_name);
        ASSERT_TRUE(game && theme);
        DrawnDeal deal(*game, *theme);
        const ViewState& v = view_state;
        EXPECT_EQ(v.scroll, 0);
        // The right edge of the rightmost pile and the bottom row of the lowest card.
        int right = v.max_x * (theme->width + theme->x_spacing) + theme->x_margin + theme->width;
        int bottom = v.max_y + theme->y_margin + v.scroll;
        EXPECT_LE(right, 80);
        EXPECT_LT(bottom, 23) << "the table reaches the score line";
        // Nothing of the table spilled onto the score line or wrapped around.
        EXPECT_EQ(row_text(23), "Score: 0");
        EXPECT_EQ(row_text(0), "");
        // No pile is drawn over another: in each layout column the piles' rows, from
        // the first row of the pile to the bottom row of its top card, stay apart.
        struct Span {
            int col, top, bottom;
        };
        std::vector<Span> spans;
        for (Pile* pile = deal.table; pile; pile = pile->next) {
            int top = pile->rule->y * (theme->height + theme->y_spacing);
            Card* last = last_card(pile->cards);
            int last_row = pile_kind(pile) == PileKind::tableau ? last->y : top;
            spans.push_back({pile->rule->x, top, last_row + theme->height - 1});
        }
        for (size_t i = 0; i < spans.size(); ++i)
            for (size_t j = i + 1; j < spans.size(); ++j)
                EXPECT_FALSE(spans[i].col == spans[j].col && spans[i].top <= spans[j].bottom &&
                             spans[j].top <= spans[i].bottom)
                    << "piles " << i << " and " << j << " overlap";
    }
}

TEST_F(BundledFitTest, TheDefaultThemeFitsTenPilesIn80Columns) {
    open(24, 80);
    Theme* theme = started_theme(default_theme);
    ASSERT_NE(theme, nullptr);
    EXPECT_LE(theme->x_margin + 9 * (theme->width + theme->x_spacing) + theme->width, 80);
}

// Each face-up card that a frame draws shows its rank label and suit glyph on the
// row it shows (the only row of a covered card), in every theme and every game.
TEST_F(BundledFitTest, EveryThemeShowsRankAndSuitOfEveryFaceUpCard) {
    open(70, 200);
    for (const Theme* listed : list_themes()) {
        // Labels and glyphs as the theme file writes them, before conversion.
        std::string glyphs[4] = {listed->heart.value_or(""), listed->diamond.value_or(""),
                                 listed->spade.value_or(""), listed->club.value_or("")};
        std::vector<std::string> labels(listed->rank_labels.begin(), listed->rank_labels.end());
        Theme* theme = started_theme(*listed->name);
        for (const GameRule* game : list_games()) {
            SCOPED_TRACE(*game->name + " in " + *theme->name);
            DrawnDeal deal(*game, *theme);
            int shown = 0;
            for (Pile* pile = deal.table; pile; pile = pile->next) {
                bool fanned = pile_kind(pile) == PileKind::tableau;
                for (Card* c = fanned ? pile->cards->next : last_card(pile->cards);
                     c && !is_placeholder(c); c = c->next) {
                    if (!c->face_up || pile_kind(pile) == PileKind::stock) continue;
                    int suit = c->suit == HEART     ? 0
                               : c->suit == DIAMOND ? 1
                               : c->suit == SPADE   ? 2
                                                    : 3;
                    int row = c->y + theme->y_margin + view_state.scroll;
                    int col = c->x * (theme->width + theme->x_spacing) + theme->x_margin;
                    std::string text = cells_text(row, col, theme->width);
                    EXPECT_NE(text.find(labels[c->rank - 1]), std::string::npos) << text;
                    EXPECT_NE(text.find(glyphs[suit]), std::string::npos) << text;
                    shown++;
                }
            }
            EXPECT_GT(shown, 0);
        }
    }
}

} // namespace
} // namespace qarn
