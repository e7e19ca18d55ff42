/*
 * Checks which cards may go from one pile to another and what an accepted or refused move leaves
 * behind. The first tests call the single checks for suit, rank, sequence and free cells; the
 * later ones send whole positions through move_cards, which applies the rules of the receiving
 * pile. Many tests loop over rows of cases, and the rows that move cards get a new deal each.
 * Score and history live in the global engine_state, so those loops also reset it before each row.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/moves.h"
#include "table_text.h"

namespace qarn {
namespace {

using test::add_pile;
using test::card_at;
using test::parse_card;
using test::place_cards;
using test::TestDeal;

class MoveTest : public test::EngineTest {};

// Two cards written as text, released at the end of the scope.
struct CardPair {
    // The card being judged; b is the one it would lie on. They are not linked to each other, so
    // the destructor frees each by itself.
    Card* a;
    Card* b;
    CardPair(std::string_view top, std::string_view below)
        : a(parse_card(top)), b(parse_card(below)) {}
    ~CardPair() {
        free_cards(a);
        free_cards(b);
    }
};

// suit_matches and rank_matches see one card alone. Rules that need a card below, such as same,
// diff_color or down, have nothing to compare with and refuse, as none does.
TEST_F(MoveTest, FixedSuitAndRankRules) {
    struct Case {
        // Set by __LINE__ and passed to SCOPED_TRACE, so that a failure inside the loop names its
        // row.
        int line;
        const char* card;
        SuitRule suit;
        bool expected;
    };
    const Case suits[] = {
        {__LINE__, "Ah", SuitRule::any, true},         {__LINE__, "Ah", SuitRule::heart, true},
        {__LINE__, "Ad", SuitRule::heart, false},      {__LINE__, "Ad", SuitRule::diamond, true},
        {__LINE__, "Ah", SuitRule::diamond, false},    {__LINE__, "As", SuitRule::spade, true},
        {__LINE__, "Ac", SuitRule::spade, false},      {__LINE__, "Ac", SuitRule::club, true},
        {__LINE__, "Ad", SuitRule::red, true},         {__LINE__, "As", SuitRule::red, false},
        {__LINE__, "Ac", SuitRule::black, true},       {__LINE__, "Ah", SuitRule::black, false},
        {__LINE__, "Ah", SuitRule::none, false},       {__LINE__, "Ah", SuitRule::same, false},
        {__LINE__, "Ah", SuitRule::diff_color, false},
    };
    for (const Case& c : suits) {
        SCOPED_TRACE(c.line);
        Card* card = parse_card(c.card);
        EXPECT_EQ(suit_matches(card, c.suit), c.expected);
        free_cards(card);
    }

    struct RankCase {
        int line;
        const char* card;
        RankRule rank;
        bool expected;
    };
    const RankCase ranks[] = {
        {__LINE__, "5h", RankRule{5}, true},     {__LINE__, "5h", RankRule{6}, false},
        {__LINE__, "Kh", RankRule::k, true},     {__LINE__, "Ah", RankRule::a, true},
        {__LINE__, "9c", RankRule::any, true},   {__LINE__, "9c", RankRule::empty, false},
        {__LINE__, "9c", RankRule::none, false}, {__LINE__, "9c", RankRule::down, false},
    };
    for (const RankCase& c : ranks) {
        SCOPED_TRACE(c.line);
        Card* card = parse_card(c.card);
        EXPECT_EQ(rank_matches(card, c.rank), c.expected);
        free_cards(card);
    }
    // A placeholder lies under the real cards of a pile. Its rank still counts: with 13 it matches
    // k as well as empty, but not q. A real card such as 9c does not match empty.
    Card* placeholder = new_card(PILE_PLACEHOLDER, 13);
    EXPECT_TRUE(rank_matches(placeholder, RankRule::empty));
    EXPECT_TRUE(rank_matches(placeholder, RankRule::k));
    EXPECT_FALSE(rank_matches(placeholder, RankRule::q));
    free_cards(placeholder);
}

// Fixed rules go by the upper card alone, while relative ones compare the two. 6h on 7s fits down
// because 6 = 7 - 1; Kh on As does not, since 13 is not 1 - 1.
TEST_F(MoveTest, RelativeRulesCompareWithTheCardBelow) {
    struct Case {
        int line;
        const char* card;
        const char* below;
        SuitRule suit;
        RankRule rank;
        bool suit_ok;
        bool rank_ok;
    };
    // S and R accept any card and fill the half of a row that is not under test.
    const SuitRule S = SuitRule::any;
    const RankRule R = RankRule::any;
    const Case cases[] = {
        {__LINE__, "2h", "Ah", SuitRule::same, R, true, true},
        {__LINE__, "2h", "Ad", SuitRule::same, R, false, true},
        {__LINE__, "Ah", "Ad", SuitRule::same_color, R, true, true},
        {__LINE__, "As", "Ac", SuitRule::same_color, R, true, true},
        {__LINE__, "Ah", "As", SuitRule::same_color, R, false, true},
        {__LINE__, "Ah", "Ad", SuitRule::diff, R, true, true},
        {__LINE__, "Ah", "Kh", SuitRule::diff, R, false, true},
        {__LINE__, "Ah", "As", SuitRule::diff_color, R, true, true},
        {__LINE__, "Ah", "Ad", SuitRule::diff_color, R, false, true},
        {__LINE__, "Ac", "As", SuitRule::diff_color, R, false, true},
        {__LINE__, "Ah", "As", SuitRule::heart, R, true, true}, // fixed: ignores below
        {__LINE__, "Ad", "Ah", SuitRule::heart, R, false, true},
        {__LINE__, "Ad", "Ah", SuitRule::none, R, false, true},
        {__LINE__, "6h", "7s", S, RankRule::down, true, true},
        {__LINE__, "5h", "7s", S, RankRule::down, true, false},
        {__LINE__, "Kh", "As", S, RankRule::down, true, false}, // ranks do not wrap
        {__LINE__, "Ah", "Ks", S, RankRule::up, true, false},
        {__LINE__, "8h", "7s", S, RankRule::up, true, true},
        {__LINE__, "6h", "7s", S, RankRule::up_down, true, true},
        {__LINE__, "8h", "7s", S, RankRule::up_down, true, true},
        {__LINE__, "9h", "7s", S, RankRule::up_down, true, false},
        {__LINE__, "7h", "7s", S, RankRule::same, true, true},
        {__LINE__, "8h", "7s", S, RankRule::same, true, false},
        {__LINE__, "2h", "7s", S, RankRule::lower, true, true},
        {__LINE__, "7h", "7s", S, RankRule::lower, true, false},
        {__LINE__, "Kh", "7s", S, RankRule::higher, true, true},
        {__LINE__, "7h", "7s", S, RankRule::higher, true, false},
        {__LINE__, "Kh", "2s", S, RankRule::k, true, true}, // a king on any card
        {__LINE__, "Qh", "Ks", S, RankRule::k, true, false},
        {__LINE__, "Qh", "Ks", S, RankRule::empty, true, false},
        {__LINE__, "Qh", "Ks", S, RankRule::none, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CardPair pair(c.card, c.below);
        EXPECT_EQ(suit_fits(pair.a, pair.b, c.suit), c.suit_ok);
        EXPECT_EQ(rank_fits(pair.a, pair.b, c.rank), c.rank_ok);
    }
}

// The check runs from the given card to the top of the pile and includes the given card's own fit
// on the one below it. Starting at Qs passes because Qs fits on Kh; starting at Kh does not.
TEST_F(MoveTest, SequenceChecksEachCardAgainstTheOneBelow) {
    GameRule game;
    add_pile(game, PileKind::tableau);
    TestDeal deal(std::move(game));
    place_cards(deal.pile(0), "2c Kh Qs Jh 10s");
    const Pile* p = deal.pile(0);
    EXPECT_TRUE(sequence_ok(card_at(p, 2), SuitRule::diff_color, RankRule::down));
    EXPECT_TRUE(sequence_ok(card_at(p, 4), SuitRule::diff_color, RankRule::down));
    EXPECT_FALSE(sequence_ok(card_at(p, 1), SuitRule::diff_color, RankRule::down)); // Kh on 2c
    EXPECT_TRUE(sequence_ok(card_at(p, 1), SuitRule::any, RankRule::any));
    EXPECT_FALSE(sequence_ok(card_at(p, 2), SuitRule::same_color, RankRule::down));
    // place_cards adds to the pile, so 10d lands on 10s and breaks a run that was accepted above.
    place_cards(deal.pile(0), "10d");
    EXPECT_FALSE(sequence_ok(card_at(p, 2), SuitRule::diff_color, RankRule::down)); // 10d on 10s
    // Without a card there is nothing to refuse, so even rules that accept no card give true.
    EXPECT_TRUE(sequence_ok(nullptr, SuitRule::none, RankRule::none));
}

TEST_F(MoveTest, FreeCellsAreEmptyCellsThatAcceptAnyCard) {
    GameRule game;
    add_pile(game, PileKind::cell);
    add_pile(game, PileKind::cell);
    add_pile(game, PileKind::cell).first_suit = SuitRule::heart;
    add_pile(game, PileKind::cell).first_rank = RankRule::a;
    add_pile(game, PileKind::tableau);
    add_pile(game, PileKind::cell);
    TestDeal deal(std::move(game));
    // Piles 0, 1 and 5 count. The cells for hearts and for aces are left out even while empty, and
    // pile 5 shows that the count goes on past the tableau.
    EXPECT_EQ(free_cell_count(deal.table), 3);
    place_cards(deal.pile(1), "4s");
    EXPECT_EQ(free_cell_count(deal.table), 2);
    place_cards(deal.pile(5), "5s");
    place_cards(deal.pile(0), "6s");
    EXPECT_EQ(free_cell_count(deal.table), 0);
}

// A small table for judging moves, with the pile index of each.
enum : int { T0, T1, F, C1, C2, HC, W, S, X, PILES };

GameRule judging_game() {
    // The piles must be added in the order of the enum above, whose values serve as indexes into
    // the deal, from T0 = 0 to X = 8.
    GameRule game;
    PileRule& t0 = add_pile(game, PileKind::tableau); // a king on the empty place
    t0.next_suit = SuitRule::diff_color;
    t0.first_rank = RankRule::k;
    add_pile(game, PileKind::tableau).next_suit = SuitRule::diff_color;
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::cell);
    add_pile(game, PileKind::cell);
    add_pile(game, PileKind::cell).first_suit = SuitRule::heart; // never a free cell
    add_pile(game, PileKind::waste);
    add_pile(game, PileKind::stock);
    add_pile(game, PileKind::tableau).from = PileKind::none;
    return game;
}

struct Position {
    // Piles that are not listed stay empty, and a card in brackets lies face down.
    std::vector<std::pair<int, const char*>> cards; // pile index, cards from the bottom
};

void lay_out(const TestDeal& deal, const Position& position) {
    for (const auto& [index, text] : position.cards)
        place_cards(deal.pile(index), text);
}

// A refusal sets the message and leaves piles, score and history alone. With the default
// move_group, n cards need n - 1 free cells: 7h 6s 5h with C1 taken has one of the two it needs,
// and 7h 6s 5h 4s has two of three. With C1 and C2 both taken the message is instead that multiple
// cards may not move. HC is empty in those rows but does not help.
TEST_F(MoveTest, RefusalsLeaveTheTableAndMessage) {
    struct Case {
        int line;
        Position position;
        int from;
        int card; // index from the bottom of the source pile
        int to;
        const char* message;
    };
    const char* const dest = "Invalid destination";
    const char* const seq = "Invalid sequence";
    const char* const multiple = "Not allowed to move multiple cards";
    const char* const cells = "Not enough free cells";
    // clang-format off
    const Case cases[] = {
        {__LINE__, {{{T1, "9s"}}}, T1, 0, W, dest},   // a waste takes only from the stock
        {__LINE__, {{{T1, "9s"}}}, T1, 0, X, dest},   // from none takes nothing
        {__LINE__, {{{T1, "9s"}}}, T1, 0, S, dest},   // nothing goes on the stock
        {__LINE__, {{{T1, "Qh"}}}, T1, 0, T0, dest},  // only a king on the empty place
        {__LINE__, {{{T1, "2h"}}}, T1, 0, F, dest},
        {__LINE__, {{{T0, "Kc [7s]"}, {T1, "6h"}}}, T1, 0, T0, dest},  // face-down top
        {__LINE__, {{{T0, "Kc [7s]"}, {T1, "Ah"}}}, T1, 0, T0, dest},
        {__LINE__, {{{T1, "As"}}}, T1, 0, HC, dest},
        {__LINE__, {{{T0, "Ks 7s"}, {T1, "6s"}}}, T1, 0, T0, seq},  // black on black
        {__LINE__, {{{T0, "Ks 7s"}, {T1, "5h"}}}, T1, 0, T0, seq},
        {__LINE__, {{{F, "Ah"}, {T1, "3h"}}}, T1, 0, F, seq},
        {__LINE__, {{{F, "Ah"}, {T1, "2d"}}}, T1, 0, F, seq},
        {__LINE__, {{{C1, "4d"}, {T1, "3s"}}}, T1, 0, C1, seq},  // nothing on a cell card
        {__LINE__, {{{T0, "Kc 8c"}, {T1, "9d 7h 6s"}, {C1, "2c"}, {C2, "3c"}}}, T1, 1, T0, multiple},
        {__LINE__, {{{T0, "Kc 8c"}, {T1, "9d 7h 6s 5h"}, {C1, "2c"}}}, T1, 1, T0, cells},
        {__LINE__, {{{T0, "Kc 8c"}, {T1, "9d 7h 6s 5h 4s"}}}, T1, 1, T0, cells},
        {__LINE__, {{{T0, "Kc 8c"}, {T1, "9d 7h 6h"}}}, T1, 1, T0, seq},  // not a run
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_engine_state();
        TestDeal deal(judging_game());
        lay_out(deal, c.position);
        const std::string before = deal.text();
        Card* card = card_at(deal.pile(c.from), c.card);
        EXPECT_FALSE(move_cards(deal.pile(c.to), card, deal.pile(c.from), deal.table));
        EXPECT_EQ(deal.text(), before);
        EXPECT_EQ(engine_state.score, 0);
        EXPECT_EQ(engine_state.history.undo, nullptr);
        EXPECT_STREQ(take_message(), c.message);
        // Taking the message also clears it, so a second call finds nothing.
        EXPECT_STREQ(take_message(), "");
    }
}

// Only the foundation scores in this game: 10 for a move onto it and -10 for a move off it.
TEST_F(MoveTest, AcceptedMovesAndTheirScores) {
    struct Case {
        int line;
        Position position;
        int from;
        int card;
        int to;
        const char* from_after;
        const char* to_after;
        int score;
    };
    // clang-format off
    const Case cases[] = {
        {__LINE__, {{{T0, "Kc 6h"}, {T1, "7s"}}}, T0, 1, T1, "tableau: Kc", "tableau: 7s 6h", 0},
        {__LINE__, {{{T1, "Kh Qs"}}}, T1, 0, T0, "tableau:", "tableau: Kh Qs", 0},
        {__LINE__, {{{T1, "5s Ah"}}}, T1, 1, F, "tableau: 5s", "foundation: Ah", 10},
        {__LINE__, {{{F, "Ah 2h"}, {T1, "3s"}}}, F, 1, T1, "foundation: Ah", "tableau: 3s 2h", -10},
        {__LINE__, {{{T1, "9d"}}}, T1, 0, C1, "tableau:", "cell: 9d", 0},
        {__LINE__, {{{T1, "Jh"}}}, T1, 0, HC, "tableau:", "cell: Jh", 0},
        // The moved card's face is not examined and does not change.
        {__LINE__, {{{T0, "Kc 6s"}, {T1, "[5h]"}}}, T1, 0, T0, "tableau:", "tableau: Kc 6s [5h]", 0},
        // Two free cells: a run of three moves one card at a time.
        {__LINE__, {{{T0, "Kc 8c"}, {T1, "9d 7h 6s 5h"}}}, T1, 1, T0,
         "tableau: 9d", "tableau: Kc 8c 7h 6s 5h", 0},
        // One free cell is enough for two cards.
        {__LINE__, {{{T0, "Kc 8c"}, {T1, "7h 6s"}, {C1, "2c"}}}, T1, 0, T0,
         "tableau:", "tableau: Kc 8c 7h 6s", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_engine_state();
        TestDeal deal(judging_game());
        lay_out(deal, c.position);
        Pile* from = deal.pile(c.from);
        Card* card = card_at(from, c.card);
        // Read before the move, which links the card into its new pile. For the lowest card this
        // is the placeholder, so it is not null.
        Card* below = card->prev;
        uint8_t face = card->face_up;
        ASSERT_TRUE(move_cards(deal.pile(c.to), card, from, deal.table)) << take_message();
        EXPECT_EQ(test::pile_text(from), c.from_after);
        EXPECT_EQ(test::pile_text(deal.pile(c.to)), c.to_after);
        EXPECT_EQ(engine_state.score, c.score);
        EXPECT_EQ(below->next, nullptr);
        // One entry covers the whole move, even for a run that needs free cells: its lowest card,
        // the card that was below and the face before the move. next is null because no older
        // entry lies under it.
        const HistoryEntry* entry = engine_state.history.undo.get();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->card, card);
        EXPECT_EQ(entry->prev, below);
        EXPECT_EQ(entry->face_up, face);
        EXPECT_EQ(entry->next, nullptr);
        EXPECT_STREQ(take_message(), "");
    }
}

// A pile refuses its own cards without giving a reason. The waste's message therefore survives the
// second call, and once it has been taken the third call leaves none.
TEST_F(MoveTest, MoveOntoItsOwnPileKeepsTheMessage) {
    TestDeal deal(judging_game());
    place_cards(deal.pile(T1), "9s 8h");
    EXPECT_FALSE(move_cards(deal.pile(W), card_at(deal.pile(T1), 1), deal.pile(T1), deal.table));
    EXPECT_FALSE(move_cards(deal.pile(T1), card_at(deal.pile(T1), 1), deal.pile(T1), deal.table));
    EXPECT_STREQ(take_message(), "Invalid destination");
    EXPECT_FALSE(move_cards(deal.pile(T1), card_at(deal.pile(T1), 0), deal.pile(T1), deal.table));
    EXPECT_STREQ(take_message(), "");
    EXPECT_EQ(engine_state.history.undo, nullptr);
}

// The first card must fit the receiving pile's own rules. With group the rest is then checked as a
// run, by valid_group if set and otherwise by the own rules. With any the rest is not checked, and
// one ignores valid_group.
TEST_F(MoveTest, MoveGroupsOntoATableau) {
    struct Case {
        int line;
        MoveGroup group;
        bool any_valid_group; // valid_group: any suit, one rank down
        const char* run;      // moved from its second card onto 8c
        bool accepted;
    };
    const Case cases[] = {
        {__LINE__, MoveGroup::group, false, "Kd 7h 6s 5h", true}, // no free cell needed
        {__LINE__, MoveGroup::group, false, "Kd 7h 6h", false},
        {__LINE__, MoveGroup::group, true, "Kd 7h 6h 5h", true},
        {__LINE__, MoveGroup::group, true, "Kd 7h 5h", false},
        {__LINE__, MoveGroup::group, true, "Kd 7s", false}, // the first card: own rules
        {__LINE__, MoveGroup::any, false, "Kd 7h Kh 2c", true},
        {__LINE__, MoveGroup::any, false, "Kd 7s Kh", false},
        {__LINE__, MoveGroup::one, true, "Kd 7h 6h", false}, // one uses its own rules
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_engine_state();
        GameRule game;
        PileRule& t = add_pile(game, PileKind::tableau);
        t.next_suit = SuitRule::diff_color;
        t.move_group = c.group;
        if (c.any_valid_group) {
            t.valid_group = make_pile_rule(PileKind::tableau);
            // Only the suit is loosened. The rank keeps the default of one down, which is why 7h
            // 5h is refused.
            t.valid_group->next_suit = SuitRule::any;
        }
        add_pile(game, PileKind::tableau);
        add_pile(game, PileKind::cell);
        add_pile(game, PileKind::cell);
        TestDeal deal(std::move(game));
        place_cards(deal.pile(0), "8c");
        place_cards(deal.pile(1), c.run);
        // One free cell is enough for the two cards of the last row, so that row fails because 6h
        // does not fit 7h and not for want of cells.
        place_cards(deal.pile(2), "Ac"); // leaves one free cell
        EXPECT_EQ(move_cards(deal.pile(0), card_at(deal.pile(1), 1), deal.pile(1), deal.table),
                  c.accepted);
        EXPECT_EQ(test::pile_text(deal.pile(1)) == "tableau: Kd", c.accepted);
        if (!c.accepted) {
            EXPECT_STREQ(take_message(), "Invalid sequence");
        }
    }
}

// With all the foundation takes exactly 13 cards in one move, king first; 12 or 14 are refused
// even if they start with the king.
TEST_F(MoveTest, FoundationTakingWholeRuns) {
    const char* full = "Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As";
    struct Case {
        int line;
        const char* tableau;
        int card;
        bool accepted;
    };
    const Case cases[] = {
        {__LINE__, full, 0, true},
        {__LINE__, "5h Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As", 1, true},
        {__LINE__, "Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s", 0, false}, // 12 cards
        {__LINE__, full, 1, false},
        {__LINE__, "Ks Qs Js 10s 9s 8s 7s 6h 5s 4s 3s 2s As", 0, false},    // not one suit
        {__LINE__, "Ks Qs Js 10s 9s 8s 7s 6s 5s 4s 3s 2s As Ah", 0, false}, // 14 cards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        reset_engine_state();
        GameRule game;
        PileRule& f = add_pile(game, PileKind::foundation);
        f.first_rank = RankRule::k;
        f.move_group = MoveGroup::all;
        f.next_rank = RankRule::none; // nothing goes on a finished run
        // first_rank judges the card for the empty place and valid_group the order inside the run.
        // The suit is left at the foundation's default, which turns down 6h between 7s and 5s.
        f.valid_group = make_pile_rule(PileKind::foundation);
        f.valid_group->next_rank = RankRule::down;
        add_pile(game, PileKind::tableau);
        TestDeal deal(std::move(game));
        place_cards(deal.pile(1), c.tableau);
        Card* card = card_at(deal.pile(1), c.card);
        EXPECT_EQ(move_cards(deal.pile(0), card, deal.pile(1), deal.table), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(test::pile_text(deal.pile(0)), std::string("foundation: ") + full);
            // The points are for the move, not for each of the 13 cards.
            EXPECT_EQ(engine_state.score, 10);
        } else {
            // In the row that starts at Qs the first card is not the king the empty place asks
            // for, yet the message is about the sequence and not the destination.
            EXPECT_STREQ(take_message(), "Invalid sequence");
            EXPECT_TRUE(pile_empty(deal.pile(0)));
        }
    }
}

TEST_F(MoveTest, SameClassRulesDecideMovesFromTheSameClass) {
    // The tableau builds down in alternate colours; from a pile of its own class
    // anything goes on it, and a group moved from there need only go down.
    auto make_game = [](int16_t cell_class) {
        GameRule game;
        PileRule& t = add_pile(game, PileKind::tableau);
        t.next_suit = SuitRule::diff_color;
        // These rules replace the pile's own when the source has the same pile_class, and they
        // bring their own move_group, win_rank and valid_group.
        t.same_class = make_pile_rule(PileKind::tableau);
        t.same_class->next_rank = RankRule::any;
        t.same_class->move_group = MoveGroup::group;
        t.same_class->win_rank = RankRule::k;
        t.same_class->valid_group = make_pile_rule(PileKind::tableau);
        t.same_class->valid_group->next_suit = SuitRule::any;
        // The tableaus have class 0 here, so a cell of class 0 falls under same_class and one of
        // class 1 does not.
        add_pile(game, PileKind::cell).pile_class = cell_class;
        add_pile(game, PileKind::tableau);
        return game;
    };
    {
        TestDeal deal(make_game(0));
        place_cards(deal.pile(0), "2s");
        place_cards(deal.pile(1), "9s");
        place_cards(deal.pile(2), "Kd 8h 7h");
        // 9s on 2s breaks the tableau's own rules in both suit and rank, so it can pass only
        // through same_class.
        EXPECT_TRUE(move_cards(deal.pile(0), card_at(deal.pile(1), 0), deal.pile(1), deal.table));
        EXPECT_EQ(engine_state.score, 10); // the win_rank of the rules that applied
        // 8h may go on 9s, and 7h on 8h is one down in the same suit, which valid_group allows.
        // The move of two cards adds another 10.
        EXPECT_TRUE(move_cards(deal.pile(0), card_at(deal.pile(2), 1), deal.pile(2), deal.table));
        EXPECT_EQ(test::pile_text(deal.pile(0)), "tableau: 2s 9s 8h 7h");
        EXPECT_EQ(engine_state.score, 20);
    }
    reset_engine_state();
    {
        TestDeal deal(make_game(1));
        place_cards(deal.pile(0), "2s");
        place_cards(deal.pile(1), "9s");
        EXPECT_FALSE(move_cards(deal.pile(0), card_at(deal.pile(1), 0), deal.pile(1), deal.table));
        EXPECT_STREQ(take_message(), "Invalid sequence");
        place_cards(deal.pile(0), "10d");
        // 9s fits 10d by the tableau's own rules, black on red and one down. Those rules have no
        // win_rank, so the move earns nothing.
        EXPECT_TRUE(move_cards(deal.pile(0), card_at(deal.pile(1), 0), deal.pile(1), deal.table));
        EXPECT_EQ(engine_state.score, 0);
    }
}

// A move scores once for the pile that gains cards and once for the pile that loses them. A
// foundation gives 10 for gaining and -10 for losing; with win_rank empty the signs are the other
// way round.
TEST_F(MoveTest, WinRankScoresOnceWhateverTheCount) {
    GameRule game;
    add_pile(game, PileKind::foundation);
    add_pile(game, PileKind::foundation);
    PileRule& must_clear = add_pile(game, PileKind::tableau);
    must_clear.win_rank = RankRule::empty;
    must_clear.move_group = MoveGroup::any;
    must_clear.next_rank = RankRule::any;
    add_pile(game, PileKind::tableau).move_group = MoveGroup::any;
    TestDeal deal(std::move(game));
    Pile* f1 = deal.pile(0);
    Pile* f2 = deal.pile(1);
    Pile* clear = deal.pile(2);
    Pile* plain = deal.pile(3);
    place_cards(f1, "Ah");
    place_cards(plain, "Ks Qh Js");

    EXPECT_TRUE(move_cards(f2, card_at(f1, 0), f1, deal.table)); // +10 and -10 at once
    EXPECT_EQ(engine_state.score, 0);
    EXPECT_TRUE(move_cards(clear, card_at(plain, 0), plain, deal.table)); // three cards
    EXPECT_EQ(engine_state.score, -10);
    // Ks stays behind, so the points are for taking cards off and not for an empty pile: -10 + 10
    // = 0.
    EXPECT_TRUE(move_cards(plain, card_at(clear, 1), clear, deal.table));
    EXPECT_EQ(engine_state.score, 0);
    // Ah leaves a foundation and lands on a pile that should end up empty, so both sides cost
    // points: 0 - 10 - 10 = -20.
    EXPECT_TRUE(move_cards(clear, card_at(f2, 0), f2, deal.table)); // -10 twice
    EXPECT_EQ(engine_state.score, -20);
    EXPECT_EQ(deal.text(), "foundation:\nfoundation:\ntableau: Ks Ah\ntableau: Qh Js\n");
}

} // namespace
} // namespace qarn
