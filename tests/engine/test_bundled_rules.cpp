// The rules that the bundled games' comments state, checked on hand-made positions:
// for each game a move it must allow and a move it must refuse, the stock's deals,
// the redeal limits and what wins.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"
#include "engine/actions.h"
#include "engine/history.h"
#include "engine/moves.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::card_at;
using test::pile_text;
using test::place_cards;
using test::TestDeal;

// A pile written as its kind's letter and its number among the piles of that kind, in
// table order: "t0" the first tableau, "f1" the second foundation, "c0", "s0", "w0".
Pile* find_pile(const TestDeal& deal, std::string_view name) {
    PileKind kind = PileKind::none;
    switch (name.at(0)) {
    case 't': kind = PileKind::tableau; break;
    case 'f': kind = PileKind::foundation; break;
    case 'c': kind = PileKind::cell; break;
    case 's': kind = PileKind::stock; break;
    case 'w': kind = PileKind::waste; break;
    }
    int n = std::stoi(std::string(name.substr(1)));
    for (Pile* p = deal.table; p; p = p->next)
        if (pile_kind(p) == kind && n-- == 0) return p;
    return nullptr;
}

// Calls f (pile name, cards) for each part of "t0: 7s 6h / c0: 2c / f0:".
template <typename F> void for_each_place(std::string_view position, F f) {
    while (!position.empty()) {
        size_t end = position.find(" / ");
        std::string_view part = position.substr(0, end);
        size_t colon = part.find(':');
        std::string_view cards = part.substr(colon + 1);
        if (!cards.empty() && cards[0] == ' ') cards.remove_prefix(1);
        f(part.substr(0, colon), cards);
        position = end == std::string_view::npos ? "" : position.substr(end + 3);
    }
}

// The cards of a pile as a position writes them.
std::string cards_of(const Pile* pile) {
    std::string text = pile_text(pile);
    text.erase(0, text.find(':') + 1);
    if (!text.empty()) text.erase(0, 1);
    return text;
}

class BundledRulesTest : public test::BundledGamesTest {
  protected:
    // The game's piles holding the cards of the position and nothing else.
    static void set_up(const TestDeal& deal, std::string_view position) {
        for_each_place(position, [&](std::string_view name, std::string_view cards) {
            Pile* pile = find_pile(deal, name);
            ASSERT_NE(pile, nullptr) << name;
            place_cards(pile, cards);
        });
    }
    // Every pile the position names holds exactly its cards.
    static void expect_position(const TestDeal& deal, std::string_view position) {
        for_each_place(position, [&](std::string_view name, std::string_view cards) {
            Pile* pile = find_pile(deal, name);
            ASSERT_NE(pile, nullptr) << name;
            EXPECT_EQ(cards_of(pile), cards) << name;
        });
    }
};

