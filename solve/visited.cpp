#include "solve/visited.h"

#include <algorithm>

namespace qarn {

namespace {

static_assert(VISITED_SEGMENTS == 256, "the top eight bits of a hash choose its segment");

// Slots of each segment of a new set, at most.
constexpr size_t FIRST_CAPACITY = 64;

// Slots are probed from a hash's own slot on; each hash lies no nearer its own slot
// than the hashes it passed lie to theirs (robin hood hashing), so that a probe for a
// hash that is not there ends as soon as it meets one nearer home than it would be.
size_t distance(size_t i, uint64_t hash, size_t mask) {
    return (i - hash) & mask;
}

bool place(uint64_t* slots, size_t mask, uint64_t hash) {
    size_t i = hash & mask, d = 0;
    for (; slots[i]; i = (i + 1) & mask, d++) {
        if (slots[i] == hash) return false;
        if (distance(i, slots[i], mask) < d) break;
    }
    // From here on the hashes move one slot on, each as far as the next free one.
    for (; hash; i = (i + 1) & mask, d++) {
        if (!slots[i]) {
            slots[i] = hash;
            break;
        }
        if (size_t there = distance(i, slots[i], mask); there < d) {
            std::swap(slots[i], hash);
            d = there;
        }
    }
    return true;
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
    // Grow at three quarters; past that, fill up to VISITED_MOST_FILL before giving
    // up, and always leave a free slot, which ends every probe.
    if (seg.count * 4 >= capacity * 3 && !grow(set, seg) &&
        (seg.count * 20 >= capacity * 19 || seg.count + 1 >= capacity))
        return visited_contains(set, hash) ? Insert::present : Insert::full;
    if (!place(seg.slots, seg.mask, hash)) return Insert::present;
    seg.count++;
    set.count++;
    return Insert::added;
}

} // namespace qarn
