// Test support for the screen: a virtual 80x25 terminal of type xterm-256color with
// colours started (real ncurses writing to /dev/null), cell read-back as UTF-8 text
// with colour pair and attributes, a test theme with box faces, and game tables built
// from an unshuffled deck so that every pile's cards are known.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/game_records.h"
#include "config/theme_records.h"
#include "engine/card.h"
#include "engine/table.h"

namespace qarn::test {

// Opens the virtual terminal (rows x cols, default 25 x 80) and resets the screen's,
// the engine's and the settings' state; closes the terminal at the end.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Reopens the terminal with another type or size.
    void reopen(const char* terminal_type, int rows, int cols);
};

// The text of a row from column from, up to and without its trailing blanks.
std::string row_text(int row, int from = 0);
// The text of count cells from (row, col), blanks kept.
std::string cells_text(int row, int col, int count);
int cell_pair(int row, int col);
bool cell_reverse(int row, int col);
bool cell_bold(int row, int col);
// True when the cell is a character of the terminal's line-drawing set.
bool cell_line_drawing(int row, int col);

// Width 6, height 4, margins 2 and 1, spacing 2 and 1; faces drawn with single box
// lines (the red and black faces) and shades (back ░, empty ▒); suit glyphs as code
// page pictures ♥ ♦ ♠ ♣; no text elements.
Theme box_theme();

// A game table dealt from an unshuffled one-deck pack (hearts A-K, diamonds, spades,
// clubs) in the order of the rules; frees the table and the deck when it goes.
struct DealtTable {
    GameRule game;
    Card* deck = nullptr;
    Pile* table = nullptr;

    DealtTable() = default;
    DealtTable(const DealtTable&) = delete;
    DealtTable& operator=(const DealtTable&) = delete;
    ~DealtTable();
    // Adds a pile rule at layout (x, y) dealing `deal` cards with `hide` as given.
    PileRule& add(PileKind kind, int x, int y, int deal, int hide = 0);
    // Builds the deck and deals the table; call once after the rules are added.
    void deal(int decks = 1);
    Pile* pile(int index) const;
};

} // namespace qarn::test
