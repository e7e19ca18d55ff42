// A winnable seed for every bundled game: tests/fixtures/solutions/GAME holds a seed
// and the actions that win it, as qarn-solve -v printed them (ASCII card names). Each
// solution is replayed through the engine on the deal of that seed, action by action,
// and must end in a won table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "engine/actions.h"
#include "engine/moves.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::card_text;
using test::TestDeal;

// The path comes from two string literals joined by the compiler, so QARN_FIXTURES_DIR has to be a
// macro that expands to a quoted string.
const std::filesystem::path SOLUTIONS = QARN_FIXTURES_DIR "/solutions";

PileKind kind_of_word(const std::string& word) {
    if (word == "tableau") return PileKind::tableau;
    if (word == "foundation") return PileKind::foundation;
    if (word == "cell") return PileKind::cell;
    if (word == "stock") return PileKind::stock;
    if (word == "waste") return PileKind::waste;
    return PileKind::none;
}

// "tableau 3" (the third tableau in table order) or "the stock" (the only one).
Pile* named_pile(Pile* table, const std::string& name) {
    // The patterns are static, so they are compiled once rather than for each action. regex_match
    // needs the whole name to fit, so stray text around a pile name makes the lookup fail.
    static const std::regex numbered("([a-z]+) ([0-9]+)"), only("the ([a-z]+)");
    std::smatch m;
    PileKind kind;
    // Piles count from 1 here, and "the stock" keeps this 1, so it means the first pile of its
    // kind.
    int n = 1;
    if (std::regex_match(name, m, numbered)) {
        kind = kind_of_word(m[1]);
        n = std::stoi(m[2]);
    } else if (std::regex_match(name, m, only)) {
        kind = kind_of_word(m[1]);
    } else {
        return nullptr;
    }
    // Only piles of the right kind lower n, because && stops at a mismatch. For "tableau 3" n
    // falls to 2, then 1, and reaches 0 at the third tableau. A number of 0 or one past the last
    // pile finds nothing.
    for (Pile* p = table; p; p = p->next)
        if (pile_kind(p) == kind && --n == 0) return p;
    return nullptr;
}

// Performs one action line; false (with the reason in `why`) when the line does not
// name a possible action or the engine refuses it.
bool replay(Pile* table, const std::string& line, std::string& why) {
    // The destination in the move pattern is matched lazily so that it leaves the count alone: "7h
    // from tableau 2 to tableau 5 (3 cards)" gives "tableau 5" and 3. A greedy match would take
    // the suffix into the pile name.
    static const std::regex deal("deal from (.+)"), redeal("redeal (.+)"),
        turn("turn up (\\S+) on (.+)"), move("(\\S+) from (.+) to (.+?)(?: \\(([0-9]+) cards\\))?");
    std::smatch m;
    // Takes away a message left by earlier work, so that a refusal below reports its own reason.
    take_message();
    if (std::regex_match(line, m, deal)) {
        Pile* stock = named_pile(table, m[1]);
        // The comma stores the reason first and then returns false; the other refusals do the
        // same.
        if (!stock || pile_empty(stock)) return why = "no stock to deal from", false;
        if (!turn_stock(last_card(stock->cards), stock, table)) return why = take_message(), false;
        return true;
    }
    if (std::regex_match(line, m, redeal)) {
        Pile* stock = named_pile(table, m[1]);
        if (!stock || !pile_empty(stock)) return why = "no empty stock to redeal", false;
        if (!redeal_stock(stock, table)) return why = take_message(), false;
        return true;
    }
    if (std::regex_match(line, m, turn)) {
        Pile* pile = named_pile(table, m[2]);
        if (!pile || pile_empty(pile)) return why = "no such pile", false;
        Card* top = last_card(pile->cards);
        // A face-down card is written in brackets, so "turn up 7h" needs "[7h]" on top, and a card
        // that already lies face up is refused.
        if (card_text(top) != "[" + m[1].str() + "]")
            return why = "top card is " + card_text(top), false;
        if (!turn_up(top)) return why = "not turned up", false;
        return true;
    }
    if (std::regex_match(line, m, move)) {
        Pile* from = named_pile(table, m[2]);
        Pile* to = named_pile(table, m[3]);
        // Cards leave the stock by a deal line only.
        if (!from || !to || pile_kind(from) == PileKind::stock) return why = "no such piles", false;
        int count = m[4].matched ? std::stoi(m[4]) : 1;
        Card* card = last_card(from->cards);
        // Walks down from the top, count - 1 steps: for 3 cards, two steps. The walk ends at the
        // placeholder if the pile is too short, which the next check refuses.
        for (int i = 1; i < count && !is_placeholder(card); i++)
            card = card->prev;
        // The line names the lowest card of the moved run, not the top one.
        if (is_placeholder(card) || card_text(card) != m[1].str())
            return why = "the card is " + card_text(card), false;
        if (!move_cards(to, card, from, table)) return why = take_message(), false;
        return true;
    }
    return why = "not an action", false;
}

using BundledSeedsTest = test::BundledGamesTest;

TEST_F(BundledSeedsTest, EveryGameHasARecordedWinnableSeed) {
    std::vector<std::string> games;
    for (const GameRule* game : list_games())
        games.push_back(*game->name);
    // Guards against an empty or partly loaded catalogue, with which the loop below would pass
    // without checking much.
    ASSERT_GE(games.size(), 30u);
    for (const std::string& name : games)
        EXPECT_TRUE(std::filesystem::is_regular_file(SOLUTIONS / name)) << name;
    for (const auto& entry : std::filesystem::directory_iterator(SOLUTIONS))
        EXPECT_NE(std::find(games.begin(), games.end(), entry.path().filename()), games.end())
            << entry.path() << " names no bundled game";
}

TEST_F(BundledSeedsTest, EveryRecordedSolutionWinsItsDeal) {
    for (const GameRule* game : list_games()) {
        std::ifstream in(SOLUTIONS / *game->name);
        if (!in) continue; // reported by the test above
        SCOPED_TRACE(*game->name);
        std::string line;
        int seed = -1;
        // Reads up to the first seed line and leaves the stream just after it, where the actions
        // start. Without such a line seed stays -1.
        while (seed < 0 && std::getline(in, line))
            if (line.rfind("seed ", 0) == 0) seed = std::stoi(line.substr(5));
        ASSERT_GE(seed, 0) << "no seed line";
        reset_engine_state();
        TestDeal deal(game, static_cast<uint16_t>(seed));
        int actions = 0;
        bool won_early = false;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            // Tested before each action, so the win has to come with the very last one; a solution
            // that goes on after winning fails.
            won_early = won_early || is_won(deal.table);
            std::string why;
            ASSERT_TRUE(replay(deal.table, line, why))
                << "action " << actions + 1 << ": " << line << ": " << why << "\n"
                << deal.text();
            actions++;
        }
        EXPECT_GT(actions, 0);
        EXPECT_FALSE(won_early);
        EXPECT_TRUE(is_won(deal.table)) << deal.text();
    }
}

} // namespace
} // namespace qarn
