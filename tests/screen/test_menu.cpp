#include <gtest/gtest.h>

#include "screen/menu.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"

namespace qarn {
namespace {

// The drop-downs are as wide as their longest label ("&" counted) plus the key text
// and two columns; an empty key text widens like any other.
TEST(Menu, DropdownWidthsFollowTheirItems) {
    reset_menu_state();
    const std::vector<MenuEntry>& bar = menu_state.bar;
    ASSERT_EQ(bar.size(), 6u);
    struct Case {
        int line;
        int entry;
        int width;
    };
    const Case cases[] = {
        {__LINE__, 0, 12}, // "&Save config", no key text
        {__LINE__, 1, 14}, // "From &Stock" and "s"
        {__LINE__, 4, 27}, // "&Vertical stabilization" and "^V"
        {__LINE__, 5, 15}, // "&How to play" and "?"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(dropdown_width(bar[c.entry].items), c.width);
    }
    EXPECT_EQ(dropdown_width({{"Show &score", "", 12}}), 13);
    EXPECT_EQ(dropdown_width({{"Show &score", nullptr, 12}}), 11);
}

// Letters open titles in bar mode; the Game and Theme menus start unbuilt with a
// first item highlighted that their building keeps.
TEST(Menu, LettersOpenTheirTitles) {
    reset_menu_state();
    struct Case {
        int line;
        int letter;
        int opened;
    };
    const Case cases[] = {
        {__LINE__, 'f', 0},  {__LINE__, 'h', 5}, {__LINE__, 'g', 2},
        {__LINE__, 'F', -1}, // the comparison is with the lower-case accelerator
        {__LINE__, 'x', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_menu_state();
        open_menu_by_letter(c.letter, menu_state);
        EXPECT_EQ(menu_state.open_menu, c.opened);
        EXPECT_EQ(menu_state.selected_item, c.opened < 0 ? -1 : 0);
    }
    EXPECT_FALSE(menu_state.bar[2].built);
    EXPECT_FALSE(menu_state.bar[3].built);
    EXPECT_TRUE(menu_state.bar[4].built);
}

using MenuScreenTest = test::ScreenTest;

// A drop-down of 20 items on a screen of 10 rows shows 7 of them (rows 2 to 8, its
// borders on rows 1 and 9) and scrolls so that the highlighted item stays in view;
// each item's action is 100 plus its index.
TEST_F(MenuScreenTest, ALongDropdownScrollsWithTheHighlight) {
    constexpr int CONTROL_L = 12;
    reopen("xterm-256color", 10, 80);
    struct Case {
        int line;
        std::vector<int> keys;
        int selected, first;
    };
    using namespace term_key;
    const Case cases[] = {
        {__LINE__, {}, 0, 0},
        {__LINE__, {down, down, down, down, down, down}, 6, 0},
        {__LINE__, {down, down, down, down, down, down, down}, 7, 1},
        {__LINE__, {up}, 19, 13}, // wraps to the last item
        {__LINE__, {up, down}, 0, 0},
        {__LINE__, {up, up, up, up, up, up, up, up}, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_menu_state();
        MenuEntry& entry = menu_state.bar[2];
        entry.items.clear();
        for (int i = 0; i < 20; ++i)
            entry.items.push_back({"Item " + std::to_string(i), nullptr, 100 + i});
        entry.built = true;
        open_menu_by_letter('g', menu_state);
        // Pushed keys come back last first; control-L ends the step with the menu open.
        term_push_key(CONTROL_L);
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key)
            term_push_key(*key);
        ChosenItem chosen;
        PendingClick click;
        EXPECT_EQ(menu_step(menu_state, chosen, click), menu_action::redraw);
        EXPECT_EQ(menu_state.selected_item, c.selected);
        EXPECT_EQ(menu_state.first_item, c.first);

        // A click on the bottom arrow pages on; then one on the last row shown (row 8)
        // chooses the item there. (The terminal tests show the drawing.)
        click = {true, 19, 9};
        term_push_key(CONTROL_L);
        menu_step(menu_state, chosen, click);
        int first = std::min(c.first + 7, 13);
        EXPECT_EQ(menu_state.first_item, first);
        click = {true, 14, 8};
        EXPECT_EQ(menu_step(menu_state, chosen, click), 100 + first + 6);
        EXPECT_EQ(menu_state.open_menu, -1);
    }
}

} // namespace
} // namespace qarn
