// The set of positions a search has met, as 64-bit hashes in open-addressing tables:
// the top bits of a hash choose one of a fixed number of segments, each a table of its
// own that doubles while the memory budget allows, so that growing holds little more
// than the set itself; past the budget a segment refuses to grow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qarn {

enum class Insert : uint8_t { added, present, full };

// Segments of a set: a power of two.
constexpr uint32_t VISITED_SEGMENTS = 256;
// The share of its slots that a segment that may not grow fills before the set gives up.
constexpr double VISITED_MOST_FILL = 0.95;

struct VisitedSet {
    struct Segment {
        uint64_t* slots = nullptr; // 0 marks a free slot
        size_t mask = 0;           // its capacity, a power of two, less one
        size_t count = 0;
        std::unique_ptr<uint64_t[]> grown; // its slots once it has grown
    };
    std::unique_ptr<Segment[]> segments;
    std::unique_ptr<uint64_t[]> first; // the slots of the segments before they grow
    size_t capacity = 0;               // slots of every segment
    size_t count = 0;
    size_t budget = 0; // bytes the set may hold, the old table included while one grows
    // Bytes the set may grow to with every segment at the size of the one growing: a
    // set whose segments differ in size gives up when the smaller ones are full.
    size_t level_bytes = SIZE_MAX;
    size_t peak = 0; // the most bytes held at once, while growing included
};

// An empty set that may hold up to `budget` bytes (at least a few small tables).
VisitedSet make_visited_set(size_t budget);
// Adds a hash (never 0); `full` when the budget leaves no room for it.
Insert visited_insert(VisitedSet& set, uint64_t hash);
// The segment a hash belongs to.
inline const VisitedSet::Segment& visited_segment(const VisitedSet& set, uint64_t hash) {
    return set.segments[hash >> 56];
}
// True when the hash was added before.
inline bool visited_contains(const VisitedSet& set, uint64_t hash) {
    const VisitedSet::Segment& seg = visited_segment(set, hash);
    size_t mask = seg.mask;
    for (size_t i = hash & mask, d = 0; seg.slots[i]; i = (i + 1) & mask, d++) {
        if (seg.slots[i] == hash) return true;
        if (((i - seg.slots[i]) & mask) < d) return false; // it would lie before this one
    }
    return false;
}
// Asks the processor to fetch the hash's slot, for a visited_contains soon after.
inline void visited_prefetch(const VisitedSet& set, uint64_t hash) {
    const VisitedSet::Segment& seg = visited_segment(set, hash);
    __builtin_prefetch(&seg.slots[hash & seg.mask]);
}
// Bytes held by the set now.
inline size_t visited_bytes(const VisitedSet& set) {
    return set.capacity * sizeof(uint64_t) + VISITED_SEGMENTS * sizeof(VisitedSet::Segment);
}

} // namespace qarn
