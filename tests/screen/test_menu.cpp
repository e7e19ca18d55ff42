#include <gtest/gtest.h>

#include "screen/menu.h"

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

} // namespace
} // namespace qarn
