// The set of positions a search has met, as 64-bit hashes in one open-addressing
// table that doubles while the memory budget allows and refuses to grow past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qarn {

enum class Insert : uint8_t { added, present, full };

struct VisitedSet {
    std::unique_ptr<uint64_t[]> slots; // 0 marks a free slot
    size_t capacity = 0;               // a power of two
    size_t count = 0;
    size_t budget = 0; // bytes the table may hold, the old table included while it grows
    size_t peak = 0;   // the most bytes held at once, while growing included
};

// An empty set that may hold up to `budget` bytes (at least one small table).
VisitedSet make_visited_set(size_t budget);
// Adds a hash (never 0); `full` when the budget leaves no room for it.
Insert visited_insert(VisitedSet& set, uint64_t hash);
// True when the hash was added before.
bool visited_contains(const VisitedSet& set, uint64_t hash);
// Asks the processor to fetch the hash's slot, for a visited_contains soon after.
inline void visited_prefetch(const VisitedSet& set, uint64_t hash) {
    __builtin_prefetch(&set.slots[hash & (set.capacity - 1)]);
}
// Bytes held by the table now.
inline size_t visited_bytes(const VisitedSet& set) {
    return set.capacity * sizeof(uint64_t);
}

} // namespace qarn
