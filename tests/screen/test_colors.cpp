// Checks how a theme's colours end up in curses: names become numbers, palette entries are defined
// and later restored, bright or missing colours are fitted to smaller terminals, and the
// terminal's colours are listed on the screen. The theme tests fill a Theme and pass it to
// setup_theme_colors, which writes palette numbers and saved components back into the definitions,
// then read the resulting pairs from curses. Boldness is visible only in drawn cells, so those
// tests put a character on the screen in each pair first. The fixture supplies a 256-colour
// terminal, and reopen switches to another one in the middle of a test.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <gtest/gtest.h>

#include "screen/colors.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"

namespace qarn {
namespace {

using test::cell_pair;
using test::row_text;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

using ColorsTest = test::ScreenTest;

ColorDefinition named_color(const char* name, int16_t red, int16_t green, int16_t blue) {
    ColorDefinition d;
    d.name.emplace(name);
    d.red = red;
    d.green = green;
    d.blue = blue;
    return d;
}

ColorPair named_pair(const char* fg, const char* bg) {
    ColorPair pair;
    // The number -1 leaves the choice to the name: resolve_color turns -1 with "black" into 0,
    // while 5 without a name stays 5.
    pair.fg = pair.bg = -1;
    pair.fg_name.emplace(fg);
    pair.bg_name.emplace(bg);
    return pair;
}

struct PairColors {
    // -99 is no colour number, whereas -1 is a real answer (the terminal's default colour), so a
    // value that was not filled in cannot pass for an expected one.
    int fg = -99, bg = -99;
    bool operator==(const PairColors&) const = default;
};

// GoogleTest finds this operator and prints both numbers when a comparison fails, where it would
// otherwise dump the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PairColors& p) {
    return out << "(" << p.fg << ", " << p.bg << ")";
}

PairColors pair_colors(int pair) {
    PairColors p;
    // The extended call fills ints and takes pair numbers beyond 255, which the colour list needs,
    // as it goes up to pair 272. The result code is dropped because a failed lookup shows up as a
    // mismatch in the caller.
    extended_pair_content(pair, &p.fg, &p.bg);
    return p;
}

TEST(ResolveColor, PrefersTheThemesDefinitionsOverStandardNames) {
    Theme theme = Theme();
    // The first "white" has index 17 and the second 16, so the expected 17 proves that list
    // position decides, not the lowest index. Both hide the standard "white", which is 7.
    theme.color_definitions.push_back(named_color("white", 1000, 1000, 900));
    theme.color_definitions.back().index = 17;
    theme.color_definitions.push_back(named_color("white", 0, 0, 0));
    theme.color_definitions.back().index = 16;
    theme.color_definitions.push_back(named_color("sea", 0, 0, 500));
    theme.color_definitions.back().index = 18;
    struct Case {
        int line;
        int number;
        std::optional<std::string> name;
        int expected;
    };
    // Names are matched with their case: "red" is 1, but "Red" is unknown. An unknown name gives
    // -1, the same result as "default".
    const Case cases[] = {
        {__LINE__, 5, std::nullopt, 5},
        {__LINE__, 300, std::nullopt, 300},
        {__LINE__, -1, "default", -1},
        {__LINE__, -1, "black", 0},
        {__LINE__, -1, "red", 1},
        {__LINE__, -1, "cyan", 6},
        {__LINE__, -1, "bright_black", 8},
        {__LINE__, -1, "bright_red", 9},
        {__LINE__, -1, "bright_white", 15},
        {__LINE__, -1, "Red", -1},
        {__LINE__, -1, "purple", -1},
        {__LINE__, -1, "white", 17}, // the first definition of that name in list order
        {__LINE__, -1, "sea", 18},
    };
    for (const Case& c : cases) {
        // Adds the line of the table row to a failure message, since the expectations below are
        // shared by all rows.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(resolve_color(theme, c.number, c.name), c.expected);
    }
}

// Named definitions are numbered from 16 in list order, so "leaf" becomes 16 and "sky" 17. The
// unnamed one keeps its own index 3 and uses up no number.
TEST_F(ColorsTest, NumbersNamedColoursFromSixteenAndDefinesTheFivePairs) {
    Theme theme = Theme();
    // Newest first: "leaf" was written second in the theme, "sky" first.
    theme.color_definitions.push_back(named_color("leaf", 100, 800, 100));
    theme.color_definitions.push_back(named_color("sky", 200, 400, 1000));
    ColorDefinition by_number;
    by_number.index = 3;
    by_number.red = 900;
    theme.color_definitions.push_back(by_number);
    theme.default_colors = named_pair("sky", "black");
    theme.empty.colors = named_pair("leaf", "default");
    // The initializer order is fg, fg_name, bg, bg_name: colour 4 on colour 7, both by number.
    theme.back.colors = {4, std::nullopt, 7, std::nullopt};
    theme.red.colors = named_pair("red", "white");
    theme.black.colors = named_pair("bright_black", "sky");

    int old_red = 0, old_green = 0, old_blue = 0;
    // Has to be read before the setup, which redefines colour 16. The values serve twice: against
    // the saved components and against the palette after the restore.
    term_color_content(16, old_red, old_green, old_blue);
    CaptureStdout();
    setup_theme_colors(theme);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(theme.color_definitions[0].index, 16);
    EXPECT_EQ(theme.color_definitions[1].index, 17);
    EXPECT_EQ(theme.color_definitions[2].index, 3);
    EXPECT_EQ(theme.color_definitions[0].saved_red, old_red);
    EXPECT_EQ(theme.color_definitions[0].saved_green, old_green);
    EXPECT_EQ(theme.color_definitions[0].saved_blue, old_blue);

    int r = 0, g = 0, b = 0;
    term_color_content(17, r, g, b);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::array{r, g, b}), (std::array{200, 400, 1000}));
    EXPECT_EQ(pair_colors(PAIR_TABLE), (PairColors{17, 0}));
    EXPECT_EQ(pair_colors(PAIR_EMPTY), (PairColors{16, -1}));
    EXPECT_EQ(pair_colors(PAIR_BACK), (PairColors{4, 7}));
    EXPECT_EQ(pair_colors(PAIR_RED), (PairColors{1, 7}));
    // Standard and theme names mix in one pair: "bright_black" is the standard 8 and "sky" the 17
    // just assigned.
    EXPECT_EQ(pair_colors(PAIR_BLACK), (PairColors{8, 17}));

    restore_theme_colors(theme);
    term_color_content(16, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{old_red, old_green, old_blue}));
}

