#include "solve/visited.h"

#include <algorithm>

namespace qarn {

namespace {

static_assert(VISITED_SEGMENTS == 256, "the top eight bits of a hash choose its segment");

// Slots of each segment of a new set, at most.
constexpr size_t FIRST_CAPACITY = 64;

bool place(uint64_t* slots, size_t mask, uint64_t hash) {
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (slots[i] == hash) return false;
        if (slots[i] == 0) {
            slots[i] = hash;
            return true;
        }
    }
}

bool grow(VisitedSet& set, VisitedSet::Segment& seg) {
    size_t capacity = seg.mask + 1, bigger = 2 * capacity;
    // While rehashing, the segment's old table and its new one are held together.
    size_t held = visited_bytes(set) + bigger * sizeof(uint64_t);
    if (held > set.budget || VISITED_SEGMENTS * bigger * sizeof(uint64_t) > set.level_bytes)
        return false;
    std::unique_ptr<uint64_t[]> slots(new uint64_t[bigger]());
    set.peak = std::max(set.peak, held);
    for (size_t i = 0; i < capacity; i++)
        if (seg.slots[i]) place(slots.get(), bigger - 1, seg.slots[i]);
    seg.grown = std::move(slots);
    seg.slots = seg.grown.get();
    seg.mask = bigger - 1;
    set.capacity += capacity;
    return true;
}

} // namespace

VisitedSet make_visited_set(size_t budget) {
    VisitedSet set;
    set.budget = budget;
    size_t capacity = FIRST_CAPACITY;
    while (capacity > 2 && capacity * VISITED_SEGMENTS * sizeof(uint64_t) +
                                   VISITED_SEGMENTS * sizeof(VisitedSet::Segment) >
                               budget)
        capacity /= 2;
    set.segments.reset(new VisitedSet::Segment[VISITED_SEGMENTS]);
    set.first.reset(new uint64_t[capacity * VISITED_SEGMENTS]());
    for (uint32_t i = 0; i < VISITED_SEGMENTS; i++) {
        set.segments[i].slots = &set.first[i * capacity];
        set.segments[i].mask = capacity - 1;
    }
    set.capacity = capacity * VISITED_SEGMENTS;
    set.peak = visited_bytes(set);
    return set;
}

Insert visited_insert(VisitedSet& set, uint64_t hash) {
    VisitedSet::Segment& seg = set.segments[hash >> 56];
    size_t capacity = seg.mask + 1;
    // Grow at three quarters; past that, fill up to nine tenths before giving up, and
    // always leave a free slot, which ends every probe.
    if (seg.count * 4 >= capacity * 3 && !grow(set, seg) &&
        (seg.count * 10 >= capacity * 9 || seg.count + 1 >= capacity))
        return visited_contains(set, hash) ? Insert::present : Insert::full;
    if (!place(seg.slots, seg.mask, hash)) return Insert::present;
    seg.count++;
    set.count++;
    return Insert::added;
}

} // namespace qarn
