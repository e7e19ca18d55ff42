// Positions of a deal as the solver compares them: a 64-bit hash of every pile's
// cards and of the redeal counts that still limit a stock. Piles whose rules make
// them interchangeable hash as a set, in any order; piles whose order the engine
// uses (the piles a stock deals to, the waste a redeal takes, the stocks) never do,
// but for the piles a stock deals to once it is empty for good.
// A stock that deals to a single waste and may be redealt without limit cycles: dealing
// and redealing alone lead from each point of its round to every other, so those
// positions hash alike. Dealt one card at a time, every way of splitting its cards
// between stock and waste is on the round; dealt n at a time, the round holds the
// wastes of a multiple of n cards and the empty stock, and a waste that playing from
// it left off the round (it leads onto the round but not back) counts its size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"

namespace qarn {

struct PositionKey {
    std::vector<const Pile*> piles;       // table order
    std::vector<int> group;               // per pile: its group of interchangeable piles
    std::vector<std::vector<int>> groups; // the piles of each group with two or more
    std::vector<char> top_only;   // per pile: no card ever leaves it, so only its top counts
    std::vector<uint64_t> hashes; // per pile, as hash_piles last found them
    std::vector<uint64_t> shares; // their shares of the position's hash
    uint64_t total = 0;           // their shares added up
    // Per pile whose cards are hashed one by one (not a stock, nor a pile counted by
    // its top card or with a cycling stock): where its running hashes start in
    // `running`, the hash before each of its cards and after the last, and how many
    // cards it held; UINT32_MAX for the others. Each pile has a place there for
    // `region` hashes, one more than the cards of the table.
    std::vector<uint32_t> running_at, sizes;
    std::vector<uint64_t> running;
    uint32_t region = 1;
    // The piles changed since hash_piles last looked (mark_changed), or all of them.
    std::vector<char> changed;
    bool all_changed = true;
    // Piles ordered only because a stock deals to them, which that stock never again
    // does once it is empty (nothing refills it): per pile its group of interchangeable
    // piles from then on, or -1; the stock; whether it was empty where hash_piles
    // last looked.
    std::vector<int> late_group;
    int late_stock = -1;
    bool late = false;
    int cycle_stock = -1;         // the cycling stock and its waste, or -1
    int cycle_waste = -1;
    int cycle_turn = 1; // the cards it deals at a time
};

// The cards a cycling stock and its waste hold together.
inline int cycle_cards(const PositionKey& key) {
    if (key.cycle_stock < 0) return 0;
    return count_cards(key.piles[key.cycle_stock]->cards) +
           count_cards(key.piles[key.cycle_waste]->cards) - 2;
}

// The stock steps (deals and redeals) that lead from the cycling stock's present
// point through every other point it can reach, each met once: the rest of its way to
// the round, then once round it.
int cycle_steps(const PositionKey& key);

// Finds the interchangeable piles of a table (they depend on the rules only).
PositionKey make_position_key(const Pile* table);
// Leaves the piles a stock deals to ordered for good: where something may put cards
// back into the stock.
void keep_order(PositionKey& key);
// True when two rules are alike in everything the engine looks at during play.
bool same_play_rules(const PileRule& a, const PileRule& b);
// The position's hash; never 0.
uint64_t position_hash(PositionKey& key);
// Keeps each pile's hash of the current position for position_hash_after.
void hash_piles(PositionKey& key);
// Records that pile p may have changed since hash_piles or hash_changed_piles last
// looked; or any pile.
inline void mark_changed(PositionKey& key, uint32_t p) {
    key.changed[p] = 1;
}
inline void mark_all_changed(PositionKey& key) {
    key.all_changed = true;
}
// What hash_piles does, hashing again only the piles marked as changed since it last
// looked, where nothing else changed what the other piles' shares are.
void hash_changed_piles(PositionKey& key);
// The hash of the position after `card` and the cards above it move from pile s onto
// pile d, worked out before the move from the piles as hash_piles last saw them; 0
// where it cannot be told so (a move onto a cycling stock or its waste). With
// `pass_card`, the card is a cycling stock's or waste's card that the pass brings to
// the waste's top, where it lies now: it leaves alone, face up. With `index`, the
// card's place in pile s counted from its bottom card (0), the cards below it are not
// hashed again.
uint64_t position_hash_moving(PositionKey& key, uint32_t s, uint32_t d, const Card* card,
                              bool pass_card = false, uint32_t index = UINT32_MAX);
// The hash of the position after the stock s deals its top card face up onto pile d
// (the only pile it deals to), worked out before the deal from the piles as
// hash_piles last saw them; 0 where it cannot be told so: a stock that cycles, that
// deals several cards at a time or none, or whose emptying frees the order of piles.
uint64_t position_hash_dealing(PositionKey& key, uint32_t s, uint32_t d);
// The hash of a position that differs from the one hash_piles last saw in piles a and
// b alone (b may be a), without hashing the other piles again.
uint64_t position_hash_after(PositionKey& key, uint32_t a, uint32_t b);

} // namespace qarn