TEST_F(ColorsTest, ReportsColoursTheTerminalCannotShow) {
    reopen("xterm", 25, 80); // 8 colours, no palette changes
    Theme theme = Theme();
    theme.color_definitions.push_back(named_color("leaf", 100, 800, 100));
    ColorDefinition by_number;
    by_number.index = 20;
    theme.color_definitions.push_back(by_number);
    theme.default_colors = named_pair("leaf", "blue");
    theme.back.colors = {2, std::nullopt, 300, std::nullopt};
    // 256 is one past the highest number that can be fitted, so it is reported, whereas 255 and
    // below would be replaced by a near colour.
    theme.red.colors = {256, std::nullopt, 7, std::nullopt};

    CaptureStdout();
    setup_theme_colors(theme);
    // The order is part of the check: definitions come first, in list order and by name if they
    // have one, then the pairs, back before red.
    EXPECT_EQ(GetCapturedStdout(), "Unable to initialize color: leaf\n"
                                   "Unable to initialize color: 20\n"
                                   "Unsupported color index: 300\n"
                                   "Unsupported color index: 256\n");
    EXPECT_EQ(theme.color_definitions[0].index, 0);
    // The failed name resolves to colour 0; the pair with the unsupported colour is
    // requested and refused, so it keeps its previous colours.
    EXPECT_EQ(pair_colors(PAIR_TABLE), (PairColors{0, 4}));
    // The foreground 2 would be fine on its own, but the background 300 makes the whole pair fail.
    EXPECT_EQ(pair_colors(PAIR_BACK), (PairColors{0, 0}));
    restore_theme_colors(theme);
}

