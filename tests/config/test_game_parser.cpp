/*
 * Checks how game descriptions in the configuration language become GameRule and PileRule values,
 * and what is printed when the text is wrong. Text is wrapped in a Source and handed to the game
 * body, pile or single-word parser; the tests then compare the stored rule, the captured messages
 * and the text left unread. Expected rules are written as one line of numbers, whose rule words
 * are tied to their values by the table in GameRuleWords. The tests at the end go through
 * registration, which stores games in catalogues shared by the whole process, so their fixture
 * clears them before and after.
 */
#include "config/game_parser.h"

#include <gtest/gtest.h>

#include "config_test_support.h"
#include "support/game_text.h"

#include <string>

#include "config/catalogue.h"
#include "config/config_file.h"
#include "config/lexer.h"

namespace qarn {
namespace {

using testing_support::describe;
using testing_support::rest;

// The fixed name is what puts "game.cfg:" at the front of the expected error messages.
Source make_source(std::string text) {
    return testing_support::make_source(std::move(text), "game.cfg");
}

// One game body read from text, with what it printed.
struct ParsedGame {
    // Starts as a default GameRule, so fields the text does not mention show their defaults, such
    // as 1 deck and suit mask 15.
    GameRule game;
    std::string output;
    // What follows the point where the parser stopped. It shows whether the closing brace was
    // consumed and whether an error ended the block early.
    std::string unread;
};

// The text must begin at the body's '{', without the "game" keyword. The 0 is the repeat index
// that applies outside a repeat. The capture is started and ended in here, and gtest allows one
// stdout capture at a time, so do not call this while another is open.
ParsedGame parse_body(const std::string& text) {
    ParsedGame parsed;
    Source src = make_source(text);
    testing::internal::CaptureStdout();
    parse_game_body(src, parsed.game, 0);
    parsed.output = testing::internal::GetCapturedStdout();
    parsed.unread = rest(src);
    return parsed;
}

// Joins one field of all piles in reading order, so a single string comparison checks both the
// values and the number of piles. The member pointer selects the field: two piles with x 0 and 1
// give "0 1", and a game without piles gives "".
std::string field_list(const GameRule& game, int16_t PileRule::*field) {
    std::string all;
    for (const auto& pile : game.piles)
        all += (all.empty() ? "" : " ") + std::to_string(pile.get()->*field);
    return all;
}

// The pairs after "first" and "next" are suit/rank. For the foundation, "first 1/1" is any suit
// and an ace, "next 8/17" is the same suit going up, and "win 13" is a king. For the waste, "from
// 3" is the stock.
TEST(GamePiles, AnEmptyBlockGivesTheDefaultsOfItsKind) {
    struct Case {
        int line;
        const char* keyword;
        const char* rule;
    } cases[] = {
        {__LINE__, "tableau",
         "kind 2 x 0 y 0 deal 0 redeal -1 hide 0 first 1/14 next 1/16 group 2 from 1 to 1 "
         "win 0 class 0 turn 0"},
        {__LINE__, "stock",
         "kind 3 x 0 y 0 deal 0 redeal -1 hide 0 first 0/0 next 0/0 group 2 from 1 to 6 "
         "win 0 class 0 turn 1"},
        {__LINE__, "foundation",
         "kind 4 x 0 y 0 deal 0 redeal -1 hide 0 first 1/1 next 8/17 group 2 from 1 to 1 "
         "win 13 class 0 turn 0"},
        {__LINE__, "cell",
         "kind 5 x 0 y 0 deal 0 redeal -1 hide 0 first 1/14 next 1/0 group 2 from 1 to 1 "
         "win 0 class 0 turn 0"},
        {__LINE__, "waste",
         "kind 6 x 0 y 0 deal 0 redeal -1 hide 0 first 1/14 next 1/14 group 2 from 3 to 1 "
         "win 0 class 0 turn 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        ParsedGame parsed = parse_body(std::string("{ ") + c.keyword + " {\n} }");
        EXPECT_EQ(parsed.output, "");
        // An ASSERT leaves the test at once, which keeps piles[0] from being read in an empty
        // list; the remaining rows are then not run.
        ASSERT_EQ(parsed.game.piles.size(), 1u);
        EXPECT_EQ(describe(*parsed.game.piles[0]), c.rule);
        // Sub-rules stay null until their block is given, so null means "not described" and
        // differs from an empty block.
        EXPECT_EQ(parsed.game.piles[0]->same_class, nullptr);
        EXPECT_EQ(parsed.game.piles[0]->valid_group, nullptr);
    }
}

// Calls parse_pile directly, so the text starts at the pile's '{' and the kind comes from the
// argument. Number keywords can share a line, but an unquoted rule word takes its whole line,
// which is why the rule words here are separated by newlines.
TEST(GamePiles, KeywordsStoreTheirValues) {
    struct Case {
        int line;
        const char* body;
        const char* rule;
    } cases[] = {
        {__LINE__, "x 3 y -2 deal 7 redeal 2 hide -1 class 4 turn 3",
         "kind 2 x 3 y -2 deal 7 redeal 2 hide -1 first 1/14 next 1/16 group 2 from 1 to 1 "
         "win 0 class 4 turn 3"},
        {__LINE__,
         "first_suit heart\n first_rank k\n next_suit diff_color\n next_rank up_down\n"
         " move_group all\n from cell\n to foundation\n win_rank empty\n",
         "kind 2 x 0 y 0 deal 0 redeal -1 hide 0 first 2/13 next 11/18 group 3 from 5 to 4 "
         "win 21 class 0 turn 0"},
        // Outside a repeat the index is 0: 3+1 is 3.
        {__LINE__, "x 3+1 deal rest",
         "kind 2 x 3 y 0 deal 32767 redeal -1 hide 0 first 1/14 next 1/16 group 2 from 1 "
         "to 1 win 0 class 0 turn 0"},
        // A rule word keeps the blanks before a comment and then matches nothing.
        {__LINE__, "next_rank down  # builds down\n first_suit red\n",
         "kind 2 x 0 y 0 deal 0 redeal -1 hide 0 first 6/14 next 1/0 group 2 from 1 to 1 "
         "win 0 class 0 turn 0"},
        {__LINE__, "first_rank K\n move_group groups\n from nowhere\n to none\n",
         "kind 2 x 0 y 0 deal 0 redeal -1 hide 0 first 1/0 next 1/16 group 2 from 1 to 0 "
         "win 0 class 0 turn 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Source src = make_source(std::string("{ ") + c.body + " }");
        testing::internal::CaptureStdout();
        std::unique_ptr<PileRule> rule = parse_pile(src, PileKind::tableau, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(describe(*rule), c.rule);
        // Nothing left means that the pile's own '}' was consumed.
        EXPECT_EQ(rest(src), "");
    }
}

// An unknown word prints no error in the pile tests above; it becomes a fallback that depends on
// the parser: 0 for suits and ranks, 2 ("one") for move groups, 1 ("any") for pile kinds. So
// "none" as a kind is 0 while a misspelt kind is 1, and a misspelt group gives 2, not the 0 of
// "group". Matching is case-sensitive and needs the whole word: "Heart" and "hearts" both give 0.
TEST(GameRuleWords, EveryWordAndItsFallback) {
    using Parser = int (*)(Source&);
    // The four parsers return different types. Casting to int inside lambdas without captures
    // gives them one function pointer type, so one table can hold them all.
    const Parser suit = [](Source& s) { return int(parse_suit_rule(s)); };
    const Parser rank = [](Source& s) { return int(parse_rank_rule(s)); };
    const Parser group = [](Source& s) { return int(parse_move_group(s)); };
    const Parser kind = [](Source& s) { return int(parse_pile_kind(s)); };
    struct Case {
        int line;
        Parser parser;
        const char* input;
        int value;
    } cases[] = {
        {__LINE__, suit, "any", 1},
        {__LINE__, suit, "heart", 2},
        {__LINE__, suit, "diamond", 3},
        {__LINE__, suit, "spade", 4},
        {__LINE__, suit, "club", 5},
        {__LINE__, suit, "red", 6},
        {__LINE__, suit, "black", 7},
        {__LINE__, suit, "same", 8},
        {__LINE__, suit, "same_color", 9},
        {__LINE__, suit, "diff", 10},
        {__LINE__, suit, "diff_color", 11},
        {__LINE__, suit, "Heart", 0},
        {__LINE__, suit, "hearts", 0},
        {__LINE__, suit, "", 0},
        {__LINE__, rank, "a", 1},
        {__LINE__, rank, "2", 2},
        {__LINE__, rank, "3", 3},
        {__LINE__, rank, "4", 4},
        {__LINE__, rank, "5", 5},
        {__LINE__, rank, "6", 6},
        {__LINE__, rank, "7", 7},
        {__LINE__, rank, "8", 8},
        {__LINE__, rank, "9", 9},
        {__LINE__, rank, "10", 10},
        {__LINE__, rank, "j", 11},
        {__LINE__, rank, "q", 12},
        {__LINE__, rank, "k", 13},
        {__LINE__, rank, "any", 14},
        {__LINE__, rank, "same", 15},
        {__LINE__, rank, "down", 16},
        {__LINE__, rank, "up", 17},
        {__LINE__, rank, "up_down", 18},
        {__LINE__, rank, "lower", 19},
        {__LINE__, rank, "higher", 20},
        {__LINE__, rank, "empty", 21},
        {__LINE__, rank, "A", 0},
        {__LINE__, rank, "K", 0},
        {__LINE__, rank, "1", 0},
        {__LINE__, rank, "11", 0},
        {__LINE__, rank, "none", 0},
        {__LINE__, group, "group", 0},
        {__LINE__, group, "any", 1},
        {__LINE__, group, "one", 2},
        {__LINE__, group, "all", 3},
        {__LINE__, group, "none", 2},
        {__LINE__, group, "All", 2},
        {__LINE__, kind, "none", 0},
        {__LINE__, kind, "any", 1},
        {__LINE__, kind, "tableau", 2},
        {__LINE__, kind, "stock", 3},
        {__LINE__, kind, "foundation", 4},
        {__LINE__, kind, "cell", 5},
        {__LINE__, kind, "waste", 6},
        {__LINE__, kind, "free_cell", 1},
        // A quoted word matches; a line value keeps trailing blanks and so does not.
        {__LINE__, rank, "\"down\"  # c", 16},
        {__LINE__, rank, "down  # c", 0},
        {__LINE__, rank, "down# c", 16},
        {__LINE__, suit, "red \n", 0},
        {__LINE__, group, "all # c", 2},
        {__LINE__, kind, "cell\t", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        Source src = make_source(c.input);
        EXPECT_EQ(c.parser(src), c.value);
    }
}

// deck_suits is a bit mask: h is 1, s is 4, and c and d together make 10, so "hs" is 5 and all
// four are 15. Leaving the keyword out keeps 15, whereas an empty quoted value gives 0. Capitals
// set no bit, and the comma and blanks in "c, d" are passed over.
TEST(GameDeck, DecksAndSuitLetters) {
    struct Case {
        int line;
        const char* body;
        int decks;
        int suits;
    } cases[] = {
        {__LINE__, "", 1, 15},
        {__LINE__, "decks 2", 2, 15},
        {__LINE__, "deck_suits hs", 1, 5},
        {__LINE__, "deck_suits HS", 1, 0},
        {__LINE__, "deck_suits \"\"", 1, 0},
        {__LINE__, "deck_suits c, d  # clubs and diamonds\n", 1, 10},
        // The value runs to the end of the line: "decks 3" belongs to it.
        {__LINE__, "deck_suits hdsc decks 3", 1, 15},
        // A letter given twice sets its bit once.
        {__LINE__, "deck_suits hh", 1, 1},
        {__LINE__, "deck_suits hhss", 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        // The newline before '}' is needed: an unquoted deck_suits value runs to the end of its
        // line and would otherwise take the brace with it.
        ParsedGame parsed = parse_body(std::string("{ ") + c.body + "\n}");
        EXPECT_EQ(parsed.output, "");
        EXPECT_EQ(parsed.game.decks, c.decks);
        EXPECT_EQ(parsed.game.deck_suits, c.suits);
    }
}

// A number written a+b is stored as a + b * index, with the index counting from 0. Over seven
// passes "0+1" gives 0 to 6 and "1+1" gives 1 to 7; "0+" leaves out the step and counts by 1. A
// plain number such as "y 1" is the same on each pass.
TEST(GameRepeat, SevenTableauPilesFromOneDescription) {
    ParsedGame parsed = parse_body("{\n"
                                   "  stock { deal rest }\n"
                                   "  repeat 7 {\n"
                                   "    tableau { x 0+1 y 1 deal 1+1 hide 0+ }\n"
                                   "  }\n"
                                   "  waste { x 1 }\n"
                                   "}\n");
    EXPECT_EQ(parsed.output, "");
    EXPECT_EQ(parsed.unread, "\n");
    // One stock, seven tableau piles and one waste, kept in reading order, so the repeated piles
    // are at 1 to 7.
    ASSERT_EQ(parsed.game.piles.size(), 9u);
    EXPECT_EQ(parsed.game.piles[0]->kind, PileKind::stock);
    EXPECT_EQ(parsed.game.piles[8]->kind, PileKind::waste);
    EXPECT_EQ(field_list(parsed.game, &PileRule::x), "0 0 1 2 3 4 5 6 1");
    EXPECT_EQ(field_list(parsed.game, &PileRule::y), "0 1 1 1 1 1 1 1 0");
    // 32767, the largest int16_t, is how "deal rest" is stored, as opposed to a real card count.
    EXPECT_EQ(field_list(parsed.game, &PileRule::deal), "32767 1 2 3 4 5 6 7 0");
    EXPECT_EQ(field_list(parsed.game, &PileRule::hide), "0 0 1 2 3 4 5 6 0");
}

TEST(GameRepeat, EveryPassUsesItsOwnIndex) {
    // deal 3+1 stores 3, 4 and 5; the third pass has index 2.
    ParsedGame parsed = parse_body("{ repeat 3 { cell { deal 3+1 redeal 10+-2 } } }");
    EXPECT_EQ(parsed.output, "");
    // A step may be negative: "10+-2" gives 10, 8 and 6.
    EXPECT_EQ(field_list(parsed.game, &PileRule::deal), "3 4 5");
    EXPECT_EQ(field_list(parsed.game, &PileRule::redeal), "10 8 6");

    // Inside nested repeats the innermost index applies; piles come in reading order.
    parsed = parse_body("{ repeat 2 { foundation { x 10+1 } repeat 2 { cell { x 0+1 } } "
                        "name nested\n} }");
    EXPECT_EQ(parsed.output, "");
    EXPECT_EQ(parsed.unread, "");
    EXPECT_EQ(parsed.game.name, "nested");
    // Each outer pass adds a foundation and then two cells. The foundation gets 10 and then 11, so
    // running the inner repeat does not disturb the outer index, and the cells start again from 0
    // in both passes.
    EXPECT_EQ(field_list(parsed.game, &PileRule::x), "10 0 1 11 0 1");
    ASSERT_EQ(parsed.game.piles.size(), 6u);
    EXPECT_EQ(parsed.game.piles[3]->kind, PileKind::foundation);
}

// With no pass to run, the repeat does not consume its block. The game body then meets the '{'
// where a keyword or '}' should be, reports it and ends there, so "name b" is never reached and
// the name stays "a".
TEST(GameRepeat, AZeroOrNegativeCountLeavesTheBlockUnread) {
    struct Case {
        int line;
        const char* count;
        // Columns point one past the last character consumed: in " repeat 0 {" the brace is the
        // 11th character and 12 is reported. The extra character of "-2" moves this to 13.
        const char* message;
    } cases[] = {
        {__LINE__, "0", "game.cfg:3:12: error: unexpected '{', expected '}'\n"},
        {__LINE__, "-2", "game.cfg:3:13: error: unexpected '{', expected '}'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        ParsedGame parsed = parse_body(std::string("{\n name a\n repeat ") + c.count +
                                       " { tableau { } }\n name b\n}");
        EXPECT_EQ(parsed.output, c.message);
        EXPECT_EQ(parsed.game.name, "a");
        EXPECT_TRUE(parsed.game.piles.empty());
        // The '{' itself is gone from the unread text, because the failed check for '}' consumed
        // it.
        EXPECT_EQ(parsed.unread, " tableau { } }\n name b\n}");
    }
}

// Each pass reads the same text again from the start of the block, so two mistakes in two passes
// give four messages with repeating positions. Neither mistake ends the block: the unknown deal
// word leaves deal at 0, and after the undefined keyword the next thing read is the block's '}'.
TEST(GameRepeat, ErrorsInsideAreReportedOncePerPassAtTheSamePlace) {
    ParsedGame parsed = parse_body("{\n"
                                   " repeat 2 {\n"
                                   "  tableau { deal many }\n"
                                   "  shuffle\n"
                                   " }\n"
                                   "}");
    EXPECT_EQ(parsed.output, "game.cfg:3:22: error: undefined deal value: many\n"
                             "game.cfg:4:10: error: undefined keyword: shuffle\n"
                             "game.cfg:3:22: error: undefined deal value: many\n"
                             "game.cfg:4:10: error: undefined keyword: shuffle\n");
    EXPECT_EQ(field_list(parsed.game, &PileRule::deal), "0 0");
    EXPECT_EQ(parsed.unread, "");
}

TEST(GameRepeat, HostileNestingIsBoundedAndReported) {
    // Repeats that would make a billion passes stop at the pass limit, once reported.
    ParsedGame parsed = parse_body("{ repeat 32767 { repeat 32767 { cell { } } } name big\n}");
    // Here the pile limit comes first: the repeats stop when it is reported.
    EXPECT_EQ(parsed.output, "game.cfg:1:37: error: more than 500 pile blocks in one game\n");
    // Stopping early still moves past the closing braces of both repeats; otherwise the name after
    // them would not be read and text would be left over.
    EXPECT_EQ(parsed.game.name, "big");
    EXPECT_EQ(parsed.unread, "");
    EXPECT_EQ(parsed.game.piles.size(), 500u);
    // The block holds a title instead of a pile, so the pile limit cannot be reached and the pass
    // limit is what stops it. Column 44 is just past the inner block's '}', whereas the pile limit
    // above was reported just past the word "cell".
    parsed = parse_body("{ repeat 32767 { repeat 32767 { title \"t\" } } name big\n}");
    EXPECT_EQ(parsed.output, "game.cfg:1:44: error: too many repeat passes\n");
    EXPECT_EQ(parsed.game.name, "big");
    EXPECT_EQ(parsed.unread, "");

    // Sub-rules nested beyond the depth limit are refused; the stray '{' then ends
    // the blocks around it, and nothing overflows.
    std::string deep = "{ tableau { ";
    // Far more levels than the limit, so a parser that recursed once per level without a bound
    // would risk running out of stack.
    for (int i = 0; i < 100000; ++i)
        deep += "same_class { ";
    parsed = parse_body(deep);
    // Searches for the message instead of comparing the whole output, since the unclosed blocks
    // cause further errors after it.
    EXPECT_NE(parsed.output.find("error: blocks nested too deeply\n"), std::string::npos);
    ASSERT_EQ(parsed.game.piles.size(), 1u);
    int depth = 0;
    // Counts the links below the pile itself. The loop stops at the rule that has no same_class,
    // so r is never null.
    for (const PileRule* r = parsed.game.piles[0].get(); r->same_class; r = r->same_class.get())
        ++depth;
    EXPECT_EQ(depth, 64);
}

// A sub-rule starts from the defaults of the pile's kind, not from the values the pile has been
// given: the tableau sets class 1, yet its same_class still shows class 0. In the foundation's
// valid_group only the next rank changes, from 17 (up) to 16 (down), while "win 13" stays.
TEST(GameSubRules, StartFromTheDefaultsOfTheEnclosingKind) {
    ParsedGame parsed = parse_body("{\n"
                                   " repeat 2 {\n"
                                   "  tableau { class 1 same_class { x 0+1 next_suit diff_color\n }"
                                   " valid_group { } }\n"
                                   " }\n"
                                   " foundation { valid_group { next_rank down\n } }\n"
                                   "}");
    EXPECT_EQ(parsed.output, "");
    ASSERT_EQ(parsed.game.piles.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "tableau " << i);
        const PileRule& tableau = *parsed.game.piles[i];
        EXPECT_EQ(tableau.pile_class, 1);
        ASSERT_NE(tableau.same_class, nullptr);
        ASSERT_NE(tableau.valid_group, nullptr);
        // The sub-rule is read with the repeat index of its pile.
        EXPECT_EQ(describe(*tableau.same_class),
                  "kind 2 x " + std::to_string(i) +
                      " y 0 deal 0 redeal -1 hide 0 first 1/14 next 11/16 group 2 from 1 to 1 "
                      "win 0 class 0 turn 0");
        // An empty sub-rule block still creates a rule, equal to a fresh one of the same kind.
        EXPECT_EQ(describe(*tableau.valid_group), describe(*make_pile_rule(PileKind::tableau)));
    }
    const PileRule& foundation = *parsed.game.piles[2];
    EXPECT_EQ(foundation.same_class, nullptr);
    ASSERT_NE(foundation.valid_group, nullptr);
    EXPECT_EQ(describe(*foundation.valid_group),
              "kind 4 x 0 y 0 deal 0 redeal -1 hide 0 first 1/1 next 8/16 group 2 from 1 to 1 "
              "win 13 class 0 turn 0");
}

// The second same_class block starts a new rule and is not merged into the first: x is back at 0
// although the first block set it to 1. The valid_group read between the two is left alone.
TEST(GameSubRules, ASecondOccurrenceReplacesTheFirst) {
    Source src = make_source("{ same_class { x 1 } valid_group { turn 4 } same_class { y 2 } }");
    std::unique_ptr<PileRule> rule = parse_pile(src, PileKind::cell, 0);
    ASSERT_NE(rule->same_class, nullptr);
    EXPECT_EQ(rule->same_class->x, 0);
    EXPECT_EQ(rule->same_class->y, 2);
    EXPECT_EQ(rule->same_class->next_rank, RankRule::none); // the cell default
    ASSERT_NE(rule->valid_group, nullptr);
    EXPECT_EQ(rule->valid_group->turn, 4);
}

// An unquoted value keeps the blanks up to the end of its line, hence "second  " with two trailing
// blanks. Quotes mark the exact extent, so the title keeps its inner double blank and drops the
// blank and comment after it.
TEST(GameBlock, NameAndTitleKeepTheirLastValues) {
    ParsedGame parsed = parse_body("{\n name first\n title \"Two  words\" # c\n"
                                   " name second  \n}");
    EXPECT_EQ(parsed.output, "");
    EXPECT_EQ(parsed.game.name, "second  ");
    EXPECT_EQ(parsed.game.title, "Two  words");
}

// Deal words are case-sensitive, so "Rest" is an error where "rest" would be stored as 32767. When
// a block meets something that is neither a keyword nor '}', it consumes it, reports it and ends;
// the enclosing block then carries on from the next character, which is how one mistake can
// produce two messages.
TEST(GameBlock, ErrorsAreReportedWithTheirPositionsAndReadingGoesOn) {
    struct Case {
        int line;
        const char* text;
        const char* output;
        const char* rule; // the first pile
        const char* unread;
    } cases[] = {
        // An unknown deal word keeps the value the deal had.
        {__LINE__, "{ tableau { deal 4 deal Rest } }",
         "game.cfg:1:29: error: undefined deal value: Rest\n",
         "kind 2 x 0 y 0 deal 4 redeal -1 hide 0 first 1/14 next 1/16 group 2 from 1 to 1 "
         "win 0 class 0 turn 0",
         ""},
        // A quoted number is no integer: 0, and the quote ends both blocks.
        {__LINE__, "{ stock { x \"3\" } }",
         "game.cfg:1:14: error: unexpected '\"', expected '}'\n"
         "game.cfg:1:15: error: unexpected '3', expected '}'\n",
         "kind 3 x 0 y 0 deal 0 redeal -1 hide 0 first 0/0 next 0/0 group 2 from 1 to 6 "
         "win 0 class 0 turn 1",
         "\" } }"},
        // An undefined keyword whose value is a number ends the pile block there, and
        // the pile's own '}' then ends the game block.
        {__LINE__, "{\n  cell { sticky 1 }\n  deal 2\n}",
         "game.cfg:2:16: error: undefined keyword: sticky\n"
         "game.cfg:2:18: error: unexpected '1', expected '}'\n",
         "kind 5 x 0 y 0 deal 0 redeal -1 hide 0 first 1/14 next 1/0 group 2 from 1 to 1 "
         "win 0 class 0 turn 0",
         "\n  deal 2\n}"},
        // A missing '{' is reported and the keywords are read all the same.
        {__LINE__, "{ waste x 2 }",
         "game.cfg:1:10: error: unexpected 'x', expected '{'\n"
         "game.cfg:1:12: error: unexpected '2', expected '}'\n",
         "kind 6 x 0 y 0 deal 0 redeal -1 hide 0 first 1/14 next 1/14 group 2 from 3 to 1 "
         "win 0 class 0 turn 0",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        ParsedGame parsed = parse_body(c.text);
        EXPECT_EQ(parsed.output, c.output);
        ASSERT_FALSE(parsed.game.piles.empty());
        EXPECT_EQ(describe(*parsed.game.piles[0]), c.rule);
        // In the last row 'x' is consumed in place of '{', so x keeps its default 0. The '2' then
        // ends the pile block and the one '}' closes the game, leaving nothing unread.
        EXPECT_EQ(parsed.unread, c.unread);
        EXPECT_TRUE(reader_state.error);
    }
}

// Registered games outlive a test, so the catalogues are emptied before each one as well as after.
// The reader state is cleared too, because a test here reports an error on purpose and that would
// otherwise carry over into later tests.
class GameRegistration : public testing::Test {
  protected:
    void SetUp() override { reset_catalogues(); }
    void TearDown() override {
        reset_catalogues();
        reset_reader_state();
    }
};

// parse_game reads the body and then registers it under its name. Without a name the body must
// still be consumed to its '}', so that whatever follows is read from the right place, and
// mistakes inside it are still reported. The missing name itself prints nothing.
TEST_F(GameRegistration, AGameWithoutANameIsReadCompletelyAndDropped) {
    Source src = make_source("{ title Orphan\n  tableau { deal lots }\n}\nrest");
    testing::internal::CaptureStdout();
    parse_game(src);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "game.cfg:2:22: error: undefined deal value: lots\n");
    EXPECT_EQ(rest(src), "\nrest");
    EXPECT_TRUE(list_games().empty());
}

// Goes in through the whole-file reader, which handles the "game" keyword and returns true when
// the text had no errors. An integer value ends at its last digit, so "decks 2 deck_suits hs" can
// share a line; the title and suit letters run to the end of theirs.
TEST_F(GameRegistration, TheConfigurationFileRegistersNamedGames) {
    testing::internal::CaptureStdout();
    bool ok = read_config_text("top.cfg", "game {\n"
                                          "  name duo\n"
                                          "  title Two of Hearts and Spades\n"
                                          "  decks 2 deck_suits hs\n"
                                          "  repeat 2 { foundation { x 0+1 } }\n"
                                          "}\n"
                                          "game { name solo\n}\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(ok);
    ASSERT_EQ(list_games().size(), 2u);
    GameRule* duo = find_game("duo");
    ASSERT_NE(duo, nullptr);
    EXPECT_EQ(duo->title, "Two of Hearts and Spades");
    EXPECT_EQ(duo->decks, 2);
    EXPECT_EQ(duo->deck_suits, 5);
    EXPECT_EQ(field_list(*duo, &PileRule::x), "0 1");
    ASSERT_NE(find_game("solo"), nullptr);
    // A game needs a name to be registered, but no piles.
    EXPECT_TRUE(find_game("solo")->piles.empty());
}

} // namespace
} // namespace qarn
