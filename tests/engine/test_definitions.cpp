// Positions played under game definitions written in the configuration language.
#include <gtest/gtest.h>

#include <string>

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
using test::place_cards;
using test::TestDeal;

class DefinitionTest : public test::ConfigEngineTest {
  protected:
    // The game of that name from configuration text that must read without an error.
    static const GameRule* game_from(const std::string& text, const char* name) {
        ::testing::internal::CaptureStdout();
        bool ok = read_config_text("games.cfg", text);
        std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        EXPECT_EQ(output, "");
        const GameRule* game = find_game(name);
        EXPECT_NE(game, nullptr);
        return game;
    }
};

TEST_F(DefinitionTest, BundledKlondikeDealsAndPlays) {
    ::testing::internal::CaptureStdout();
    bool ok = read_config_file(QARN_SOURCE_DIR "/games/klondike");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(ok);
    const GameRule* klondike = find_game("klondike");
    ASSERT_NE(klondike, nullptr);
    TestDeal deal(klondike, 1);
    const char* start = "tableau: 2d\n"
                        "tableau: [Ac] 3d\n"
                        "tableau: [6c] [5h] As\n"
                        "tableau: [8s] [Kh] [Qh] 5s\n"
                        "tableau: [8c] [5c] [Jc] [4c] Kd\n"
                        "tableau: [2s] [3s] [10s] [Js] [6h] 10h\n"
                        "tableau: [8h] [9c] [9h] [7c] [8d] [10d] 10c\n"
                        "foundation:\nfoundation:\nfoundation:\nfoundation:\n"
                        "stock: 3c 9s Qd Jh 2h 4h Qs 3h Ah Ad 4s 9d 5d Ks 7s 7h 7d 2c 6s 6d Qc "
                        "Kc 4d Jd\n"
                        "waste:\n";
    EXPECT_EQ(deal.text(), start);
    Pile* stock = deal.pile(11);

    EXPECT_TRUE(auto_step(deal.table)); // As to the first foundation
    EXPECT_TRUE(auto_step(deal.table)); // 5h turned up
    EXPECT_FALSE(auto_step(deal.table));
    EXPECT_EQ(test::pile_text(deal.pile(2)), "tableau: [6c] 5h");
    EXPECT_EQ(test::pile_text(deal.pile(7)), "foundation: As");
    EXPECT_EQ(engine_state.score, 15);

    // The tableau builds down in alternate colours; 2d does not go on 3d.
    EXPECT_FALSE(move_cards(deal.pile(1), card_at(deal.pile(0), 0), deal.pile(0), deal.table));
    EXPECT_STREQ(take_message(), "Invalid sequence");

    EXPECT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
    EXPECT_EQ(test::pile_text(deal.pile(12)), "waste: Jd");
    EXPECT_FALSE(move_cards(deal.pile(12), card_at(deal.pile(0), 0), deal.pile(0), deal.table));
    EXPECT_STREQ(take_message(), "Invalid destination"); // the waste takes from the stock only

    while (undo()) {
    }
    EXPECT_EQ(deal.text(), start);
}

