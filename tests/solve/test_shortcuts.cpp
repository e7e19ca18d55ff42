// The solver's shortcuts (a stock that cycles counted as one position, dealt one or
// three cards at a time, dead cards sent home at once and left there, deals whose
// cards lie so that one can never go home, a pile that no card leaves counted by its
// top card, moves made before the deals they commute with) held against a search of every position with none of them: on small
// Klondikes, a small Alaska, Golf, Baker's Dozen, FreeCell and two-deck Forty Thieves
// both must find the same deals winnable.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/actions.h"
#include "engine/history.h"
#include "solve/action.h"
#include "solve/candidates.h"
#include "solve/clearing.h"
#include "solve/dominance.h"
#include "solve/hosts.h"
#include "solve/locks.h"
#include "solve/position.h"
#include "solve/search.h"
#include "solve/solve_main.h"
#include "solve_fixture.h"

namespace qarn::test {
namespace {

// Every pile's cards with their faces, and the redeals a limited stock has made: the
// whole position.
std::string position_text(const Pile* table) {
    std::string text;
    for (const Pile* p = table; p; p = p->next) {
        if (p->rule->redeal >= 0) text += static_cast<char>('0' + p->redeals);
        for (const Card* c = p->cards->next; c; c = c->next) {
            text += static_cast<char>(c->suit);
            text += static_cast<char>(c->rank);
            text += static_cast<char>(c->face_up);
        }
        text += '|';
    }
    return text;
}

// Every action the engine might allow a player: each face-up card of a tableau, or
// the top card of another pile, onto each other pile; the stock's deal or redeal;
// turning up a top card. (Only a tableau is fanned: of a waste the player takes the
// top card alone.)
std::vector<Action> every_action(const std::vector<Pile*>& piles) {
    std::vector<Action> actions;
    auto n = static_cast<uint32_t>(piles.size());
    for (uint32_t s = 0; s < n; s++) {
        const Pile* pile = piles[s];
        if (pile_kind(pile) == PileKind::stock) {
            actions.push_back(stock_action(piles, s));
            continue;
        }
        uint32_t index = 0;
        for (const Card* c = pile->cards->next; c; c = c->next, index++) {
            if (!c->face_up) {
                if (!c->next) actions.push_back({ActionKind::turn_up, s, 0, 0});
                continue;
            }
            if (c->next && pile_kind(pile) != PileKind::tableau) continue;
            for (uint32_t d = 0; d < n; d++)
                if (d != s) actions.push_back({ActionKind::move, s, d, index});
        }
    }
    return actions;
}

// Depth first through every position reachable from the table, each met once.
bool winnable_without_shortcuts(Pile* table, size_t& positions) {
    std::vector<Pile*> piles = table_piles(table);
    std::unordered_set<std::string> seen{position_text(table)};
    struct Level {
        std::vector<Action> actions;
        size_t next = 0;
    };
    std::vector<Level> path{{every_action(piles)}};
    bool won = is_won(table);
    while (!won && !path.empty()) {
        Level& level = path.back();
        if (level.next == level.actions.size()) {
            path.pop_back();
            if (!path.empty()) undo();
            continue;
        }
        if (!apply_action(level.actions[level.next++], piles, table)) continue;
        if (is_won(table))
            won = true;
        else if (seen.insert(position_text(table)).second)
            path.push_back({every_action(piles)});
        else
            undo();
    }
    positions = seen.size();
    clear_history();
    return won;
}

// Lays a deal's cards out anew, pile by pile from the bottom, "_" before a card that
// lies face down; the cards not named go to the stock, face down.
void lay_out(Pile* table, const std::vector<std::vector<std::string>>& layout) {
    std::vector<Pile*> piles = table_piles(table);
    std::vector<Card*> cards;
    for (Pile* p : piles)
        while (Card* c = p->cards->next)
            cards.push_back(unlink_card(c));
    auto take = [&cards](const std::string& name) {
        auto rank = static_cast<uint8_t>(std::string("A23456789TJQK").find(name[0]) + 1);
        uint8_t suit = name[1] == 'h' ? HEART : SPADE;
        auto it = std::find_if(cards.begin(), cards.end(),
                               [&](const Card* c) { return c->rank == rank && c->suit == suit; });
        EXPECT_NE(it, cards.end()) << name;
        Card* card = *it;
        cards.erase(it);
        return card;
    };
    for (size_t i = 0; i < layout.size(); i++)
        for (const std::string& name : layout[i]) {
            bool down = name[0] == '_';
            Card* card = take(name.substr(down ? 1 : 0));
            card->face_up = !down;
            append_cards(piles[i]->cards, card);
        }
    Pile* stock = piles[6];
    ASSERT_EQ(pile_kind(stock), PileKind::stock);
    for (Card* card : cards) {
        card->face_up = 0;
        append_cards(stock->cards, card);
    }
}

// A table's piles, its safe moves home with the dead cards found, and the rules of
// the test of positions that can never be won, as the search makes them at the deal.
struct LockView {
    std::vector<Pile*> piles;
    SafeHome safe;
    LockRules locks;
};

LockView lock_view(Pile* table) {
    LockView v{table_piles(table), {}, {}};
    v.safe = make_safe_home(v.piles);
    find_dead_cards(v.safe, v.piles);
    v.locks = make_lock_rules(v.piles, v.safe);
    return v;
}

TEST_F(SolveTest, ACardAtHomeIsAPlaceForAnotherOnlyWhereItCanComeBack) {
    // The four of spades can go home only after the three below it, and lie only on
    // the five of hearts, which is home and could come back only onto the six of
    // spades. With the six below the four as well, nothing can move the four.
    struct Case {
        std::vector<std::string> first, second;
        bool locked;
    } cases[] = {
        {{"_3s", "_6s", "4s"}, {}, true},
        {{"_3s", "4s"}, {"6s"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locked);
        SolveDeal deal(game("twosuit"), 1);
        lay_out(deal.table,
                {c.first, c.second, {}, {}, {"Ah", "2h", "3h", "4h", "5h"}, {"As", "2s"}});
        auto [piles, safe, locks] = lock_view(deal.table);
        ASSERT_TRUE(locks.applies);
        EXPECT_EQ(is_locked(locks, safe, piles), c.locked);
    }
}

TEST_F(SolveTest, ACardOfTheStockIsAPlaceForAnotherOnlyOnceItCanLieOnThePiles) {
    // The four of spades leaves its pile only onto the five of hearts, which waits in
    // the stock with the four of hearts at home: it can go home at once, but a card
    // lies on it only once it lies on the six of spades, or the empty pile a king
    // takes. With the six below the four, nothing moves the four; with the six on a
    // pile of its own, the five goes onto it and the four onto the five. The queen of
    // spades leaves only onto the king of hearts, which takes it once in an empty pile.
    struct Case {
        int line;
        std::vector<std::string> first, second, third, fourth, hearts, spades;
        bool locked;
    } cases[] = {
        {__LINE__, {"_3s", "_6s", "4s"}, {"Ks"}, {"Qh"}, {"Js"}, {"Ah", "2h", "3h", "4h"},
         {"As", "2s"}, true},
        {__LINE__, {"_3s", "4s"}, {"6s"}, {"Ks"}, {"Qh"}, {"Ah", "2h", "3h", "4h"},
         {"As", "2s"}, false},
        {__LINE__, {"_Js", "Qs"}, {}, {"_9h", "_8s", "Th"}, {"Ks"},
         {"Ah", "2h", "3h", "4h", "5h", "6h", "7h"}, {"As", "2s", "3s", "4s", "5s", "6s", "7s"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SolveDeal deal(game("twosuit"), 1);
        lay_out(deal.table, {c.first, c.second, c.third, c.fourth, c.hearts, c.spades});
        auto [piles, safe, locks] = lock_view(deal.table);
        ASSERT_TRUE(locks.applies);
        ASSERT_TRUE(locks.pass_untaken);
        EXPECT_EQ(is_locked(locks, safe, piles), c.locked);
        // A search of every position agrees.
        size_t positions = 0;
        EXPECT_EQ(winnable_without_shortcuts(deal.table, positions), !c.locked);
        // Where a card of the stock that can go home counts as a place, nothing is locked.
        locks.pass_untaken = false;
        EXPECT_FALSE(is_locked(locks, safe, piles));
    }
    // At the deal, the test finds some of the fixture's deals locked that the looser
    // one does not, and never the other way round.
    int tight = 0, loose = 0;
    for (uint16_t seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(seed);
        SolveDeal deal(game("twosuit"), seed);
        auto [piles, safe, locks] = lock_view(deal.table);
        bool locked = is_locked(locks, safe, piles);
        locks.pass_untaken = false;
        bool locked_loosely = is_locked(locks, safe, piles);
        EXPECT_TRUE(locked || !locked_loosely);
        tight += locked;
        loose += locked_loosely;
    }
    EXPECT_GT(tight, loose);
}

TEST_F(SolveTest, ACardOfAWasteDealtOnceIsAPlaceForAnotherOnlyOnceItCanLieOnThePiles) {
    // The stock is dealt once, so its waste is a pile whose cards leave from the top;
    // but only the stock puts cards there. The four of spades leaves its pile only
    // onto the five of hearts, on top of the waste with the four of hearts at home:
    // a card lies on the five only once the five lies on the six of spades. With the
    // six below the four, nothing moves the four; with the six on a pile of its own,
    // the five goes onto it and the four onto the five.
    struct Case {
        int line;
        std::vector<std::string> first, second;
        bool locked;
    } cases[] = {
        {__LINE__, {"_3s", "_6s", "4s"}, {"Ks"}, true},
        {__LINE__, {"_3s", "4s"}, {"6s"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SolveDeal deal(game("twovegas"), 1);
        lay_out(deal.table, {c.first, c.second, {"Qh"}, {"Js"}, {"Ah", "2h", "3h", "4h"},
                             {"As", "2s"}, {}, {"8h", "5h"}});
        auto [piles, safe, locks] = lock_view(deal.table);
        ASSERT_TRUE(locks.applies);
        ASSERT_EQ(locks.stacked, 7);
        // The stock's cards taken as within reach at any time: the other deal is lost
        // too, for the order its stock deals in, which the test of a stock dealt card
        // by card onto its waste sees (below).
        locks.staged = -1;
        EXPECT_EQ(is_locked(locks, safe, piles), c.locked);
        // A search of every position finds the lock true.
        size_t positions = 0;
        if (c.locked) {
            EXPECT_FALSE(winnable_without_shortcuts(deal.table, positions));
        }
    }
}

// Searches the deal with the focused searches alone, which call a deal lost only
// where its cards lie so that one can never go home: what they leave out might win
// the others. True when they win it.
bool focused_search_wins(Pile* table) {
    auto [piles, safe, locks] = lock_view(table);
    bool locked = is_locked(locks, safe, piles);
    SearchLimits limits;
    limits.focused_only = true;
    SearchResult r = search_deal(table, limits);
    EXPECT_EQ(r.outcome == SearchOutcome::not_winnable, locked);
    return r.outcome == SearchOutcome::won;
}

// Solves seeds 1 to `seeds` of the game both ways and expects the same answers. `fewer`:
// the shortcuts apply at every position, so a deal lost is found so in fewer
// positions than there are.
void expect_same_winnable_deals(const GameRule& rules, bool fewer, uint16_t seeds = 60) {
    const std::string name = rules.name.value_or("");
    int won = 0, lost = 0;
    for (uint16_t seed = 1; seed <= seeds; seed++) {
        SCOPED_TRACE(name + " seed " + std::to_string(seed));
        SolveDeal fresh(rules, seed);
        size_t positions = 0;
        bool winnable = winnable_without_shortcuts(fresh.table, positions);
        clear_history();
        // As it searches first, and with cards from the waste waiting for their use.
        for (bool waiting : {false, true}) {
            SolveDeal deal(rules, seed);
            SearchLimits limits;
            limits.waiting_only = waiting;
            SearchResult r = search_deal(deal.table, limits);
            ASSERT_TRUE(r.outcome == SearchOutcome::won ||
                        r.outcome == SearchOutcome::not_winnable);
            EXPECT_EQ(r.outcome == SearchOutcome::won, winnable) << waiting;
            // Whole, the search that decides meets no more positions than there are,
            // and fewer where its shortcuts apply at every position.
            if (!winnable) {
                EXPECT_LE(r.last_positions, positions);
                if (fewer) {
                    EXPECT_LT(r.last_positions, positions);
                }
            }
            clear_history();
        }
        // Focused, the search wins only what can be won.
        if (name == "twosuit") {
            SolveDeal deal(rules, seed);
            if (focused_search_wins(deal.table)) {
                EXPECT_TRUE(winnable);
            }
            clear_history();
        }
        (winnable ? won : lost)++;
    }
    // Both answers occur among the deals.
    EXPECT_GT(won, 0) << name;
    EXPECT_GT(lost, 0) << name;
}

TEST_F(SolveTest, ShortcutsFindTheDealsThatEveryPositionShowsWinnable) {
    {
        // The games take every shortcut: the two-suit Klondike its stock's cycle, its
        // dead cards and its locks; the small Golf its foundation, which no card
        // leaves and which counts by its top card alone.
        SolveDeal deal(game("twosuit"), 1);
        EXPECT_GE(make_position_key(deal.table).cycle_stock, 0);
        SafeHome safe = make_safe_home(table_piles(deal.table));
        EXPECT_TRUE(safe.applies);
        EXPECT_TRUE(make_lock_rules(table_piles(deal.table), safe).applies);
        std::vector<Pile*> twosuit = table_piles(deal.table);
        PositionKey key = make_position_key(deal.table);
        std::vector<char> waiting = delayed_placements(twosuit, make_move_table(twosuit, key.group),
                                                       static_cast<uint32_t>(key.cycle_waste));
        ASSERT_EQ(waiting.size(), twosuit.size());
        // Cards from the waste wait on the tableau and on the foundations; a king,
        // which nothing follows on a foundation, does not.
        MoveTable twosuit_moves = make_move_table(twosuit, key.group);
        for (uint32_t i = 0; i < twosuit.size(); i++) {
            PileKind kind = pile_kind(twosuit[i]);
            EXPECT_EQ(waiting[i], kind == PileKind::tableau || kind == PileKind::foundation) << i;
            if (kind == PileKind::foundation) {
                // Ace to queen of each suit, as the rules read every card of a deck.
                uint64_t ace_to_queen = 0xfff;
                EXPECT_EQ(cards_followed(twosuit_moves, i),
                          ace_to_queen *
                              (1 + (uint64_t{1} << 13) + (uint64_t{1} << 26) + (uint64_t{1} << 39)))
                    << i;
            }
        }
        SolveDeal putt(game("putt"), 1);
        std::vector<Pile*> piles = table_piles(putt.table);
        MoveTable moves = make_move_table(piles, make_position_key(putt.table).group);
        for (uint32_t i = 0; i < piles.size(); i++)
            EXPECT_EQ(never_left(moves, i), pile_kind(piles[i]) == PileKind::foundation) << i;
    }
    expect_same_winnable_deals(game("twosuit"), true);
    expect_same_winnable_deals(game("putt"), true);
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWithAStockDealtThreeAtATime) {
    // The stock cycles three cards at a time: the points of its round count as one
    // position, a waste left off the round by its own size, and no card from the
    // waste waits for its use.
    SolveDeal deal(game("twothree"), 1);
    PositionKey key = make_position_key(deal.table);
    ASSERT_GE(key.cycle_stock, 0);
    EXPECT_EQ(key.cycle_turn, 3);
    expect_same_winnable_deals(game("twothree"), true);
}

// The cards named in `text`, apart by spaces.
std::vector<std::string> named(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// A foundation of the suit from the ace up to the card of rank `top`.
std::vector<std::string> home_to(char suit, int top) {
    std::vector<std::string> out;
    for (int r = 0; r < top; r++)
        out.push_back({"A23456789TJQK"[r], suit});
    return out;
}

TEST_F(SolveTest, ACardOfAStockDealtThreeAtATimeComesToTheTopOfTheWasteOnlyByItsPlaceInTheGroups) {
    // Only the waste's top card leaves it, so a card of the stock comes there as the
    // last of three dealt, or once the cards dealt on it have left; redealt, the cards
    // come round in the same order, each one place sooner for every card before it
    // that has left. Each layout is judged by a search of every position. The lost ones
    // are lost for the order of the stock, which the looser test does not see (it
    // takes every card of the stock and waste as within reach). The won ones each
    // need one way for a card to come up: a card before it taken off (the first), the
    // cards after it in its group (the second), the card above it in the waste (the
    // third), the cards dealt on it in this round (the fourth and the last).
    struct Case {
        int line;
        const char* name;
        std::vector<std::string> first, second, third, fourth;
        int hearts, spades;
        std::string stock, waste; // from the bottom; the stock deals from its top
        bool locked;
    } cases[] = {
        {__LINE__, "twothree", {"Js", "Ts"}, {"_Ks", "Kh"}, {"9h", "Qs", "8s"}, {"Jh"}, 8, 6,
         "_Qh _9s _Th _7s", "", true},
        {__LINE__, "twothree", {"Th"}, {"Qh"}, {"Ks"}, {"Qs", "Js"}, 5, 9, "_Kh _7h _Ts _6h",
         "8h Jh 9h", true},
        {__LINE__, "threeonce", {"Qh", "_9h", "Kh"}, {"Ts"}, {}, {"Js", "Jh"}, 5, 9,
         "_6h _Ks _7h _Th _Qs _8h", "", true},
        {__LINE__, "twothree", {"8h"}, {"Js", "Ts"}, {"Ks", "Th"}, {"5h", "Kh"}, 4, 9,
         "_7h _6h _Qs _Qh _Jh _9h", "", false},
        {__LINE__, "twothree", {"9s"}, {}, {"_Qh", "Js"}, {"Ts"}, 7, 8, "_Kh _8h _Ks",
         "Qs 9h Th Jh", false},
        {__LINE__, "twothree", {}, {"8s", "Qs"}, {"Ts"}, {"9h"}, 8, 6, "_Th _Kh _Js",
         "9s Ks Qh Jh 7s", false},
        {__LINE__, "twothree", {"Th", "9h", "Ks"}, {}, {}, {}, 6, 6, "_8s _Js _9s _Qh _Kh _8h",
         "Ts 7h Qs 7s Jh", false},
        {__LINE__, "threeonce", {"_Qh", "Js"}, {"_9h", "Ks", "9s"}, {"Jh", "Qs", "Kh", "8h"},
         {"Th"}, 5, 8, "_Ts _7h _6h", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SolveDeal deal(game(c.name), 1);
        lay_out(deal.table, {c.first, c.second, c.third, c.fourth, home_to('h', c.hearts),
                             home_to('s', c.spades), named(c.stock), named(c.waste)});
        auto [piles, safe, locks] = lock_view(deal.table);
        ASSERT_TRUE(locks.applies);
        // Never redealt, the stock's groups come onto the waste one after another.
        ASSERT_EQ(std::string(c.name) == "threeonce" ? locks.staged : locks.deal_stock, 6);
        EXPECT_EQ(is_locked(locks, safe, piles), c.locked);
        size_t positions = 0;
        EXPECT_EQ(winnable_without_shortcuts(deal.table, positions), !c.locked);
        locks.deal_stock = locks.staged = -1;
        EXPECT_FALSE(is_locked(locks, safe, piles));
    }
    // The search of every position agrees on the deals of a stock dealt three at a
    // time and never redealt (those of one redealt are in the shortcut tests above).
    expect_same_winnable_deals(game("threeonce"), true);
}

TEST_F(SolveTest, ACardOfAStockDealtOnceComesWithinReachOnlyOnDealtAndCoversTheWasteTillItLeaves) {
    // Dealt once, card by card, the stock's cards come onto the waste in their order:
    // none is within reach before it is dealt, and each covers the cards of the waste
    // still there until it leaves. The lost layouts are lost for that order, which
    // the looser test does not see (it takes every card of the stock as within reach
    // at any time, covering nothing). The won ones need the cards that left the waste
    // kept apart from those still there, neither covered by the cards dealt later nor
    // standing between the cards below and above them (all three), and
    // every deal tried whose top card could move, not only one that could go home (the
    // first and the second).
    struct Case {
        int line;
        std::vector<std::string> first, second, third, fourth;
        int hearts, spades;
        std::string stock, waste; // from the bottom; the stock deals from its top
        bool locked;
    } cases[] = {
        {__LINE__, {"_Ts", "Jh"}, {"9s"}, {"7s"}, {}, 9, 3, "_8s _6s _Ks _Js _4s _Kh",
         "5s Th Qs Qh", true},
        {__LINE__, {}, {}, {}, {"9s"}, 7, 7, "_8s _8h _9h _Th _Qs _Jh", "Kh Qh Js Ts Ks", true},
        {__LINE__, {}, {"8s", "_6h", "Js"}, {"7h"}, {"8h"}, 5, 7,
         "_Ks _Kh _Qs _9s _Th _Qh _9h", "Ts Jh", false},
        {__LINE__, {"Kh"}, {"9h", "_9s", "_Qh", "Ts"}, {"8s"}, {"Jh"}, 8, 7, "_Th _Ks _Qs _Js",
         "", false},
        {__LINE__, {}, {"Jh"}, {}, {"9s"}, 9, 8, "_Th _Qh _Kh _Qs _Js", "Ts Ks", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SolveDeal deal(game("twovegas"), 1);
        lay_out(deal.table, {c.first, c.second, c.third, c.fourth, home_to('h', c.hearts),
                             home_to('s', c.spades), named(c.stock), named(c.waste)});
        auto [piles, safe, locks] = lock_view(deal.table);
        ASSERT_TRUE(locks.applies);
        ASSERT_EQ(locks.staged, 6);
        EXPECT_EQ(is_locked(locks, safe, piles), c.locked);
        size_t positions = 0;
        EXPECT_EQ(winnable_without_shortcuts(deal.table, positions), !c.locked);
        locks.staged = -1;
        EXPECT_FALSE(is_locked(locks, safe, piles));
    }
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWithALimitedRedeal) {
    // Deals and redeals commute with every move but those off the waste: after one,
    // only they and moves off the waste are tried, so a deal lost is found so in fewer
    // positions than there are.
    expect_same_winnable_deals(game("twopass"), true);
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWithASinglePass) {
    // Never redealt, the waste is a pile whose cards leave from the top alone; a
    // waste that may be redealt is not.
    for (const char* name : {"twovegas", "twopass"}) {
        SolveDeal deal(game(name), 1);
        std::vector<Pile*> piles = table_piles(deal.table);
        LockRules locks = make_lock_rules(piles, make_safe_home(piles));
        ASSERT_TRUE(locks.applies);
        EXPECT_EQ(locks.stacked >= 0, std::string(name) == "twovegas") << name;
    }
    // A deal onto such a waste covers its top card, so a deal too can leave some card
    // no way home: among seeds 1 to 60, dealing alone locks some deal that was open.
    int locked_by_dealing = 0;
    for (uint16_t seed = 1; seed <= 60; seed++) {
        SolveDeal deal(game("twovegas"), seed);
        std::vector<Pile*> piles = table_piles(deal.table);
        SafeHome safe = make_safe_home(piles);
        LockRules locks = make_lock_rules(piles, safe);
        Pile* stock = piles[6];
        ASSERT_EQ(pile_kind(stock), PileKind::stock);
        find_dead_cards(safe, piles);
        bool locked = is_locked(locks, safe, piles);
        while (!locked && turn_stock(last_card(stock->cards), stock, deal.table)) {
            find_dead_cards(safe, piles);
            locked = is_locked(locks, safe, piles);
            locked_by_dealing += locked;
        }
        clear_history();
    }
    EXPECT_GT(locked_by_dealing, 0);
    expect_same_winnable_deals(game("twovegas"), true);
}

// Of seeds 1 to 60, the deals whose cards lie so that one can never go home; the test
// applies to each, and `groups` says whether several cards move at once.
int deals_locked_at_the_deal(const GameRule& rules, bool groups) {
    int locked = 0;
    for (uint16_t seed = 1; seed <= 60; seed++) {
        SolveDeal deal(rules, seed);
        auto [piles, safe, locks] = lock_view(deal.table);
        EXPECT_TRUE(locks.applies);
        EXPECT_EQ(locks.groups, groups);
        locked += is_locked(locks, safe, piles);
    }
    return locked;
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWhereCardsLeaveOneAtATime) {
    // No pile takes several cards at once and there is no free cell: a face-up card
    // below the top never leaves before the cards on it, so a king above a lower card
    // of its suit, which nothing takes but its foundation, locks the deal at once.
    const GameRule& rules = game("twobakers");
    EXPECT_GT(deals_locked_at_the_deal(rules, false), 0);
    expect_same_winnable_deals(rules, false);
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWhereBuiltCardsNeedHosts) {
    // An empty pile stays empty: each card built on the tableau needs a card of the
    // next rank up, a king none. Some deals that the lock test lets pass have more
    // such cards than hosts for them at every turn; every deal that the relaxed game
    // of hosts calls lost is lost by a search of every position, and most are
    // winnable.
    const GameRule& rules = game("hostbakers");
    int found = 0;
    for (uint16_t seed = 101; seed <= 120; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SolveDeal deal(rules, seed);
        auto [piles, safe, locks] = lock_view(deal.table);
        HostRules hosts = make_host_rules(piles, safe);
        ASSERT_TRUE(hosts.applies);
        if (is_locked(locks, safe, piles) || !hosts_locked(hosts, piles, 50000)) continue;
        found++;
        size_t positions = 0;
        EXPECT_FALSE(winnable_without_shortcuts(deal.table, positions));
        // The search tells it at the deal.
        SolveDeal again(rules, seed);
        SearchResult r = search_deal(again.table, SearchLimits{});
        EXPECT_EQ(r.outcome, SearchOutcome::not_winnable);
        EXPECT_EQ(r.positions, 1u);
    }
    EXPECT_GT(found, 0);
    // Where an empty pile takes a king, the relaxed game does not hold.
    SolveDeal kings(game("twobakers"), 1);
    std::vector<Pile*> piles = table_piles(kings.table);
    EXPECT_FALSE(make_host_rules(piles, make_safe_home(piles)).applies);
}

TEST_F(SolveTest, TheRelaxedGameOfHostsMovesABaseCardOnlyOnceNothingLiesOnIt) {
    // Cards move one at a time: a card of a base with a run card on it leaves only
    // once that card has gone to another card of its host rank, so where as many run
    // cards lie on that rank as there are cards of it to lie on, every one of them is
    // covered and none leaves its base. Counted so, the relaxed game calls each of
    // these deals lost at the deal, which the lock test lets pass and a search of
    // every position finds lost.
    const GameRule& rules = game("hostbakers");
    for (uint16_t seed : {5, 38, 69}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SolveDeal deal(rules, seed);
        auto [piles, safe, locks] = lock_view(deal.table);
        HostRules hosts = make_host_rules(piles, safe);
        ASSERT_TRUE(hosts.applies);
        EXPECT_FALSE(is_locked(locks, safe, piles));
        EXPECT_TRUE(hosts_locked(hosts, piles, 50000));
        size_t positions = 0;
        EXPECT_FALSE(winnable_without_shortcuts(deal.table, positions));
    }
}

TEST_F(SolveTest, TheRelaxedGameOfHostsIsWonWhereAWinTakesItsSearchLong) {
    // The relaxed game of these deals is won only after more than a thousand of its
    // positions, each told apart from every other: a search that took two of them for
    // one would leave positions out, and could call the game lost. The real deals
    // can be won: the solver's win replays.
    const GameRule& rules = game("hostbakers");
    for (uint16_t seed : {122, 189}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SolveDeal deal(rules, seed);
        auto [piles, safe, locks] = lock_view(deal.table);
        HostRules hosts = make_host_rules(piles, safe);
        ASSERT_TRUE(hosts.applies);
        HostMemo memo;
        memo.most = 100000;
        EXPECT_FALSE(hosts_locked(hosts, piles, 1000, &memo));
        for (const auto& [key, verdict] : memo.known)
            EXPECT_EQ(verdict, HostVerdict::open);
        memo.known.clear();
        EXPECT_FALSE(hosts_locked(hosts, piles, 50000, &memo));
        EXPECT_TRUE(std::any_of(memo.known.begin(), memo.known.end(),
                                [](const auto& kv) { return kv.second == HostVerdict::won; }));
        SearchResult r = search_deal(deal.table, SearchLimits{});
        clear_history();
        ASSERT_EQ(r.outcome, SearchOutcome::won);
        std::vector<std::string> words;
        EXPECT_TRUE(replay_solution(rules, seed, r.solution, false, words));
    }
}

TEST_F(SolveTest, TheRelaxedGameOfHostsClaimsNothingWhereItStopsEarly) {
    // The relaxed game of this deal is lost, but only a search of several hundred of
    // its positions tells so: one that may examine fewer, or must stop on the way,
    // claims nothing, and keeps no position as lost.
    const GameRule& rules = game("hostbakers");
    SolveDeal deal(rules, 87);
    auto [piles, safe, locks] = lock_view(deal.table);
    HostRules hosts = make_host_rules(piles, safe);
    ASSERT_TRUE(hosts.applies);
    ASSERT_FALSE(is_locked(locks, safe, piles));
    EXPECT_FALSE(hosts_locked(hosts, piles, 500));
    HostMemo memo;
    memo.most = 100000;
    SearchStop stop;
    stop.stopped = true;
    EXPECT_FALSE(hosts_locked(hosts, piles, 50000, &memo, &stop));
    for (const auto& [key, verdict] : memo.known)
        EXPECT_NE(verdict, HostVerdict::lost);
    EXPECT_TRUE(hosts_locked(hosts, piles, 50000));
}

// Every position reachable from the table, each met once, with `visit` called on each
// as the table lies in it; per position (in the order met) whether some line from it
// wins.
template <typename Visit> std::vector<char> winnable_positions(Pile* table, Visit visit) {
    std::vector<Pile*> piles = table_piles(table);
    std::unordered_map<std::string, uint32_t> ids{{position_text(table), 0}};
    std::vector<std::vector<uint32_t>> parents(1);
    std::vector<char> winnable(1, is_won(table));
    visit(0u);
    struct Level {
        std::vector<Action> actions;
        size_t next = 0;
        uint32_t id;
    };
    std::vector<Level> path{{every_action(piles), 0, 0}};
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.actions.size()) {
            path.pop_back();
            if (!path.empty()) undo();
            continue;
        }
        if (!apply_action(level.actions[level.next++], piles, table)) continue;
        auto [it, added] = ids.try_emplace(position_text(table), static_cast<uint32_t>(ids.size()));
        if (added) {
            parents.emplace_back();
            winnable.push_back(is_won(table));
            visit(it->second);
        }
        parents[it->second].push_back(level.id);
        if (added && !is_won(table))
            path.push_back({every_action(piles), 0, it->second});
        else
            undo();
    }
    clear_history();
    // Back from the won positions to every position that leads to one.
    std::vector<uint32_t> back;
    for (uint32_t i = 0; i < winnable.size(); i++)
        if (winnable[i]) back.push_back(i);
    while (!back.empty()) {
        uint32_t i = back.back();
        back.pop_back();
        for (uint32_t p : parents[i])
            if (!winnable[p]) {
                winnable[p] = 1;
                back.push_back(p);
            }
    }
    return winnable;
}

TEST_F(SolveTest, TheRelaxedGameOfHostsCallsLostOnTheWayOnlyPositionsThatAreLost) {
    // Searched from each position of a deal that can be won, in turn, with what the
    // searches before found of the relaxed positions kept: it calls some positions
    // lost, where a move took a place that a card needed, and each of them is lost, as
    // the graph of every position shows. A search of few relaxed positions often
    // stops before it can tell, and must keep no verdict then.
    const GameRule& rules = game("hostbakers");
    for (size_t most : {30, 2000}) {
        SCOPED_TRACE("at most " + std::to_string(most));
        SolveDeal deal(rules, 149);
        auto [piles, safe, locks] = lock_view(deal.table);
        HostRules hosts = make_host_rules(piles, safe);
        ASSERT_TRUE(hosts.applies);
        HostMemo memo;
        memo.most = 100000;
        ASSERT_FALSE(is_locked(locks, safe, piles));
        ASSERT_FALSE(hosts_locked(hosts, piles, most, &memo));
        std::vector<uint32_t> called_lost;
        std::vector<char> winnable = winnable_positions(deal.table, [&](uint32_t id) {
            if (hosts_locked(hosts, piles, most, &memo)) called_lost.push_back(id);
        });
        ASSERT_TRUE(winnable[0]);
        EXPECT_GT(called_lost.size(), 100u);
        for (uint32_t id : called_lost)
            EXPECT_FALSE(winnable[id]) << id;
    }
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWithTwoDecks) {
    // Every card has a twin: a card is dead only once both twins of the cards that
    // could lie on it are, and either of two foundations may take it.
    SolveDeal deal(game("twodecks"), 1);
    SafeHome safe = make_safe_home(table_piles(deal.table));
    EXPECT_TRUE(safe.applies);
    EXPECT_TRUE(safe.duplicates);
    EXPECT_FALSE(make_lock_rules(table_piles(deal.table), safe).applies);
    expect_same_winnable_deals(game("twodecks"), false);
}

TEST_F(SolveTest, FocusedSearchesWinOnlyDealsThatCanBeWonWhereRunsMoveAndEveryCardHasATwin) {
    // Runs move together as built and every card has a twin, so a run may lie on
    // either of two cards alike; the stock is dealt once. Where cards lie face down the
    // searches that leave out idle run moves and shifts come first; where every card
    // lies face up one such search comes among the longer plain orders. Either way each
    // deal they win can be won and replays, and they call none lost, since no lock
    // test holds with twins. With the other orders the search decides every deal as
    // the search of every position does.
    struct Case {
        int line;
        const char* game;
        uint16_t first, last; // seeds whose search of every position is short
    };
    const Case cases[] = {
        {__LINE__, "tworuns", 21, 40},
        {__LINE__, "openruns", 31, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.game) + ", line " + std::to_string(c.line));
        const GameRule& rules = game(c.game);
        int won = 0, lost = 0, focused_won = 0;
        for (uint16_t seed = c.first; seed <= c.last; seed++) {
            SCOPED_TRACE(seed);
            SolveDeal fresh(rules, seed);
            size_t positions = 0;
            bool winnable = winnable_without_shortcuts(fresh.table, positions);
            SolveDeal whole(rules, seed);
            SearchResult r = search_deal(whole.table, SearchLimits{});
            ASSERT_TRUE(r.outcome == SearchOutcome::won ||
                        r.outcome == SearchOutcome::not_winnable);
            EXPECT_EQ(r.outcome == SearchOutcome::won, winnable);
            clear_history();
            SolveDeal focused(rules, seed);
            SearchLimits limits;
            limits.focused_only = true;
            r = search_deal(focused.table, limits);
            clear_history();
            EXPECT_NE(r.outcome, SearchOutcome::not_winnable);
            if (r.outcome == SearchOutcome::won) {
                EXPECT_TRUE(winnable);
                std::vector<std::string> words;
                EXPECT_TRUE(replay_solution(rules, seed, r.solution, false, words));
                focused_won++;
            }
            (winnable ? won : lost)++;
        }
        EXPECT_GT(focused_won, 0);
        EXPECT_GT(lost, 0);
    }
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWhereRunsMoveThroughAFreeCell) {
    // With a free cell a run of two moves at once, so the face-up card below a top
    // card may leave with it.
    SolveDeal deal(game("twocells"), 1);
    std::vector<Pile*> piles = table_piles(deal.table);
    SafeHome safe = make_safe_home(piles);
    LockRules locks = make_lock_rules(piles, safe);
    ASSERT_TRUE(locks.applies);
    EXPECT_TRUE(locks.groups);
    expect_same_winnable_deals(game("twocells"), false);
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWhereAnyFaceUpCardsMoveTogether) {
    // A card that leaves carries off every card on it, built on it or not; some deals
    // are locked even so.
    EXPECT_GT(deals_locked_at_the_deal(game("twoalaska"), true), 0);
    expect_same_winnable_deals(game("twoalaska"), false);
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWhereACardUncoversOnlyTheOneBelowIt) {
    // Any face-up card moves with every card on it, and no foundation takes two cards
    // at once: a card carried off with the one below it leaves that one covered, and
    // a card below the top neither goes home nor takes another. Told so, the test
    // finds more deals locked at the deal than it does treating every card that
    // could leave as on top.
    const GameRule& rules = game("twoyukon");
    int tight = 0, loose = 0;
    for (uint16_t seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(seed);
        SolveDeal deal(rules, seed);
        auto [piles, safe, locks] = lock_view(deal.table);
        ASSERT_TRUE(locks.applies);
        ASSERT_TRUE(locks.from_top_only);
        bool locked = is_locked(locks, safe, piles);
        locks.from_top_only = false;
        bool locked_loosely = is_locked(locks, safe, piles);
        // The looser test never finds a lock that the other misses.
        EXPECT_TRUE(locked || !locked_loosely);
        tight += locked;
        loose += locked_loosely;
    }
    EXPECT_GT(tight, loose);
    expect_same_winnable_deals(rules, false);
    // Where runs move together only as built, through free cells, the looser test
    // holds.
    SolveDeal cells(game("twocells"), 1);
    std::vector<Pile*> piles = table_piles(cells.table);
    LockRules locks = make_lock_rules(piles, make_safe_home(piles));
    ASSERT_TRUE(locks.applies);
    EXPECT_FALSE(locks.from_top_only);
}

// An end game of the deal: every suit at home up to `home`, the other cards spread
// in their dealt order over the tableau piles, the bottom `down` of each face down.
void lay_out_end_game(Pile* table, int home, int down) {
    std::vector<Pile*> piles = table_piles(table);
    std::vector<Card*> cards;
    for (Pile* p : piles)
        while (Card* c = p->cards->next)
            cards.push_back(unlink_card(c));
    std::vector<Pile*> tableau, foundations;
    for (Pile* p : piles)
        (pile_kind(p) == PileKind::tableau ? tableau : foundations).push_back(p);
    std::vector<uint8_t> suits;
    for (int rank = 1; rank <= 13; rank++)
        for (Card* c : cards)
            if (c->rank == rank && rank <= home) {
                auto at = std::find(suits.begin(), suits.end(), c->suit);
                if (at == suits.end()) at = suits.insert(suits.end(), c->suit);
                c->face_up = 1;
                append_cards(foundations[at - suits.begin()]->cards, c);
            }
    size_t dealt = 0;
    for (Card* c : cards) {
        if (c->rank <= home) continue;
        Pile* pile = tableau[dealt % tableau.size()];
        c->face_up = count_cards(pile->cards) > down;
        append_cards(pile->cards, c);
        dealt++;
    }
}

TEST_F(SolveTest, FocusedSearchesWinOnlyEndGamesThatCanBeWonWhereACardHasTwoHostsAlike) {
    // A card may lie on either of two cards alike for the rules: a search without the
    // moves of a card off one of them onto the other comes first. It wins only end
    // games that the search of them all wins, and calls none lost but those locked
    // at the deal, since what it leaves out wins some of the others.
    const GameRule& rules = game("twinyukon");
    int won = 0, lost = 0, focused_won = 0;
    for (uint16_t seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        SolveDeal deal(rules, seed);
        lay_out_end_game(deal.table, 6, 3);
        SearchResult r = search_deal(deal.table, SearchLimits{});
        ASSERT_TRUE(r.outcome == SearchOutcome::won || r.outcome == SearchOutcome::not_winnable);
        bool winnable = r.outcome == SearchOutcome::won;
        clear_history();
        SolveDeal focused(rules, seed);
        lay_out_end_game(focused.table, 6, 3);
        if (focused_search_wins(focused.table)) {
            EXPECT_TRUE(winnable);
            focused_won++;
        }
        clear_history();
        (winnable ? won : lost)++;
    }
    EXPECT_GT(lost, 0);
    EXPECT_GT(focused_won, 0);
    EXPECT_GT(won, focused_won);
}

TEST_F(SolveTest, ALockedCardBelowTheTopOfABuiltRunNeitherGoesHomeNorUncoversTheOneBelow) {
    // The five of hearts could go home, with the four of spades on it; the four lies
    // on nothing else and needs the three of spades at home first, which lies below
    // the five. Moved, the run leaves the five covered, so only a place for the five
    // uncovers the three: the six of spades, face down below the three it cannot
    // serve, face up on a pile of its own it can. (Empty piles take kings alone.)
    struct Case {
        int line;
        std::vector<std::vector<std::string>> layout;
        bool locked;
    } cases[] = {
        {__LINE__, {{"_6s", "_3s", "5h", "4s"}, {}, {}, {}}, true},
        {__LINE__, {{"_3s", "5h", "4s"}, {"6s"}, {}, {}}, false},
    };
    const std::vector<std::vector<std::string>> homes = {{"Ah", "2h", "3h", "4h"}, {"As", "2s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (const char* name : {"twosuit", "twovegas", "twothree"}) {
            SCOPED_TRACE(name);
            SolveDeal deal(game(name), 1);
            std::vector<std::vector<std::string>> layout = c.layout;
            layout.insert(layout.end(), homes.begin(), homes.end());
            lay_out(deal.table, layout);
            auto [piles, safe, locks] = lock_view(deal.table);
            ASSERT_TRUE(locks.applies);
            ASSERT_TRUE(locks.from_top_only);
            // Every card of the stock within reach at any time: with the order the
            // stock deals in, never redealt or dealt three at a time, the second
            // layout is lost.
            locks.deal_stock = locks.staged = -1;
            EXPECT_EQ(is_locked(locks, safe, piles), c.locked);
            // Treating every card that could leave as on top, the test misses the lock.
            locks.from_top_only = false;
            EXPECT_FALSE(is_locked(locks, safe, piles));
        }
    }
    // The search of every position agrees on the deals of these games where runs move
    // only as built, the stock redealt, never redealt, or dealt three at a time (the
    // shortcut tests above), and on one whose piles are dealt face up.
    expect_same_winnable_deals(game("twoopen"), false, 20);
}

TEST_F(SolveTest, ShortcutsFindTheDealsWinnableWhereTheStockDealsToTheTableau) {
    // The stock deals a card onto each tableau pile in turn, so the piles' order counts
    // while it holds cards; once it is empty they are interchangeable.
    SolveDeal deal(game("dealtruns"), 1);
    PositionKey key = make_position_key(deal.table);
    EXPECT_GE(key.late_stock, 0);
    expect_same_winnable_deals(game("dealtruns"), false);
    // The searches that leave out the idle moves of runs between hosts win only deals
    // that can be won, and call none lost: what they leave out might win it. Only a
    // deal none of whose piles can ever be emptied is lost before they begin.
    int won = 0, lost_at_the_deal = 0;
    for (uint16_t seed = 1; seed <= 60; seed++) {
        SCOPED_TRACE(seed);
        SolveDeal fresh(game("dealtruns"), seed);
        size_t positions = 0;
        bool winnable = winnable_without_shortcuts(fresh.table, positions);
        SolveDeal focused(game("dealtruns"), seed);
        SearchLimits limits;
        limits.focused_only = true;
        SearchResult r = search_deal(focused.table, limits);
        if (r.outcome == SearchOutcome::not_winnable) {
            EXPECT_FALSE(winnable);
            EXPECT_EQ(r.positions, 1u);
            lost_at_the_deal++;
        }
        if (r.outcome == SearchOutcome::won) {
            EXPECT_TRUE(winnable);
            won++;
        }
        clear_history();
    }
    EXPECT_GT(won, 0);
    EXPECT_GT(lost_at_the_deal, 0);
}

// Lays the table's cards out at random: some in the stock, face down, the others over
// the tableau piles, none left empty, the lowest cards of each pile face down or not.
void lay_out_at_random(Pile* table, std::mt19937& random) {
    std::vector<Pile*> piles = table_piles(table);
    std::vector<Card*> cards;
    std::vector<Pile*> tableau;
    Pile* stock = nullptr;
    for (Pile* p : piles) {
        while (Card* c = p->cards->next)
            cards.push_back(unlink_card(c));
        if (pile_kind(p) == PileKind::tableau) tableau.push_back(p);
        if (pile_kind(p) == PileKind::stock) stock = p;
    }
    ASSERT_TRUE(stock);
    std::shuffle(cards.begin(), cards.end(), random);
    size_t in_stock = random() % (cards.size() - tableau.size() + 1);
    for (size_t i = 0; i < cards.size(); i++) {
        Pile* to = i < in_stock ? stock
                   : i - in_stock < tableau.size()
                       ? tableau[i - in_stock]
                       : tableau[random() % tableau.size()];
        cards[i]->face_up = to != stock;
        append_cards(to->cards, cards[i]);
    }
    for (Pile* p : tableau) {
        int down = static_cast<int>(random() % static_cast<unsigned>(count_cards(p->cards) - 1));
        for (Card* c = p->cards->next; c && c->next && down-- > 0; c = c->next)
            c->face_up = 0;
    }
}

TEST_F(SolveTest, APositionWhosePilesCanNeverBeEmptiedIsLost) {
    // Where every tableau pile must end empty and no card goes into an empty pile
    // before one is emptied, a position in which no bottom card can ever leave its
    // pile is called lost. Of every position reachable from many layouts of a small
    // Spider's cards, and from its deals, each one called so is lost, as the graph of
    // every position shows; and some are called so, of many that can be won.
    const GameRule& rules = game("dealtruns");
    std::mt19937 random(7);
    size_t called = 0, winnable_positions_met = 0;
    for (int layout = 0; layout <= 150; layout++) {
        SCOPED_TRACE(layout);
        SolveDeal deal(rules, static_cast<uint16_t>(layout + 1));
        if (layout % 3) lay_out_at_random(deal.table, random);
        std::vector<Pile*> piles = table_piles(deal.table);
        MoveTable moves = make_move_table(piles, make_position_key(deal.table).group);
        ClearRules clears = make_clear_rules(piles, moves);
        ASSERT_TRUE(clears.applies);
        std::vector<uint32_t> called_lost;
        std::vector<char> winnable = winnable_positions(deal.table, [&](uint32_t id) {
            Tops tops;
            find_tops(piles, tops);
            if (never_clears(clears, piles, tops)) called_lost.push_back(id);
        });
        for (uint32_t id : called_lost)
            EXPECT_FALSE(winnable[id]) << id;
        called += called_lost.size();
        winnable_positions_met +=
            static_cast<size_t>(std::count(winnable.begin(), winnable.end(), 1));
    }
    EXPECT_GT(called, 1000u);
    EXPECT_GT(winnable_positions_met, 10000u);
}

} // namespace
} // namespace qarn::test
