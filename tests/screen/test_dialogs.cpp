#include <gtest/gtest.h>

#include "screen/dialogs.h"
#include "screen/screen_fixture.h"
#include "screen/terminal.h"

namespace qarn {
namespace {

using test::cells_text;
using test::row_text;

using DialogsTest = test::ScreenTest;

// The about box, 50 columns wide at row 9, column 15 of an 80x25 screen: every line
// inside its frame, with a blank column before the right border.
TEST_F(DialogsTest, TheAboutBoxKeepsEveryLineInsideItsFrame) {
    term_push_key('x');
    show_about();
    const char* rows[] = {
        "┌────────────────────────────────────────────────┐",
        "│ qarn 1.6.0                                     │",
        "│ (c) 2026 The qarn developers, MIT License      │",
        "│ Manual: man qarn, or man -l docs/qarn.6        │",
        "└────────────────────────────────────────────────┘",
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells_text(9 + i, 15, 50), rows[i]);
        EXPECT_EQ(row_text(9 + i, 65), "");
        EXPECT_EQ(cells_text(9 + i, 63, 1), i == 0 || i == 4 ? "─" : " ");
    }
}

} // namespace
} // namespace qarn