TEST(FitColor, TakesTheNearestColourTheTerminalHas) {
    struct Case {
        int line;
        int color, colors;
        bool foreground;
        FittedColor expected;
    };
    // Columns are the wanted colour, the number of colours the terminal has, whether it is a
    // foreground, and the fitted result with its bold flag. Colours from 16 to 231 are 16 + 36r +
    // 6g + b with levels 0 to 5, so 196 is full red. With 16 colours it becomes 9; with 8 it
    // becomes 1, bold as a foreground and plain as a background.
    const Case cases[] = {
        {__LINE__, 15, 256, true, {15, false}}, // the terminal has it
        {__LINE__, 7, 8, true, {7, false}},
        {__LINE__, -1, 8, true, {-1, false}}, // the terminal's own colour
        {__LINE__, 15, 8, true, {7, true}},   // bright through bold
        {__LINE__, 9, 8, true, {1, true}},
        {__LINE__, 8, 8, true, {0, true}},
        {__LINE__, 15, 8, false, {7, false}}, // no bright background
        {__LINE__, 8, 8, false, {0, false}},
        {__LINE__, 196, 8, true, {1, true}}, // 255,0,0: bright red
        {__LINE__, 196, 8, false, {1, false}},
        {__LINE__, 196, 16, true, {9, false}},
        {__LINE__, 160, 8, true, {1, false}},  // 215,0,0: red
        {__LINE__, 231, 8, false, {7, false}}, // white
        {__LINE__, 232, 16, true, {0, false}}, // the darkest grey
        {__LINE__, 244, 16, false, {8, false}},
        {__LINE__, 244, 8, false, {7, false}},  // a grey stays grey, never yellow
        {__LINE__, 21, 8, false, {4, false}},   // 0,0,255: blue
        {__LINE__, 100, 88, true, {3, false}},  // 135,135,0: yellow
        {__LINE__, 256, 8, true, {256, false}}, // no terminal has it: reported
        {__LINE__, 1000, 256, false, {1000, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FittedColor got = fit_color(c.color, c.colors, c.foreground);
        // Number and bold flag are compared apart, so a failure tells which of them is wrong.
        EXPECT_EQ(got.color, c.expected.color);
        EXPECT_EQ(got.bold, c.expected.bold);
    }
}

TEST_F(ColorsTest, BrightColoursOnEightColoursAreBoldAndFacesStandApartFromTheTable) {
    reopen("xterm", 25, 80);
    Theme theme = Theme();
    // The table is (0, 7) on 8 colours. The black face asks for (0, 15), which is fitted to (0, 7)
    // as well, and gets bold so that it still differs from the table. The empty place asks for
    // exactly the table's colours and stays plain.
    theme.default_colors = named_pair("black", "white");
    theme.empty.colors = named_pair("black", "white");        // the table's own colours
    theme.back.colors = named_pair("bright_white", "blue");   // bold white
    theme.red.colors = named_pair("red", "bright_white");     // red on white
    theme.black.colors = named_pair("black", "bright_white"); // the table's, once fitted
    CaptureStdout();
    setup_theme_colors(theme);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(pair_colors(PAIR_BACK), (PairColors{7, 4}));
    EXPECT_EQ(pair_colors(PAIR_RED), (PairColors{1, 7}));
    EXPECT_EQ(pair_colors(PAIR_BLACK), (PairColors{0, 7}));
    const std::pair<int, bool> bold[] = {
        {PAIR_TABLE, false}, {PAIR_EMPTY, false}, {PAIR_BACK, true},
        {PAIR_RED, false},   {PAIR_BLACK, true},
    };
    // Puts one character per pair into row 0, column by column in the order of the list, so that
    // the next loop can read attributes back from the cells.
    for (int col = 0; col < 5; ++col) {
        term_set_pair(bold[col].first);
        term_put_at(0, col, "x");
    }
    for (int col = 0; col < 5; ++col) {
        SCOPED_TRACE(bold[col].first);
        EXPECT_EQ(test::cell_bold(0, col), bold[col].second);
        // Bold must be added beside the pair, not change which pair the cell carries.
        EXPECT_EQ(cell_pair(0, col), bold[col].first);
    }

    // The same theme on 256 colours: nothing is fitted and nothing is bold.
    reopen("xterm-256color", 25, 80);
    // The same Theme object goes through a second setup. It must still hold "bright_white" and not
    // the fitted 7, or the pair below could not be (0, 15).
    setup_theme_colors(theme);
    EXPECT_EQ(pair_colors(PAIR_BLACK), (PairColors{0, 15}));
    for (int col = 0; col < 5; ++col) {
        term_set_pair(bold[col].first);
        term_put_at(0, col, "x");
        // The back and the black face were bold after the first setup, so this also shows that the
        // second one clears those flags.
        EXPECT_FALSE(test::cell_bold(0, col));
    }
}

// In this mode bold is what tells red cards from black ones.
TEST_F(ColorsTest, WithoutColoursRedCardsAreBold) {
    setup_mono_attributes();
    term_set_pair(PAIR_RED);
    term_put_at(0, 0, "r");
    term_set_pair(PAIR_BLACK);
    term_put_at(0, 1, "b");
    EXPECT_TRUE(test::cell_bold(0, 0));
    EXPECT_FALSE(test::cell_bold(0, 1));
}

TEST_F(ColorsTest, ListsTheColoursOfA256ColourTerminal) {
    // The list is expected from row 0 down, so the cursor is set there first.
    term_move(0, 0);
    draw_color_list();
    EXPECT_EQ(row_text(0), "Colors: 256  Color pairs: " + std::to_string(term_color_pairs()));
    EXPECT_EQ(row_text(1), "Standard colors");
    EXPECT_EQ(row_text(2), "black   red     green   yellow  blue    magenta cyan    white");
    // Every colour has two cells of four columns, sixteen cells in all, which take pairs 1 to 16.
    EXPECT_EQ(row_text(3), "  0   0   1   1   2   2   3   3   4   4   5   5   6   6   7   7");
    EXPECT_EQ(row_text(4), "High-intensity colors");
    EXPECT_EQ(row_text(5), "  8   8   9   9  10  10  11  11  12  12  13  13  14  14  15  15");
    EXPECT_EQ(row_text(6), "216 colors");
    EXPECT_EQ(row_text(7),
              "  16  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31  32  33");
    // The cube is printed in two halves of 18 columns. One row down adds 36, so row 12 starts at
    // 16 + 5 * 36 = 196, and row 13 begins the second half at 34.
    EXPECT_EQ(row_text(12),
              " 196 197 198 199 200 201 202 203 204 205 206 207 208 209 210 211 212 213");
    EXPECT_EQ(row_text(13),
              "  34  35  36  37  38  39  40  41  42  43  44  45  46  47  48  49  50  51");
    EXPECT_EQ(row_text(18),
              " 214 215 216 217 218 219 220 221 222 223 224 225 226 227 228 229 230 231");
    EXPECT_EQ(row_text(19), "Grayscale colors");
    std::string gray;
    for (int c = 232; c < 256; ++c)
        gray += std::to_string(c);
    // The greys are three digits wide with no blanks between them: 24 * 3 = 72 columns.
    EXPECT_EQ(row_text(20), gray);

    // Each cell in its own pair, numbered on through the sections.
    EXPECT_EQ(cell_pair(3, 0), 1);
    // The first cell of a colour shows it as text on black, as in pairs 1 and 17; the second shows
    // it as the background, as in pair 16.
    EXPECT_EQ(pair_colors(1), (PairColors{0, 0}));
    EXPECT_EQ(cell_pair(3, 4), 2);
    EXPECT_EQ(cell_pair(3, 60), 16);
    EXPECT_EQ(pair_colors(16), (PairColors{0, 7}));
    EXPECT_EQ(pair_colors(17), (PairColors{8, 0}));
    EXPECT_EQ(cell_pair(7, 0), 33);
    EXPECT_EQ(pair_colors(33), (PairColors{7, 16}));
    // Six rows of 18 cells come before the second half, so colour 34 is 108 pairs after pair 33.
    EXPECT_EQ(pair_colors(33 + 108), (PairColors{0, 34}));
    // The cube ends at pair 248 and grey 232 has pair 249. The digits change from white to black
    // between greys 243 and 244 to stay readable.
    EXPECT_EQ(pair_colors(248 + 12), (PairColors{7, 243}));
    EXPECT_EQ(pair_colors(248 + 13), (PairColors{0, 244}));
    // Grey 255 is the 24th, so it starts at column 23 * 3 = 69 and has pair 249 + 23 = 272.
    EXPECT_EQ(cell_pair(20, 69), 272);
    EXPECT_EQ(pair_colors(272), (PairColors{0, 255}));
    EXPECT_EQ(cell_pair(2, 0), 0); // titles and names in the terminal's colours
}

TEST_F(ColorsTest, ListsOnlyTheStandardColoursOfAnEightColourTerminal) {
    reopen("xterm", 25, 80);
    term_move(0, 0);
    draw_color_list();
    EXPECT_EQ(row_text(0), "Colors: 8  Color pairs: 64");
    EXPECT_EQ(row_text(3), "  0   0   1   1   2   2   3   3   4   4   5   5   6   6   7   7");
    // Row 4 would hold the next section's title, so a blank row shows that the list ends after the
    // first eight colours.
    EXPECT_EQ(row_text(4), "");
}

} // namespace
} // namespace qarn