TEST_F(DefinitionTest, FreeCellsFromTheDefinition) {
    const GameRule* game = game_from(R"(
game {
    name mini_cells
    repeat 2 {
        cell {
            x 0+1
        }
    }
    cell {
        x 2
        first_suit heart
    }
    foundation {
        x 3
    }
    repeat 3 {
        tableau {
            x 0+1
            y 1
            next_suit diff_color
        }
    }
}
)",
                                     "mini_cells");
    ASSERT_NE(game, nullptr);
    TestDeal deal(game, 1);
    EXPECT_EQ(deal.text(), "cell:\ncell:\ncell:\nfoundation:\ntableau:\ntableau:\ntableau:\n");
    EXPECT_EQ(free_cell_count(deal.table), 2);
    Pile* a = deal.pile(4);
    Pile* b = deal.pile(5);
    Pile* c = deal.pile(6);
    place_cards(a, "9d 7h 6s 5h 4c");
    place_cards(b, "8c");
    EXPECT_FALSE(move_cards(b, card_at(a, 1), a, deal.table)); // four cards need three cells
    EXPECT_STREQ(take_message(), "Not enough free cells");
    EXPECT_TRUE(move_cards(c, card_at(a, 4), a, deal.table));
    EXPECT_TRUE(move_cards(b, card_at(a, 1), a, deal.table));
    EXPECT_EQ(deal.text(), "cell:\ncell:\ncell:\nfoundation:\ntableau: 9d\n"
                           "tableau: 8c 7h 6s 5h\ntableau: 4c\n");

    EXPECT_TRUE(move_to_cell(card_at(c, 0), c, deal.table));
    EXPECT_TRUE(move_to_cell(card_at(a, 0), a, deal.table));
    EXPECT_TRUE(move_to_cell(card_at(b, 3), b, deal.table)); // 5h to the heart cell
    EXPECT_FALSE(move_to_cell(card_at(b, 2), b, deal.table));
    EXPECT_STREQ(take_message(), "Invalid sequence"); // from the last cell tried
    EXPECT_EQ(deal.text(), "cell: 4c\ncell: 9d\ncell: 5h\nfoundation:\ntableau:\n"
                           "tableau: 8c 7h 6s\ntableau:\n");
    EXPECT_EQ(free_cell_count(deal.table), 0);
    EXPECT_FALSE(move_cards(a, card_at(b, 1), b, deal.table));
    EXPECT_STREQ(take_message(), "Not allowed to move multiple cards");
}

TEST_F(DefinitionTest, StockDealingToTableauAndWholeRunsHome) {
    const GameRule* game = game_from(R"(
game {
    name mini_spider
    deck_suits s
    stock {
        deal rest
        to tableau
    }
    repeat 4 {
        tableau {
            x 0+1
            y 1
            move_group group
            valid_group {
                next_suit same
            }
        }
    }
    foundation {
        first_rank k
        next_rank none
        win_rank a
        move_group all
        valid_group {
            next_rank down
        }
    }
}
)",
                                     "mini_spider");
    ASSERT_NE(game, nullptr);
    TestDeal deal(game, 7);
    Pile* stock = deal.pile(0);
    ASSERT_EQ(count_cards(stock->cards), 14);
    // The four top cards of the stock go to the four tableaus in table order.
    std::string expected;
    Card* c = last_card(stock->cards);
    for (int i = 0; i < 4; i++, c = c->prev)
        expected += "tableau: " + test::card_text(c) + "\n";
    ASSERT_TRUE(turn_stock(last_card(stock->cards), stock, deal.table));
    std::string got;
    for (int i = 1; i <= 4; i++)
        got += test::pile_text(deal.pile(i)) + "\n";
    EXPECT_EQ(got, expected);
    EXPECT_EQ(count_cards(stock->cards->next), 9);
    EXPECT_EQ(test::undo_steps(), 1);

    // With win_rank k the empty place would count as won: its placeholder has the
    // first_rank k. The run ends with the ace, so the definition asks for that.
    // Gather the spades on the first tableau by hand, king down to ace, and let the
    // automatic move find the run from the top down.
    while (undo()) {
    }
    Pile* t = deal.pile(1);
    for (int rank = 13; rank >= 1; rank--)
        for (Card* s = stock->cards->next; s; s = s->next)
            if (s->rank == rank) {
                append_cards(t->cards, unlink_card(s));
                break;
            }
    EXPECT_TRUE(pile_empty(stock));
    EXPECT_FALSE(is_won(deal.table));
    EXPECT_TRUE(auto_step(deal.table));
    EXPECT_EQ(test::pile_text(deal.pile(5)), "foundation: Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As");
    EXPECT_TRUE(is_won(deal.table));
    EXPECT_EQ(engine_state.score, -20 + 10);
}

} // namespace
} // namespace qarn
