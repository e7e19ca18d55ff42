// The game definition language: `game` blocks with their pile blocks, rule words and
// `repeat`. A parsed game is handed to the catalogue, which keeps it if it has a name.
#pragma once

#include <memory>

#include "config/game_records.h"
#include "config/lexer.h"

namespace qarn {

// Pile blocks (piles, same_class and valid_group blocks) kept for one game: far
// beyond any real game; the blocks past it are read, reported once and dropped.
constexpr int MAX_PILE_BLOCKS = 500;

// How a repeat makes its passes after the first (see parse_game_body).
struct RepeatReading {
    // Made from what the first pass read, where they can be, rather than read again.
    // Both ways give the same games and messages; the tests compare them.
    bool replay = true;
    uint64_t replayed = 0; // passes made so in this run
};
extern RepeatReading repeat_reading;
void reset_repeat_reading();

// Reads the block after the keyword `game` and registers the game.
void parse_game(Source& src);
// Reads one braced block of game keywords into game; k is the repeat index. A repeat
// reads its block once for every pass, each with its own index, but makes a pass
// after the first without reading when the first reported nothing and no limit is
// within reach: the piles, the messages (none), the limits' counts and the reading
// position after it are then those that reading would give.
void parse_game_body(Source& src, GameRule& game, int16_t k);
// A rule of the kind with its defaults, filled from one pile block.
std::unique_ptr<PileRule> parse_pile(Source& src, PileKind kind, int16_t k);
SuitRule parse_suit_rule(Source& src);
RankRule parse_rank_rule(Source& src);
MoveGroup parse_move_group(Source& src);
PileKind parse_pile_kind(Source& src);

} // namespace qarn
