// The player's actions as the solver records them: moving a face-up card with the
// cards above it, dealing from a stock, redealing an empty stock, turning up a
// face-down top card. An action names piles by their place in the game table and a
// card by its place in its pile, so that it can be replayed on a fresh deal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table.h"

namespace qarn {

enum class ActionKind : uint8_t { move, deal, redeal, turn_up };

struct Action {
    ActionKind kind = ActionKind::move;
    uint32_t source = 0; // the pile moved from, dealt from, redealt or turned up on
    uint32_t dest = 0;   // move: the pile moved onto
    uint32_t card = 0;   // move: the moved card, counted from the pile's bottom card (0)
};

// The piles of a table in table order, for lookup by index.
std::vector<Pile*> table_piles(Pile* table);

// The card at `index` of the pile, counted from its bottom card (0); null past its top.
Card* card_at_index(const Pile* pile, uint32_t index);

// The stock's own action: a deal, or a redeal once it is empty.
inline Action stock_action(const std::vector<Pile*>& piles, uint32_t stock) {
    return {pile_empty(piles[stock]) ? ActionKind::redeal : ActionKind::deal, stock, 0, 0};
}

// Per pile, for a stock whose deals go onto one pile alone, that pile; else -1.
std::vector<int> single_deal_piles(const std::vector<Pile*>& piles);

// True when the action changes piles a and b alone (b may be a), which it then names:
// a move its two piles, a turn its own, and a deal its stock and the one pile the
// stock deals onto, where it deals onto one pile alone (`dealt_to`, from
// single_deal_piles).
bool changes_two_piles(const Action& action, const std::vector<int>& dealt_to, uint32_t& a,
                       uint32_t& b);

// Performs the action through the engine's own functions; false when the engine
// refuses it (nothing changed then) or the action names no such pile or card.
bool apply_action(const Action& action, const std::vector<Pile*>& piles, Pile* table);
// Performs an action that apply_action accepted from this very position before,
// without the engine judging it again: the same change, recorded alike. `dealt_to`
// (from single_deal_piles, or empty) spares a deal the search for its one pile.
void replay_action(const Action& action, const std::vector<Pile*>& piles, Pile* table,
                   const std::vector<int>& dealt_to);

// The action in words a player can follow at the table, for the table as it is
// before the action: "7♥ from tableau 3 to tableau 5", "deal from the stock". Suit
// symbols in UTF-8 when `utf8`, else the letters h, d, s and c.
std::string describe_action(const Action& action, const std::vector<Pile*>& piles, bool utf8);

// A card as a player names it: rank (A, 2 to 10, J, Q, K) and suit.
std::string card_name(const Card* card, bool utf8);

} // namespace qarn
