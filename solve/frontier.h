// What a search keeps of the positions it has met besides their hashes: each one as a
// node, a link to the position it was reached from and the action that led there,
// packed into twelve bytes in blocks that never move; and the nodes still waiting to
// be expanded, the most promising first and among equals the newest, as stacks of
// node numbers per value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "solve/action.h"

namespace qarn {

// One position met: how it was reached from its parent, by `turns` deals and redeals
// of a cycling stock and then the action. Its depth counts the engine's history
// entries on the path from the deal.
struct Node {
    uint32_t parent = 0;
    uint32_t depth = 0;
    Action action;
    uint16_t turns = 0;
    // Reached by a stock action where stock actions commute with other moves: only
    // stock actions and moves off the waste are tried from it.
    bool dealt = false;
};

// The nodes of a search, numbered from 0 in the order they were added.
struct NodeStore {
    struct Packed {
        uint32_t parent;
        uint32_t depth_dealt; // the depth, and `dealt` in the top bit
        uint32_t code;        // the action and turns, or the place of a wide node
    };
    std::vector<std::unique_ptr<Packed[]>> blocks;
    // Nodes whose piles, card or turns do not fit the packed code, in full.
    struct Wide {
        Action action;
        uint16_t turns;
    };
    std::vector<Wide> wide;
    uint32_t size = 0;
};

// The nodes in a block: a power of two.
constexpr uint32_t NODE_BLOCK = 1u << 12;
// The greatest depth a node may have.
constexpr uint32_t MAX_NODE_DEPTH = (1u << 31) - 1;

// Adds a node; false, with nothing added, when there are as many as a number can
// count or the depth is past MAX_NODE_DEPTH.
bool add_node(NodeStore& store, const Node& node);
// Takes back the node added last.
void drop_last_node(NodeStore& store);
// Node `i`, as it was added.
Node node_at(const NodeStore& store, uint32_t i);
inline uint32_t node_parent(const NodeStore& store, uint32_t i) {
    return store.blocks[i / NODE_BLOCK][i % NODE_BLOCK].parent;
}
inline uint32_t node_depth(const NodeStore& store, uint32_t i) {
    return store.blocks[i / NODE_BLOCK][i % NODE_BLOCK].depth_dealt & MAX_NODE_DEPTH;
}
// Bytes held by the store, and what it would hold with one more node.
size_t node_bytes(const NodeStore& store);
size_t node_bytes_after_add(const NodeStore& store);

// The nodes waiting to be expanded. Every node pushed is newer (numbered higher) than
// any pushed before, so among the nodes of one value the newest is the top of that
// value's stack.
struct WaitingQueue {
    static constexpr uint32_t NONE = UINT32_MAX;
    // A stack of the nodes of one value, in blocks linked from the newest down.
    struct Stack {
        uint32_t top = NONE; // its newest block
        uint32_t count = 0;  // nodes in that block
    };
    std::map<int, Stack> stacks; // the values with nodes waiting
    // The blocks, each the block below it and then its nodes, in chunks that never move.
    std::vector<std::unique_ptr<uint32_t[]>> chunks;
    uint32_t free_blocks = NONE; // the first of the blocks no stack holds, linked
    uint32_t blocks = 0;         // blocks made
    size_t size = 0;
};

// Nodes in a block of a stack, and blocks in a chunk.
constexpr uint32_t WAITING_BLOCK = 255;
constexpr uint32_t WAITING_CHUNK = 64;

void waiting_push(WaitingQueue& queue, int value, uint32_t node);
// Takes out the node of the greatest value, of those the newest; the queue holds one.
uint32_t waiting_pop(WaitingQueue& queue);
inline bool waiting_empty(const WaitingQueue& queue) {
    return queue.size == 0;
}
// The value of the node that waiting_pop takes out next; the queue holds one.
inline int waiting_top_value(const WaitingQueue& queue) {
    return std::prev(queue.stacks.end())->first;
}
// Bytes held by the queue, and what it could hold after one more push.
size_t waiting_bytes(const WaitingQueue& queue);
size_t waiting_bytes_after_push(const WaitingQueue& queue);

} // namespace qarn