TEST_F(BundledRulesTest, MovesTheRulesAllowAndRefuse) {
    struct Case {
        int line;
        const char* game;
        const char* position;
        const char* move;    // "t1.0 > t0": the bottom card of t1 and all on it onto t0
        const char* message; // null when the move is allowed
        const char* after;   // the destination afterwards when allowed
    };
    // clang-format off
    const Case cases[] = {
        // FreeCell: alternating colours, runs as long as the empty cells allow.
        {__LINE__, "freecell", "t0: 7s / t1: 6h", "t1.0 > t0", nullptr, "tableau: 7s 6h"},
        {__LINE__, "freecell", "t0: 7s / t1: 6c", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "freecell", "t0: 10s / t1: Kc 9h 8c 7d 6s 5h",
         "t1.1 > t0", nullptr, "tableau: 10s 9h 8c 7d 6s 5h"},
        {__LINE__, "freecell", "t0: 10s / t1: 9h 8c 7d 6s 5h 4c",
         "t1.0 > t0", "Not enough free cells", nullptr},
        {__LINE__, "freecell", "t0: 10s / t1: 9h 8c / c0: 2c / c1: 3c / c2: 4d / c3: 5d",
         "t1.0 > t0", "Not allowed to move multiple cards", nullptr},
        {__LINE__, "freecell", "t1: Kh 3h", "t1.1 > t0", nullptr, "tableau: 3h"},
        {__LINE__, "freecell", "c0: 4d", "c0.0 > c1", nullptr, "cell: 4d"},
        {__LINE__, "freecell", "c0: 4d / t0: 5c", "t0.0 > c0", "Invalid sequence", nullptr},
        {__LINE__, "freecell", "f0: Ah / t0: 2h", "t0.0 > f0", nullptr, "foundation: Ah 2h"},
        {__LINE__, "freecell", "f0: Ah / t0: 2d", "t0.0 > f0", "Invalid sequence", nullptr},
        // Baker's Game and Eight Off build by suit; Eight Off fills a gap with a king.
        {__LINE__, "bakersgame", "t0: 7h / t1: 6h", "t1.0 > t0", nullptr, "tableau: 7h 6h"},
        {__LINE__, "bakersgame", "t0: 7h / t1: 6d", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "eightoff", "t1: Qs", "t1.0 > t0", "Invalid destination", nullptr},
        {__LINE__, "eightoff", "t1: Ks", "t1.0 > t0", nullptr, "tableau: Ks"},
        {__LINE__, "twocell", "t0: 10s / t1: 9h 8c 7d",
         "t1.0 > t0", nullptr, "tableau: 10s 9h 8c 7d"},
        {__LINE__, "twocell", "t0: 10s / t1: 9h 8c 7d 6s",
         "t1.0 > t0", "Not enough free cells", nullptr},
        // Spider: onto any suit, but only runs of one suit move; a whole suit goes home.
        {__LINE__, "spider", "t0: 7d / t1: 6s", "t1.0 > t0", nullptr, "tableau: 7d 6s"},
        {__LINE__, "spider", "t0: 7d / t1: 6s 5h", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "spider", "t0: 7d / t1: 6s 5s", "t1.0 > t0", nullptr, "tableau: 7d 6s 5s"},
        {__LINE__, "spider", "t1: 9c 8c", "t1.0 > t0", nullptr, "tableau: 9c 8c"},
        {__LINE__, "spider", "t0: 8d / t1: 6s", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "spider", "t0: Kh Qh Jh 10h 9h 8h 7h 6h 5h 4h 3h 2h Ah",
         "t0.0 > f0", nullptr, "foundation: Kh Qh Jh 10h 9h 8h 7h 6h 5h 4h 3h 2h Ah"},
        {__LINE__, "spider", "t0: Kh Qh Jh 10h 9h 8h 7h 6h 5h 4h 3h 2h",
         "t0.0 > f0", "Invalid sequence", nullptr},
        {__LINE__, "spider", "t0: Kh Qh Jh 10h 9h 8h 7h 6h 5h 4h 3h 2s As",
         "t0.0 > f0", "Invalid sequence", nullptr},
        {__LINE__, "spider1", "t0: Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As",
         "t0.0 > f7", nullptr, "foundation: Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As"},
        // Scorpion: any face-up cards move, onto the next higher card of their suit.
        {__LINE__, "scorpion", "t0: 8h / t1: 7h 2c Kd",
         "t1.0 > t0", nullptr, "tableau: 8h 7h 2c Kd"},
        {__LINE__, "scorpion", "t0: 8h / t1: 7s", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "scorpion", "t1: Qh 3c", "t1.0 > t0", "Invalid destination", nullptr},
        {__LINE__, "scorpion", "t1: Kh 3c", "t1.0 > t0", nullptr, "tableau: Kh 3c"},
        {__LINE__, "wasp", "t1: Qh 3c", "t1.0 > t0", nullptr, "tableau: Qh 3c"},
        // Yukon and its relatives: any face-up cards, by colour, by suit, up or down.
        {__LINE__, "yukon", "t0: 8s / t1: [4d] 7h 2c Kd",
         "t1.1 > t0", nullptr, "tableau: 8s 7h 2c Kd"},
        {__LINE__, "yukon", "t0: 8s / t1: 7c 6h", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "yukon", "t1: Qh", "t1.0 > t0", "Invalid destination", nullptr},
        {__LINE__, "russian", "t0: 8s / t1: 7s 2h", "t1.0 > t0", nullptr, "tableau: 8s 7s 2h"},
        {__LINE__, "russian", "t0: 8s / t1: 7c", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "alaska", "t0: 8s / t1: 9s", "t1.0 > t0", nullptr, "tableau: 8s 9s"},
        {__LINE__, "alaska", "t0: 8s / t1: 9c", "t1.0 > t0", "Invalid sequence", nullptr},
        // Klondike relatives.
        {__LINE__, "klondike", "t0: 8s / t1: [2c] 7d 6c",
         "t1.1 > t0", nullptr, "tableau: 8s 7d 6c"},
        {__LINE__, "klondike", "t1: Qd", "t1.0 > t0", "Invalid destination", nullptr},
        {__LINE__, "thumbpouch", "t0: 7h / t1: 6d", "t1.0 > t0", nullptr, "tableau: 7h 6d"},
        {__LINE__, "thumbpouch", "t0: 7h / t1: 6h", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "thumbpouch", "t1: Kc 3c", "t1.1 > t0", nullptr, "tableau: 3c"},
        {__LINE__, "whitehead", "t0: 7h / t1: 6d", "t1.0 > t0", nullptr, "tableau: 7h 6d"},
        {__LINE__, "whitehead", "t0: 7h / t1: 6s", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "whitehead", "t0: 8h / t1: 7d 6d", "t1.0 > t0", nullptr, "tableau: 8h 7d 6d"},
        {__LINE__, "whitehead", "t0: 8h / t1: 7d 6h", "t1.0 > t0", "Invalid sequence", nullptr},
        // Forty Thieves and relatives: one card at a time unless runs may move.
        {__LINE__, "fortythieves", "t0: 8s / t1: 7s", "t1.0 > t0", nullptr, "tableau: 8s 7s"},
        {__LINE__, "fortythieves", "t0: 8s / t1: 7s 6s",
         "t1.0 > t0", "Not allowed to move multiple cards", nullptr},
        {__LINE__, "fortythieves", "t0: 8s / t1: 7h", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "fortythieves", "t0: 8s", "t0.0 > w0", "Invalid destination", nullptr},
        {__LINE__, "streets", "t0: 8s / t1: 7h", "t1.0 > t0", nullptr, "tableau: 8s 7h"},
        {__LINE__, "indian", "t0: 8s / t1: 7c", "t1.0 > t0", nullptr, "tableau: 8s 7c"},
        {__LINE__, "indian", "t0: 8s / t1: 7s", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "numberten", "t0: 8s / t1: 7h 6c", "t1.0 > t0", nullptr, "tableau: 8s 7h 6c"},
        {__LINE__, "josephine", "t0: 8s / t1: 7s 6s", "t1.0 > t0", nullptr, "tableau: 8s 7s 6s"},
        {__LINE__, "josephine", "t0: 8s / t1: 7s 6h", "t1.0 > t0", "Invalid sequence", nullptr},
        // Open tableaus.
        {__LINE__, "alleys", "t0: 6c / t1: 5c", "t1.0 > t0", nullptr, "tableau: 6c 5c"},
        {__LINE__, "alleys", "t0: 6c / t1: 5c 4d",
         "t1.0 > t0", "Not allowed to move multiple cards", nullptr},
        {__LINE__, "bakers", "t0: 6c / t1: 5h", "t1.0 > t0", nullptr, "tableau: 6c 5h"},
        {__LINE__, "bakers", "t1: Kh", "t1.0 > t0", "Invalid destination", nullptr},
        {__LINE__, "fortress", "t0: 6h / t1: 7h", "t1.0 > t0", nullptr, "tableau: 6h 7h"},
        {__LINE__, "fortress", "t0: 6h / t1: 5h", "t1.0 > t0", nullptr, "tableau: 6h 5h"},
        {__LINE__, "fortress", "t0: 6h / t1: 7d", "t1.0 > t0", "Invalid sequence", nullptr},
        {__LINE__, "castles", "t0: 6h / t1: 5s", "t1.0 > t0", nullptr, "tableau: 6h 5s"},
        // Golf: one up or down onto the foundation, whatever the suit; no wrap, and
        // nothing ever goes onto the tableau.
        {__LINE__, "golf", "f0: 4d / t0: Kc 5s", "t0.1 > f0", nullptr, "foundation: 4d 5s"},
        {__LINE__, "golf", "f0: 4d / t0: 3h", "t0.0 > f0", nullptr, "foundation: 4d 3h"},
        {__LINE__, "golf", "f0: 4d / t0: 7s", "t0.0 > f0", "Invalid sequence", nullptr},
        {__LINE__, "golf", "f0: Kd / t0: As", "t0.0 > f0", "Invalid sequence", nullptr},
        {__LINE__, "golf", "f0: 4d / t0: 5s 6h",
         "t0.0 > f0", "Not allowed to move multiple cards", nullptr},
        {__LINE__, "golf", "f0: 4d / t0: 5s", "f0.0 > t0", "Invalid destination", nullptr},
        {__LINE__, "golf", "t0: 5s / t1: 4d", "t1.0 > t0", "Invalid destination", nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.game);
        const GameRule* game = find_game(c.game);
        ASSERT_NE(game, nullptr);
        TestDeal deal(game);
        set_up(deal, c.position);
        std::string_view move = c.move;
        size_t dot = move.find('.'), arrow = move.find(" > ");
        Pile* from = find_pile(deal, move.substr(0, dot));
        Pile* to = find_pile(deal, move.substr(arrow + 3));
        ASSERT_TRUE(to && from);
        Card* card = card_at(from, std::stoi(std::string(move.substr(dot + 1, arrow - dot - 1))));
        ASSERT_NE(card, nullptr);
        std::string before = deal.text();
        take_message();
        bool moved = move_cards(to, card, from, deal.table);
        if (c.message) {
            EXPECT_FALSE(moved);
            EXPECT_STREQ(take_message(), c.message);
            EXPECT_EQ(deal.text(), before);
        } else {
            EXPECT_TRUE(moved) << take_message();
            EXPECT_EQ(pile_text(to), c.after);
        }
    }
}

