// Positions that can never be won because the cards built on the tableau need more
// hosts than there are, in games whose empty tableau piles take no card, whose cards
// move one at a time and build on a card of a given rank whatever its suit, with
// neither stock nor free cell. There every pile is a bottom part of the cards dealt
// to it, the base, under a run of cards each on a card of its host rank: each card of
// a base or a run hosts at most one card, and a card with no host rank never lies on
// another. A relaxed game keeps only the bases and what is at home, and lets the run
// cards lie on any hosts at all, as long as there are enough of each rank: a base's
// top card may leave it (for home or for a run), and a run card may go home or come
// back, whenever the hosts still suffice. As cards move one at a time, a card leaves
// only uncovered, and where as many run cards lie on a rank as there are cards of
// it, every card of that rank is covered. If even that game cannot be won, the real
// one cannot either.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/table.h"
#include "solve/dominance.h"
#include "solve/stop.h"

namespace qarn {

struct HostRules {
    bool applies = false;
    std::vector<uint32_t> tableau;          // the tableau piles
    std::vector<std::vector<int8_t>> dealt; // per tableau pile its dealt cards, bottom first
    std::vector<uint32_t> foundations;
    // Per card of a deck: its rank (1-13), its suit (0-3) and its place in the order of
    // its suit at home (0-12).
    std::array<int8_t, 52> rank{}, suit{}, place{};
    std::array<int8_t, 4 * 13> at{};    // per suit and place: the card
    std::array<int8_t, 14> host{};      // per rank: the rank it lies on, -1 for none
    std::array<uint64_t, 14> lies_on{}; // per rank: the cards that may lie on it
    uint64_t cards = 0;                 // the game's cards
    uint32_t all_home = 0;              // the relaxed game's key for home, once won
    // The cards of the first n of a pile's dealt cards, per tableau pile and n; the
    // cards of the first n places of a suit at home, per suit and n; per rank its cards.
    std::vector<std::array<uint64_t, 16>> base_cards;
    std::array<uint64_t, 4 * 14> home_cards{};
    std::array<uint64_t, 14> of_rank{};
};

HostRules make_host_rules(const std::vector<Pile*>& piles, const SafeHome& safe);

// A position of the relaxed game: per tableau pile the cards of its base, four bits
// each, and per suit the cards at home, four bits each.
struct HostKey {
    uint64_t bases = 0;
    uint32_t home = 0;
    bool operator==(const HostKey& other) const {
        return bases == other.bases && home == other.home;
    }
};
struct HostKeyHash {
    size_t operator()(const HostKey& k) const {
        uint64_t h = k.bases * 0x9e3779b97f4a7c15ULL ^ (k.home + 0x632be59bd9b4e019ULL);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// What searches of the relaxed game found of its positions, kept from one to the next
// so that a search during the real one seldom has to look far: lost (every position
// it leads to is met and none is won), won (it leads to a win), or open (a search
// from it stopped at its number of positions). It holds at most `most` positions.
enum class HostVerdict : uint8_t { lost, won, open };
struct HostMemo {
    std::unordered_map<HostKey, HostVerdict, HostKeyHash> known;
    size_t most = 0;
};

// The most bytes a memo holds with `most` positions.
size_t host_memo_most_bytes(size_t most);

// The most bytes a search of at most `most` relaxed positions holds.
size_t host_search_most_bytes(size_t most);

// True when the position can never be won: its relaxed game is lost, as a search of at
// most `most` of its positions finds. With `memo`, what earlier searches found of the
// relaxed positions counts, and what this one finds is kept. With `stop`, a search
// that must stop claims nothing.
bool hosts_locked(const HostRules& hosts, const std::vector<Pile*>& piles, size_t most,
                  HostMemo* memo = nullptr, SearchStop* stop = nullptr);

} // namespace qarn
