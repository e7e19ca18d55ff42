// The solver's test games: the fixture configuration read once per test, deals made
// from its games, and a fresh engine state around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "engine/card.h"
#include "engine/engine_state.h"
#include "engine/table.h"

namespace qarn::test {

const std::string SOLVE_FIXTURES = QARN_FIXTURES_DIR "/solve/";

class SolveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_reader_state();
        reset_settings();
        reset_config_variables();
        reset_catalogues();
        reset_engine_state();
        ASSERT_TRUE(read_config_file(SOLVE_FIXTURES + "qarnrc"));
    }
    void TearDown() override {
        reset_engine_state();
        reset_catalogues();
    }
    static const GameRule& game(const std::string& name) {
        const GameRule* g = get_game(name);
        if (!g) throw std::runtime_error("no fixture game " + name);
        return *g;
    }
};

// One deal of a fixture game, released at the end of its scope.
struct SolveDeal {
    Card* deck;
    Pile* table;
    SolveDeal(const GameRule& game, uint16_t seed)
        : deck(new_shuffled_deck(game, seed)), table(new_game_table(game, deck)) {}
    ~SolveDeal() {
        free_game_table(table);
        free_cards(deck);
    }
    SolveDeal(const SolveDeal&) = delete;
    SolveDeal& operator=(const SolveDeal&) = delete;
};

} // namespace qarn::test
