// The nodes of a search as they are packed, and the order in which the waiting ones
// come out.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <utility>

#include "solve/frontier.h"

namespace qarn::test {
namespace {

void expect_same(const Node& got, const Node& want) {
    EXPECT_EQ(got.parent, want.parent);
    EXPECT_EQ(got.depth, want.depth);
    EXPECT_EQ(got.action.kind, want.action.kind);
    EXPECT_EQ(got.action.source, want.action.source);
    EXPECT_EQ(got.action.dest, want.action.dest);
    EXPECT_EQ(got.action.card, want.action.card);
    EXPECT_EQ(got.turns, want.turns);
    EXPECT_EQ(got.dealt, want.dealt);
}

TEST(SolveFrontier, NodesComeBackAsAddedWhetherTheyFitThePackedCodeOrNot) {
    struct Row {
        int line;
        Node node;
    };
    // The greatest of each field that packs, and one past it.
    const Row rows[] = {
        {__LINE__, {0, 0, {ActionKind::move, 0, 0, 0}, 0, false}},
        {__LINE__, {7, 12, {ActionKind::move, 127, 127, 255}, 127, true}},
        {__LINE__, {3, 4, {ActionKind::turn_up, 128, 0, 0}, 0, false}},
        {__LINE__, {3, 4, {ActionKind::move, 1, 128, 2}, 0, true}},
        {__LINE__, {3, 4, {ActionKind::move, 1, 2, 256}, 0, false}},
        {__LINE__, {3, 4, {ActionKind::deal, 5, 0, 0}, 128, true}},
        {__LINE__, {3, MAX_NODE_DEPTH, {ActionKind::redeal, 5, 0, 0}, 65535, true}},
        {__LINE__, {UINT32_MAX - 1, 9, {ActionKind::move, 900, 901, 70000}, 3, false}},
    };
    NodeStore store;
    // Past the first blocks, each row once more after every few plain nodes.
    std::vector<Node> added;
    for (uint32_t i = 0; i < 3 * NODE_BLOCK; i++) {
        const Row& row = rows[i % 8 == 0 ? (i / 8) % std::size(rows) : 0];
        Node node = row.node;
        if (i % 8 != 0) node.depth = i, node.parent = i / 2;
        ASSERT_TRUE(add_node(store, node));
        added.push_back(node);
    }
    ASSERT_EQ(store.size, added.size());
    for (uint32_t i = 0; i < added.size(); i++) {
        SCOPED_TRACE("node " + std::to_string(i) + ", row at line " +
                     std::to_string(rows[i % 8 == 0 ? (i / 8) % std::size(rows) : 0].line));
        expect_same(node_at(store, i), added[i]);
        EXPECT_EQ(node_parent(store, i), added[i].parent);
        EXPECT_EQ(node_depth(store, i), added[i].depth);
    }
    Node deeper{0, MAX_NODE_DEPTH + 1, {}, 0, false};
    EXPECT_FALSE(add_node(store, deeper));
    EXPECT_EQ(store.size, added.size());
}

TEST(SolveFrontier, DroppingTheLastNodeLeavesTheOthersAndFreesItsPlace) {
    NodeStore store;
    Node wide{0, 1, {ActionKind::move, 200, 1, 0}, 0, false};
    Node other{0, 2, {ActionKind::move, 300, 2, 1}, 0, false};
    // Up to the end of a block, so that dropping frees a whole block.
    for (uint32_t i = 0; i < NODE_BLOCK; i++)
        ASSERT_TRUE(add_node(store, {i, i, {ActionKind::move, 1, 2, 3}, 1, false}));
    size_t bytes = node_bytes(store), foreseen = node_bytes_after_add(store);
    ASSERT_TRUE(add_node(store, wide));
    EXPECT_GT(node_bytes(store), bytes);
    EXPECT_LE(node_bytes(store), foreseen);
    drop_last_node(store);
    EXPECT_EQ(store.size, NODE_BLOCK);
    EXPECT_EQ(store.blocks.size(), 1u);
    ASSERT_TRUE(add_node(store, other));
    expect_same(node_at(store, NODE_BLOCK), other);
    expect_same(node_at(store, NODE_BLOCK - 1),
                {NODE_BLOCK - 1, NODE_BLOCK - 1, {ActionKind::move, 1, 2, 3}, 1, false});
}

// Pops in the order of a heap by value, among equals the newest node first.
TEST(SolveFrontier, WaitingNodesComeOutByValueThenNewestFirst) {
    WaitingQueue queue;
    std::priority_queue<std::pair<int, uint32_t>> reference;
    std::mt19937 random;
    uint32_t node = 0;
    size_t bytes_when_empty = 0;
    // Rounds of the same pushes and pops over a few values, some stacks many blocks
    // deep, the queue emptied between rounds: the later ones use its blocks again.
    for (int round = 0; round < 3; round++) {
        random.seed(7);
        for (int step = 0; step < 20000; step++) {
            bool push = reference.empty() || random() % 3 != 0;
            if (push) {
                int value = static_cast<int>(random() % 5) * 100 - 200;
                waiting_push(queue, value, node);
                reference.push({value, node});
                node++;
            } else {
                ASSERT_FALSE(waiting_empty(queue));
                ASSERT_EQ(waiting_pop(queue), reference.top().second) << "step " << step;
                reference.pop();
            }
            ASSERT_EQ(queue.size, reference.size());
        }
        while (!reference.empty()) {
            ASSERT_EQ(waiting_pop(queue), reference.top().second);
            reference.pop();
        }
        EXPECT_TRUE(waiting_empty(queue));
        EXPECT_TRUE(queue.stacks.empty());
        if (round == 0) bytes_when_empty = waiting_bytes(queue);
        EXPECT_EQ(waiting_bytes(queue), bytes_when_empty) << "round " << round;
    }
    EXPECT_LE(waiting_bytes(queue), waiting_bytes_after_push(queue));
}

} // namespace
} // namespace qarn::test
