// Positions none of whose tableau piles can ever be emptied, in games won only with
// every card at home, and so with every tableau pile empty: such a position is lost.
//
// A winning line from a position without an empty pile empties some pile a first
// time. Until then no card goes into an empty pile, so a card leaves its place only
// onto a card on top of a pile, or home in a whole group. A relaxed game, in which
// nothing once possible becomes impossible again, finds every card that might leave
// its place before then: a stock card, once dealt; every card on one that leaves,
// carried along; a card whose cards above leave, but for a run it may take along,
// once a card it may lie on might be on top of a pile (it is on top, in the stock, has
// left its place, or the card on it has), or once each place of a group that a
// foundation takes might hold a card that leaves or lies there already. Where no
// bottom card might leave, no pile is ever emptied.
//
// It is judged where one deck's cards, all different, lie on tableau piles,
// foundations and stocks that deal onto the tableau alone, where every foundation
// takes only a whole group and no card leaves the foundations, and the game is won
// with every card at home.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/table.h"
#include "solve/candidates.h"

namespace qarn {

struct ClearRules {
    bool applies = false;
    std::vector<uint32_t> tableau, stocks;
    // Per card of a deck (deck_index): the cards it may lie on when it moves between
    // tableau piles, and the cards that may lie on it in a group moved together.
    std::array<uint64_t, 52> hosts{}, joined_on{};
    // The cards a foundation takes as the lowest card of a whole group, and per such
    // card and per place above it in the group (1 to size - 1), the cards that may lie
    // there.
    uint64_t starts = 0;
    int group_size = 0;
    std::array<std::vector<uint64_t>, 52> levels{};
};

ClearRules make_clear_rules(const std::vector<Pile*>& piles, const MoveTable& moves);

// True when no tableau pile is empty and none can ever be emptied; `tops` holds each
// pile's top card (find_tops).
bool never_clears(const ClearRules& rules, const std::vector<Pile*>& piles, const Tops& tops);

} // namespace qarn