// The stock's deals: where the cards go, and when a turn or a redeal is refused.
TEST_F(BundledRulesTest, StocksDealWhereTheRulesSay) {
    struct Case {
        int line;
        const char* game;
        const char* position;
        const char* actions; // t: a turn of the stock, r: a redeal; up to the first refusal
        const char* message; // the refusal, null when every action is allowed
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        // Spider deals one card face up onto every tableau pile, whatever lies there.
        {__LINE__, "spider",
         "s0: [2h] [3h] [4h] [5h] [6h] [7h] [8h] [9h] [10h] [Jh] / t0: Kc / t1: Kc / t2: Kc / "
         "t3: Kc / t4: Kc / t5: Kc / t6: Kc / t7: Kc / t8: Kc / t9: Kc 2d",
         "t", nullptr, "t0: Kc Jh / t1: Kc 10h / t9: Kc 2d 2h / s0:"},
        // ... but not while a pile is empty: the whole turn is taken back.
        {__LINE__, "spider",
         "s0: [2h] [3h] [4h] [5h] [6h] [7h] [8h] [9h] [10h] [Jh] / t0: Kc / t1: Kc",
         "t", "Invalid destination",
         "t0: Kc / t1: Kc / t2: / s0: [2h] [3h] [4h] [5h] [6h] [7h] [8h] [9h] [10h] [Jh]"},
        // Scorpion's last three cards go to the first three piles, even onto a gap.
        {__LINE__, "scorpion", "s0: [2h] [3h] [4h] / t0: Kc / t2: 9d",
         "t", nullptr, "t0: Kc 4h / t1: 3h / t2: 9d 2h / t3:"},
        // Golf deals onto the foundation, whatever its top card, in a single pass.
        {__LINE__, "golf", "s0: [Jc] / f0: 4d", "tr", "No more redeals", "f0: 4d Jc"},
        // Klondike deals one card to the waste and turns it back without limit; the
        // draw-three game deals three.
        {__LINE__, "klondike", "s0: [2c]", "trtrtrt", nullptr, "w0: 2c"},
        {__LINE__, "klondike3", "s0: [2c] [3c] [4c] [5c]", "t", nullptr, "w0: 5c 4c 3c / s0: [2c]"},
        // Single passes, and Gargantua's two.
        {__LINE__, "vegas", "s0: [2c]", "tr", "No more redeals", "w0: 2c"},
        {__LINE__, "fortythieves", "s0: [2c]", "tr", "No more redeals", "w0: 2c"},
        {__LINE__, "gargantua", "s0: [2c]", "tr", nullptr, "s0: 2c / w0:"},
        {__LINE__, "gargantua", "s0: [2c]", "trtr", "No more redeals", "w0: 2c"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.game);
        const GameRule* game = find_game(c.game);
        ASSERT_NE(game, nullptr);
        TestDeal deal(game);
        set_up(deal, c.position);
        Pile* stock = find_pile(deal, "s0");
        ASSERT_NE(stock, nullptr);
        take_message();
        bool ok = true;
        for (const char* a = c.actions; ok && *a; ++a)
            ok = *a == 't' ? turn_stock(last_card(stock->cards), stock, deal.table)
                           : redeal_stock(stock, deal.table);
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_STREQ(take_message(), c.message ? c.message : "");
        expect_position(deal, c.expected);
    }
}

