#include "solve/visited.h"

#include <algorithm>

namespace qarn {

namespace {

constexpr size_t FIRST_CAPACITY = size_t{1} << 14;

bool place(uint64_t* slots, size_t capacity, uint64_t hash) {
    size_t mask = capacity - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots[i] == hash) return false;
        if (slots[i] == 0) {
            slots[i] = hash;
            return true;
        }
    }
}

bool grow(VisitedSet& set) {
    size_t bigger = set.capacity * 2;
    // While rehashing, the old table and the new one are held together.
    if ((set.capacity + bigger) * sizeof(uint64_t) > set.budget) return false;
    std::unique_ptr<uint64_t[]> slots(new uint64_t[bigger]());
    set.peak = std::max(set.peak, (set.capacity + bigger) * sizeof(uint64_t));
    for (size_t i = 0; i < set.capacity; i++)
        if (set.slots[i]) place(slots.get(), bigger, set.slots[i]);
    set.slots = std::move(slots);
    set.capacity = bigger;
    return true;
}

} // namespace

bool visited_contains(const VisitedSet& set, uint64_t hash) {
    size_t mask = set.capacity - 1;
    for (size_t i = hash & mask; set.slots[i]; i = (i + 1) & mask)
        if (set.slots[i] == hash) return true;
    return false;
}

VisitedSet make_visited_set(size_t budget) {
    VisitedSet set;
    set.budget = budget;
    set.capacity = FIRST_CAPACITY;
    while (set.capacity > 16 && set.capacity * sizeof(uint64_t) > budget)
        set.capacity /= 2;
    set.slots.reset(new uint64_t[set.capacity]());
    set.peak = visited_bytes(set);
    return set;
}

Insert visited_insert(VisitedSet& set, uint64_t hash) {
    // Grow at three quarters; past that, fill up to nine tenths before giving up.
    if (set.count * 4 >= set.capacity * 3 && !grow(set) && set.count * 10 >= set.capacity * 9)
        return visited_contains(set, hash) ? Insert::present : Insert::full;
    if (!place(set.slots.get(), set.capacity, hash)) return Insert::present;
    set.count++;
    return Insert::added;
}

} // namespace qarn
