// The table of positions met: what it holds, and that it stays within its budget.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "solve/visited.h"

namespace qarn::test {
namespace {

std::vector<uint64_t> hashes(size_t count, unsigned seed) {
    std::mt19937_64 random(seed);
    std::vector<uint64_t> out;
    while (out.size() < count)
        if (uint64_t h = random()) out.push_back(h);
    return out;
}

TEST(SolveVisited, HoldsWhatWasAddedAndNothingElseAsItGrows) {
    VisitedSet set = make_visited_set(size_t{64} << 20);
    std::vector<uint64_t> in = hashes(200000, 1), out = hashes(20000, 2);
    for (uint64_t h : in)
        ASSERT_EQ(visited_insert(set, h), Insert::added);
    for (uint64_t h : in)
        ASSERT_EQ(visited_insert(set, h), Insert::present);
    EXPECT_EQ(set.count, in.size());
    for (uint64_t h : in)
        ASSERT_TRUE(visited_contains(set, h));
    for (uint64_t h : out)
        ASSERT_FALSE(visited_contains(set, h));
    // Every segment grew past its first size, none past twice the share it holds.
    EXPECT_GE(set.capacity, in.size() * 4 / 3);
    EXPECT_LE(set.capacity, in.size() * 4);
    EXPECT_LE(visited_bytes(set), set.peak);
}

TEST(SolveVisited, AFullSetStaysWithinItsBudgetAndStillAnswers) {
    struct Row {
        int line;
        size_t budget;
        size_t level_bytes;
        size_t fill; // the set gives up no sooner than one slot in `fill` is used
    };
    const Row rows[] = {
        // Segments of four slots that can never grow: the first to hold three ends it.
        {__LINE__, 16 << 10, SIZE_MAX, 6},
        {__LINE__, 1 << 20, SIZE_MAX, 3},   // grown as far as the budget allows
        {__LINE__, 4 << 20, 1 << 20, 2},    // held back by the size all segments may reach
        {__LINE__, 100 << 10, 64 << 10, 3}, // held back at its first size
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("row at line " + std::to_string(row.line));
        VisitedSet set = make_visited_set(row.budget);
        set.level_bytes = row.level_bytes;
        std::vector<uint64_t> in = hashes(row.budget / sizeof(uint64_t), 3);
        size_t added = 0;
        for (uint64_t h : in) {
            Insert r = visited_insert(set, h);
            if (r == Insert::full) break;
            ASSERT_EQ(r, Insert::added);
            added++;
        }
        ASSERT_LT(added, in.size());
        EXPECT_EQ(set.count, added);
        EXPECT_LE(set.peak, row.budget);
        EXPECT_LE(visited_bytes(set) - VISITED_SEGMENTS * sizeof(VisitedSet::Segment),
                  row.level_bytes);
        // Filled well before giving up: some segment is nine tenths full or has one
        // free slot left, and the others hold about as much.
        EXPECT_GT(set.count * row.fill, set.capacity);
        // What was added is still found, and a probe for something else ends.
        for (size_t i = 0; i < added; i += 7)
            ASSERT_EQ(visited_insert(set, in[i]), Insert::present);
        for (uint64_t h : hashes(1000, 4))
            EXPECT_FALSE(visited_contains(set, h));
    }
}

} // namespace
} // namespace qarn::test
