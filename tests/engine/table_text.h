// Test helpers: cards, piles and tables written as text for expectations and failure
// output, cards placed on piles from the same text, a holder that owns one deal, and
// a fixture that gives every test a fresh engine state.
// A card is its rank (A, 2 to 10, J, Q, K) and suit letter (h, d, s, c), in brackets
// when face down: "[Kd] 7s Ah". A pile is "kind: cards" from bottom to top.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/game_records.h"
#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/table.h"

namespace qarn::test {

std::string card_text(const Card* card);
// The cards of a list from the given record up to the top, placeholders skipped.
std::string cards_text(const Card* card);
std::string pile_text(const Pile* pile);
// One line per pile in table order.
std::string table_text(const Pile* first);
// A new card written as text ("Qh", "[10s]"); the caller owns it.
Card* parse_card(std::string_view word);
// The card at index from the bottom card (0) upwards.
Card* card_at(const Pile* pile, int index);
// Appends new cards written as text to the top of the pile.
void place_cards(Pile* pile, std::string_view text);
// A pile of the given kind with its defaults, added at the end of the game.
PileRule& add_pile(GameRule& game, PileKind kind);

// One deal: its deck and its table, released together, and the game when the deal
// owns it.
struct TestDeal {
    GameRule game; // empty when the deal was made from a game it does not own
    Card* deck = nullptr;
    Pile* table = nullptr;

    // The piles of the game with no cards dealt (an empty deck).
    explicit TestDeal(GameRule g);
    // The seeded deal of the game.
    TestDeal(GameRule g, uint16_t seed);
    // The seeded deal of a game owned elsewhere, such as a catalogue.
    TestDeal(const GameRule* shared, uint16_t seed);
    // The piles of a game owned elsewhere with no cards dealt.
    explicit TestDeal(const GameRule* shared);
    ~TestDeal();
    TestDeal(const TestDeal&) = delete;
    TestDeal& operator=(const TestDeal&) = delete;

    Pile* pile(int index) const;
    std::string text() const { return table_text(table); }
};

// Starts and ends each test with a fresh engine state (score, message, history).
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_engine_state(); }
    void TearDown() override { reset_engine_state(); }
};

// An engine test that also starts and ends with no configuration read.
class ConfigEngineTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    static void reset_config();
};

// A configuration test with the bundled qarnrc and every bundled game read, which
// must print no message.
class BundledGamesTest : public ConfigEngineTest {
  protected:
    void SetUp() override;
};

// The number of steps on the undo and on the redo stack.
int undo_steps();
int redo_steps();

} // namespace qarn::test
