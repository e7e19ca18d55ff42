// Deals that can never be won, found by a relaxed game in which nothing
// once possible ever becomes impossible: a card that can get to the top of its
// pile, leave it, serve as a place for another or go home stays able to; a card at
// home serves as a place once it could come back. If even there some card can never
// go home, the real game cannot be won either. It is
// judged only where every card must end on a foundation, the dead-card argument
// holds (one place on a foundation for each card), stocks deal to a waste, and no
// pile lets cards move together without building on each other.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"
#include "solve/dominance.h"

namespace qarn {

struct LockRules {
    bool applies = false;
    std::vector<std::vector<int>> lies_on;          // per card id: the cards it may lie on
    std::vector<char> joined;                       // per pair of card ids: they may move together
    std::vector<int> before;                        // per card id: the one before it at home, or -1
    std::vector<uint32_t> piles;                    // the piles whose order of cards counts
    std::vector<std::vector<uint32_t>> empty_piles; // per card id: those piles taking it when empty
    // Scratch, per position.
    struct Facts {
        char top, leaves, home, place;
    };
    std::vector<Facts> facts;
};

LockRules make_lock_rules(const std::vector<Pile*>& piles, const SafeHome& safe);

// True when the position can never be won; `safe` holds its dead cards. The search
// asks it of the dealt position, and the search of every position asks it of each
// position where a card has just gone home that another could still lie on: there
// the last place for a card is most often lost.
bool is_locked(LockRules& locks, const SafeHome& safe, const std::vector<Pile*>& piles);

} // namespace qarn
