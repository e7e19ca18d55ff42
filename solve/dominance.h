// Moves to a foundation that no winning line can regret, so that the search plays
// them at once and tries nothing else from that position.
//
// A card is dead when every card that some pile could ever take on it is on a
// foundation and dead itself, and the cards below it on its foundation are dead
// too. A dead card never helps anywhere but at home: a winning line from the table
// with a dead top card not yet home wins as well with that card sent home first,
// leaving out the moves of dead cards. The argument needs foundations whose order
// of cards is fixed (one suit, ranks up or down from a fixed rank), so it is made
// only for games where that holds. Where the game has several decks, a card is dead
// only when every copy of each card that could lie on it is: the foundations that
// take the same cards are interchangeable, so which of them a dead card goes to
// does not matter.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"
#include "solve/candidates.h"

namespace qarn {

struct SafeHome {
    bool applies = false;
    std::vector<uint32_t> foundations;   // pile indexes
    std::vector<std::vector<int>> hosts; // per card id: the ids of cards a pile may take on it
    int waste = -1;                      // a waste whose top card may be sent home too
    std::vector<uint32_t> sources;       // the piles whose top card may be sent home
    std::vector<uint16_t> copies;        // per card id: the game's cards of that id
    bool duplicates = false;             // some card id has two cards or more
    std::vector<uint16_t> dead;          // per card id, its dead cards in the position
    // The foundations' top cards when `dead` was found, one byte each, where there are
    // eight foundations or fewer: the dead cards depend on nothing else.
    bool dead_known = false;
    uint64_t dead_tops = 0;
};

// The card's index in the tables of card ids, below CARD_IDS.
constexpr int CARD_IDS = 256;
inline int card_id(const Card* card) {
    return card->suit * 16 + card->rank;
}

// True when every card of the game like this one is dead in the position.
inline bool is_dead(const SafeHome& safe, const Card* card) {
    int id = card_id(card);
    return safe.dead[id] && safe.dead[id] == safe.copies[id];
}

// A waste that only the stock puts cards on, by either of its rules.
inline bool fed_by_stock_only(const PileRule& rule) {
    return rule.kind == PileKind::waste && rule.from == PileKind::stock &&
           (!rule.same_class || rule.same_class->from == PileKind::stock);
}

// What the rules of the dealt table allow; `applies` is false where the argument
// does not hold.
SafeHome make_safe_home(const std::vector<Pile*>& piles);

// Finds the dead cards of the position: all of them are on foundations. With `tops`,
// the position's top cards (find_tops), the piles are not walked for them.
void find_dead_cards(SafeHome& safe, const std::vector<Pile*>& piles,
                     const Tops* tops = nullptr);
// The foundation that takes the card from source as a dead card now, or -1; the
// dead cards of the position found first.
int dead_card_home(const SafeHome& safe, const std::vector<Pile*>& piles, const Card* card,
                   const Pile* source, const Tops* tops = nullptr);
// A move of a dead top card to its foundation, when the position has one; finds
// the dead cards first. Never a card of a stock, nor of a waste that its stock feeds
// unless that is `waste`.
bool safe_home_move(SafeHome& safe, const std::vector<Pile*>& piles, Candidate& out,
                    const Tops* tops = nullptr);

} // namespace qarn