// What wins: every foundation complete, Spider's eight runs ending with the ace, an
// empty tableau in Golf whatever is left in the stock.
TEST_F(BundledRulesTest, WonWhenTheWinningPilesShowTheirRank) {
    auto runs = [](int n) {
        std::string position;
        for (int i = 0; i < n; ++i)
            position += (i ? " / f" : "f") + std::to_string(i) +
                        ": Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As";
        return position;
    };
    struct Case {
        int line;
        const char* game;
        std::string position;
        bool won;
    };
    // clang-format off
    const Case cases[] = {
        {__LINE__, "klondike", "f0: Kh / f1: Kd / f2: Ks / f3: Kc", true},
        {__LINE__, "klondike", "f0: Kh / f1: Kd / f2: Ks / f3: Qc", false},
        {__LINE__, "klondike", "", false},
        {__LINE__, "spider", runs(8), true},
        {__LINE__, "spider", runs(7), false},
        {__LINE__, "scorpion", runs(4), true},
        {__LINE__, "golf", "s0: [2c] [3c] / f0: 4d", true},
        {__LINE__, "golf", "t6: 2c / f0: 4d", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.game);
        const GameRule* game = find_game(c.game);
        ASSERT_NE(game, nullptr);
        TestDeal deal(game);
        set_up(deal, c.position);
        EXPECT_EQ(is_won(deal.table), c.won);
    }
}

} // namespace
} // namespace qarn
