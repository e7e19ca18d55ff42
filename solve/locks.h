// Deals that can never be won, found by a relaxed game in which nothing
// once possible ever becomes impossible: a card that can get to the top of its
// pile, leave it, serve as a place for another or go home stays able to; a card at
// home serves as a place once it could come back. If even there some card can never
// go home, the real game cannot be won either. It is
// judged only where every card must end on a foundation, the dead-card argument
// holds (one place on a foundation for each card, every card of the game different)
// and stocks deal to a waste. Where a pile lets cards move together without building
// on each other, a card that leaves carries off every card on it. Where no foundation
// takes several cards at once, and cards move together either that way or without
// free cells (so as built runs, in one move), a card is a place for another, or goes
// home, only once the card on it can leave it, since a card carried off with the one
// below it leaves that one covered. A card of a stock or waste that no card can be
// put on is a place for another only once it can lie on a pile: so is a card of a
// waste dealt once, though its order counts. Where the stock deals several cards at a
// time to a waste that only its top card leaves, a card of the two comes within reach
// only as the last of a group dealt or once the cards dealt on it have left; redealt,
// the cards left come round in the same order, each a place sooner for every card
// before it that has left. Where it is never redealt, its groups come onto the waste
// one after another: the test runs through the deals in order, a card of the stock
// within reach only once dealt, and covering the cards of the waste still there until
// it leaves.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"
#include "solve/dominance.h"

namespace qarn {

// The game's cards are numbered 0 to 63 at most (they are all different), so that
// what is known of them is a mask of one bit each. They are numbered in the order
// they go home: the one after a card at home has the next number.
struct LockRules {
    bool applies = false;
    std::vector<int8_t> number;        // per card id: the card's number, or -1
    std::vector<uint64_t> guests;      // per number: the cards that may lie on it
    std::vector<uint64_t> joined_on;   // per number: the cards it may move together with on top
    uint64_t firsts = 0;               // the cards with none before them at home
    std::vector<uint32_t> piles;       // the piles whose order of cards counts
    std::vector<uint32_t> homes;       // the foundations
    std::vector<uint32_t> passes;      // the stocks and the wastes only they feed
    // No stock takes a card, so a card of a stock or waste serves as a place for another
    // only once it can be put on a pile that takes cards: onto a host, or into an empty
    // pile. Going home alone makes it none, as a card that could come back from home
    // would need the same.
    bool pass_untaken = false;
    // A waste that its stock fills in a single pass is a pile whose order counts, whose
    // cards leave from the top alone: its cards never go back to the stock.
    int stacked = -1;
    // A stock that deals several cards at a time to a waste whose cards leave from the
    // top alone: which of its cards and its waste's can come to the waste's top depends
    // on the groups it deals them in (deal_reach). The stock, its waste (-1 where that
    // is `stacked`), the cards dealt at a time, whether it may be dealt again.
    int deal_stock = -1, deal_waste = -1, deal_turn = 1;
    bool deal_again = false;
    // A stock dealt once onto `stacked`: its cards come within reach group by group, in
    // the order it deals them, each group on the cards of the waste left there. (Its
    // groups are then found so, and `deal_stock` is -1.)
    int staged = -1;
    // Scratch: the cards in the order the stock deals them, and per place the cards
    // from there on.
    std::vector<int8_t> sequence;
    std::vector<uint64_t> suffix;
    std::vector<int8_t> dealt_at;      // per card of `sequence`: its place there
    std::vector<uint64_t> takers;      // per pile: the cards it takes when empty
    std::vector<uint32_t> empty_piles; // the piles of `piles` taking some card when empty
    std::vector<uint64_t> opened;      // scratch, per bottom card: what its pile then takes
    // Some pile lets several cards move at once (by its rules, or one at a time through
    // free cells). Where none does, a card leaves its pile only from the top.
    bool groups = true;
    // A card serves as a place, and goes home, only from the top of its pile, and a
    // card that leaves uncovers only the one it lay on: where no foundation takes
    // several at once by any of its rules, and cards move with every card on them or
    // no free cell lets a run move card by card.
    bool from_top_only = false;
    // Scratch, per position: the card below and above each one in its pile (-1: none),
    // and per pile of `piles` its bottom card (-1: none) and its cards.
    std::vector<int8_t> below, above, bottoms;
    std::vector<uint64_t> owns;
};

LockRules make_lock_rules(const std::vector<Pile*>& piles, const SafeHome& safe);
// What the rules hold in memory.
size_t lock_rules_bytes(const LockRules& locks);

// True when the position can never be won; `safe` holds its dead cards. The search
// asks it of the dealt position, and the search of every position asks it of each
// position a move led to.
bool is_locked(LockRules& locks, const SafeHome& safe, const std::vector<Pile*>& piles);

} // namespace qarn
