// The actions a player can choose in a position, as the search tries them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/table.h"
#include "solve/action.h"

namespace qarn {

// An action to try, with the card that a move takes (null for other actions).
struct Candidate {
    Action action;
    Card* card;
};

// Per card of a deck that could lie on top (the last entry for an empty pile): the
// cards a rule lets go on it, one bit per card of a deck.
using Takes = std::array<uint64_t, 53>;

// The Takes of each rule met.
struct RuleTables {
    std::vector<const PileRule*> rules;
    std::vector<const Takes*> tables;
};
// The rule's table: what refused_on_card says of each of the 52 cards on each of
// them and on an empty place. It depends on the rule's suit and rank rules alone, so
// each combination of them is made once per process and kept for the next deals.
const Takes& rule_table(RuleTables& tables, const PileRule& rule);

// What the rules settle about moves between piles, found once per deal: for each
// source the piles that take cards from it, with their rule for them.
struct MoveTable {
    struct Destination {
        uint32_t pile;
        const PileRule* rule;  // move_rule
        const PileRule* group; // group_rule: what a group moved onto it follows
        const Takes* takes;
        bool takes_groups; // a foundation the automatic moves offer deeper cards
        // The first entry of the same source whose rules judge a moved group alike.
        uint32_t groups_as;
        uint32_t slot; // its pile and table of cards taken, in `slots`
    };
    // A pile that takes cards from another, as the entry of from[pile] for it.
    struct Source {
        uint32_t pile;
        uint32_t entry;
    };
    RuleTables takes;                           // one per rule met
    std::vector<std::vector<Destination>> from; // per source pile
    std::vector<std::vector<Source>> into;      // per destination pile, the same pairs
    std::vector<char> groups_taken;             // per source: some destination takes groups
    // Per source: every destination takes one card at a time, so that without a free
    // cell only its top card leaves.
    std::vector<char> one_at_a_time;
    std::vector<int> group;                     // per pile: its group of interchangeable piles
    // Each pile with a table of the cards it takes from some source, once per table:
    // what its top card takes depends on nothing else.
    std::vector<std::pair<uint32_t, const Takes*>> slots;
    // Per source, its kind of source (sources of one kind and class of piles go to
    // piles by the same rules), and per kind the slots of every one of its sources.
    std::vector<uint32_t> source_kind;
    std::vector<std::vector<uint32_t>> kind_slots;
};

// Per suit code and rank below 16, the card's place among the 52 of a deck, -1 for
// none.
inline constexpr std::array<int8_t, 256> DECK_INDEX = [] {
    constexpr int8_t SLOT[16] = {-1, -1, 0, -1, 2, -1, -1, -1, -1, -1, 1, -1, 3, -1, -1, -1};
    std::array<int8_t, 256> index{};
    for (int suit = 0; suit < 16; suit++)
        for (int rank = 0; rank < 16; rank++)
            index[suit << 4 | rank] = static_cast<int8_t>(
                SLOT[suit] < 0 || rank < 1 || rank > 13 ? -1 : SLOT[suit] * 13 + rank - 1);
    return index;
}();
// A card's place among the 52 of a deck, suit by suit; -1 for any other record.
inline int deck_index(const Card* card) {
    unsigned suit = card->suit, rank = card->rank;
    return (suit | rank) < 16 ? DECK_INDEX[suit << 4 | rank] : -1;
}
// A card as a bit of a deck (deck_index); every bit for any other record, so that a
// test of the bits never leaves it out.
inline uint64_t deck_bits(const Card* card) {
    int i = deck_index(card);
    return i >= 0 ? uint64_t{1} << i : ~uint64_t{0};
}
// `group` per pile, -1 for none, as the position key has it.
MoveTable make_move_table(const std::vector<Pile*>& piles, const std::vector<int>& group);

// True when no pile may ever take a card from this one.
bool never_left(const MoveTable& table, uint32_t pile);

// Per pile, 1 where a card that a cycling stock's waste puts on it may as well wait
// until a card is to go onto it in turn: until then it only covers the card below
// and could come from the stock at any time. Empty where the rules give no such
// pile. It holds where a card taken off such a pile could as well have come from the
// waste, and where a run carried off with it could take it from the waste where it
// went: then a winning line keeps winning with each such card dealt just before a
// card goes onto it.
// The same holds for a card from the waste on a foundation, until the next card goes
// onto it there, where every pile that takes a card off the foundation takes it off
// the waste as well.
std::vector<char> delayed_placements(const std::vector<Pile*>& piles, const MoveTable& table,
                                     uint32_t waste);
// The cards on which some pile's rule lets another card go onto this pile, one bit per
// card of a deck: a foundation's last card has none to wait for.
uint64_t cards_followed(const MoveTable& table, uint32_t pile);

// True for a move of a tableau's card, with the cards above it, onto another tableau
// that leaves a face-up card on its pile's top which no foundation takes at once.
// Most such moves only shift a run from one host to another just like it.
bool shifts_run(const std::vector<Pile*>& piles, const MoveTable& table, const Action& move,
                const Card* card);

// True for a move of a tableau's card, with the cards above it, off a face-up card it
// is built on onto another tableau's card, where the stricter rule of runs does not
// join it to that card while it did not join it to the one it leaves: it neither
// uncovers nor empties a pile and builds no better than before. Most such moves only
// move a run between hosts just like each other. True as well for a move of a whole
// tableau pile onto an empty one, which only changes places, and, where runs follow a
// stricter rule than building, for part of a run moved onto an empty pile off a card
// that the stricter rule joins it to.
bool idle_move(const std::vector<Pile*>& piles, const Action& move, const Card* card);

// True for a move `next` made right after the move `last` where the two share no pile
// and `next` comes first in a fixed order of moves (by source pile): made in the
// other order, the two lead to the same position, so a
// search may try them in that order alone.
bool out_of_order(const Action& last, const Action& next);

// The top card of each pile, its placeholder when the pile is empty, in table order.
using Tops = std::vector<const Card*>;
void find_tops(const std::vector<Pile*>& piles, Tops& tops);

// A quick look at what move_cards judges first: the piles a destination takes
// from and the card on its top. False only where move_cards would refuse.
bool may_take(const Pile* destination, const Card* card, const Pile* source);
// The same, with the destination's top card given.
bool may_take_on(const Pile* destination, const Card* top, const Card* card, const Pile* source);

// Where the face-up cards that may leave each pile lie: for a tableau every face-up
// card, for another pile its top; found once for many calls of moves_onto while those
// piles stay as they are. Not usable where a card is not one of a single deck, or
// where deeper cards of a pile not fanned may leave it.
struct CardPlaces {
    bool usable = false;
    std::vector<uint64_t> cards;      // per pile, one bit per card of a deck
    std::array<Card*, 52> card{};     // per card of a deck
    std::array<uint32_t, 52> index{}; // its place in its pile, from the bottom
};
void find_card_places(const std::vector<Pile*>& piles, const MoveTable& table, CardPlaces& out);

// The moves that put a card onto pile d, from every pile but a stock or a waste. With
// `places` (usable, found while every pile but d, a stock and a waste was as it is
// now), the cards are found there instead of on the piles.
void moves_onto(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                uint32_t d, std::vector<Candidate>& out, const CardPlaces* places = nullptr);

// The actions to try from the table's position, those a player can choose: a
// face-down top card to turn up (alone, since turning up only adds moves), else every
// move of a face-up card of a tableau or the top card of another pile, every deal and
// redeal; and the moves to foundations that the automatic moves try with the cards
// below the top of a waste or cell. Moves to empty piles of one group of
// interchangeable piles go to the first of them only. True when the one action found
// is the only one worth trying. `tops` holds the position's top cards.
bool candidate_actions(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                       std::vector<Candidate>& out);

// A move of a card that a cycling stock's pass brings to the waste's top, at the
// step of the pass that brings it there (1 for the stock's next deal).
struct PassMove {
    uint32_t step;
    uint32_t dest;
    const Card* card;
};

// The moves off the waste at every one of the `steps` steps of a cycling stock's pass,
// each step a deal of as many cards as the stock's rule turns or a redeal, in the
// pass's order, found from the position the pass starts from without dealing:
// no other pile changes on the way. False where the waste's cards must be dealt to be
// judged: where it offers cards below its top or takes cards from other piles than
// the stock. `tops` holds the position's top cards. With `only`, the moves onto that
// pile alone.
bool pass_moves(const std::vector<Pile*>& piles, const MoveTable& table, const Tops& tops,
                uint32_t stock, uint32_t waste, uint32_t steps, std::vector<PassMove>& out,
                uint32_t only = UINT32_MAX);

// The moves that a waste's top card takes part in: off the waste, and onto it where
// its rule takes cards from other piles than the stock. `tops` holds the top cards,
// those of the stock and the waste as they are now.
void waste_moves(const std::vector<Pile*>& piles, const MoveTable& table, uint32_t waste,
                 const Tops& tops, std::vector<Candidate>& out);

} // namespace qarn
