// The actions a player can choose in a position, as the search tries them.
#pragma once

#include <vector>

#include "engine/table.h"
#include "solve/action.h"

namespace qarn {

// An action to try, with the card that a move takes (null for other actions).
struct Candidate {
    Action action;
    Card* card;
};

// A quick look at what move_cards judges first: the piles a destination takes
// from and the card on its top. False only where move_cards would refuse.
bool may_take(const Pile* destination, const Card* card, const Pile* source);

// The actions to try from the table's position, those a player can choose: a
// face-down top card to turn up (alone, since turning up only adds moves), else every
// move of a face-up card of a tableau or the top card of another pile, every deal and
// redeal; and the moves to foundations that the automatic moves try with the cards
// below the top of a waste or cell. Moves to empty piles of one group of
// interchangeable piles (`group` per pile, -1 for none) go to the first of them only.
// True when the one action found is the only one worth trying.
bool candidate_actions(const std::vector<Pile*>& piles, const std::vector<int>& group,
                       std::vector<Candidate>& out);

// The moves that a waste's top card takes part in: off the waste, and onto it where
// its rule takes cards from other piles than the stock.
void waste_moves(const std::vector<Pile*>& piles, const std::vector<int>& group, uint32_t waste,
                 std::vector<Candidate>& out);

} // namespace qarn
