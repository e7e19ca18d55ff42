/*
 * Packs search nodes into fixed-size blocks and keeps the numbers of those still to be expanded in
 * one stack per value. add_node gives a node the next number, and node_at rebuilds it from its
 * packed words or, for a wide one, from the separate array. The queue holds node numbers alone and
 * takes blocks from a free list before it makes new ones. The byte counts give what each structure
 * holds and what one more entry could bring it to.
 */
#include "solve/frontier.h"

namespace qarn {

namespace {

// A packed code: the action's kind in bits 0-1, its source in 2-8, its destination in
// 9-15, its card in 16-23, the turns in 24-30; with bit 31 set, the rest is the
// node's place among the wide ones.
constexpr uint32_t WIDE = 1u << 31;
constexpr uint32_t PILE_LIMIT = 1u << 7, CARD_LIMIT = 1u << 8, TURNS_LIMIT = 1u << 7;

// The kind is not tested here: ActionKind values must stay within 0 to 3, or they would run into
// the source's bits. A source of 127 still fits; 128 makes the node wide.
bool fits(const Node& node) {
    const Action& a = node.action;
    return a.source < PILE_LIMIT && a.dest < PILE_LIMIT && a.card < CARD_LIMIT &&
           node.turns < TURNS_LIMIT;
}

NodeStore::Packed& packed_at(NodeStore& store, uint32_t i) {
    return store.blocks[i / NODE_BLOCK][i % NODE_BLOCK];
}

} // namespace

bool add_node(NodeStore& store, const Node& node) {
    if (store.size == UINT32_MAX || node.depth > MAX_NODE_DEPTH) return false;
    uint32_t code;
    if (fits(node)) {
        const Action& a = node.action;
        // Kind 1, source 3, destination 5, card 10 and 2 turns give 1 + 12 + 2560 + 655360 +
        // 33554432 = 34212365.
        code = static_cast<uint32_t>(a.kind) | a.source << 2 | a.dest << 9 | a.card << 16 |
               uint32_t{node.turns} << 24;
    } else {
        if (store.wide.size() >= WIDE) return false;
        code = WIDE | static_cast<uint32_t>(store.wide.size());
        store.wide.push_back({node.action, node.turns});
    }
    // The size is a multiple of NODE_BLOCK just when every block is full, or when there is none
    // yet.
    if (store.size % NODE_BLOCK == 0) store.blocks.emplace_back(new NodeStore::Packed[NODE_BLOCK]);
    packed_at(store, store.size++) = {node.parent, node.depth | (node.dealt ? WIDE : 0), code};
    return true;
}

void drop_last_node(NodeStore& store) {
    uint32_t code = packed_at(store, --store.size).code;
    // Wide entries are added in node order, so the last one belongs to the last node.
    if (code & WIDE) store.wide.pop_back();
    // The node taken back was the first of its block, so add_node will make that block anew.
    if (store.size % NODE_BLOCK == 0) store.blocks.pop_back();
}

Node node_at(const NodeStore& store, uint32_t i) {
    const NodeStore::Packed& p = store.blocks[i / NODE_BLOCK][i % NODE_BLOCK];
    Node node;
    node.parent = p.parent;
    node.depth = p.depth_dealt & MAX_NODE_DEPTH;
    node.dealt = (p.depth_dealt & WIDE) != 0;
    if (p.code & WIDE) {
        const NodeStore::Wide& w = store.wide[p.code & ~WIDE];
        node.action = w.action;
        node.turns = w.turns;
    } else {
        node.action = {static_cast<ActionKind>(p.code & 3), p.code >> 2 & (PILE_LIMIT - 1),
                       p.code >> 9 & (PILE_LIMIT - 1), p.code >> 16 & (CARD_LIMIT - 1)};
        node.turns = static_cast<uint16_t>(p.code >> 24 & (TURNS_LIMIT - 1));
    }
    return node;
}

size_t node_bytes(const NodeStore& store) {
    return store.blocks.size() * (NODE_BLOCK * sizeof(NodeStore::Packed)) +
           store.blocks.capacity() * sizeof(store.blocks[0]) +
           store.wide.capacity() * sizeof(NodeStore::Wide);
}

size_t node_bytes_after_add(const NodeStore& store) {
    size_t bytes = node_bytes(store);
    // A new block, and the arrays of blocks and of wide nodes doubled, the old ones
    // held while they are copied.
    if (store.size % NODE_BLOCK == 0)
        bytes += NODE_BLOCK * sizeof(NodeStore::Packed) +
                 2 * (store.blocks.capacity() + 1) * sizeof(store.blocks[0]);
    // The next node is not known here, so it is counted as if it were wide.
    if (store.wide.size() == store.wide.capacity())
        bytes += 2 * (store.wide.capacity() + 1) * sizeof(NodeStore::Wide);
    return bytes;
}

namespace {

constexpr uint32_t BLOCK_WORDS = WAITING_BLOCK + 1;
constexpr size_t CHUNK_BYTES = size_t{WAITING_CHUNK} * BLOCK_WORDS * sizeof(uint32_t);
// What a std::map spends on each entry besides the entry itself, at most.
constexpr size_t MAP_NODE_BYTES = 48;

uint32_t* block_at(WaitingQueue& queue, uint32_t b) {
    return &queue.chunks[b / WAITING_CHUNK][size_t{b % WAITING_CHUNK} * BLOCK_WORDS];
}

uint32_t new_block(WaitingQueue& queue, uint32_t below) {
    uint32_t b = queue.free_blocks;
    if (b != WaitingQueue::NONE) {
        // Word 0 of a free block links to the next free one; in a stack the same word links to the
        // block below.
        queue.free_blocks = block_at(queue, b)[0];
    } else {
        if (queue.blocks % WAITING_CHUNK == 0)
            queue.chunks.emplace_back(new uint32_t[WAITING_CHUNK * BLOCK_WORDS]);
        b = queue.blocks++;
    }
    block_at(queue, b)[0] = below;
    return b;
}

} // namespace

void waiting_push(WaitingQueue& queue, int value, uint32_t node) {
    WaitingQueue::Stack& stack = queue.stacks[value];
    if (stack.top == WaitingQueue::NONE || stack.count == WAITING_BLOCK) {
        stack.top = new_block(queue, stack.top);
        stack.count = 0;
    }
    block_at(queue, stack.top)[1 + stack.count++] = node;
    queue.size++;
}

uint32_t waiting_pop(WaitingQueue& queue) {
    auto it = std::prev(queue.stacks.end());
    WaitingQueue::Stack& stack = it->second;
    uint32_t* block = block_at(queue, stack.top);
    // Nodes lie in words 1 to count, so the count before the decrement is the index of the newest.
    uint32_t node = block[stack.count--];
    queue.size--;
    if (stack.count == 0) {
        uint32_t below = block[0];
        block[0] = queue.free_blocks;
        queue.free_blocks = stack.top;
        stack.top = below;
        // A block is covered only once it is full, so the one uncovered holds 255 nodes. After 256
        // pushes of one value, the first pop empties the second block and sets the count back to
        // 255.
        stack.count = WAITING_BLOCK;
        // No value may stay in the map without nodes, since the next pop takes the map's last
        // entry unchecked.
        if (below == WaitingQueue::NONE) queue.stacks.erase(it);
    }
    return node;
}

size_t waiting_bytes(const WaitingQueue& queue) {
    return queue.chunks.size() * CHUNK_BYTES + queue.chunks.capacity() * sizeof(queue.chunks[0]) +
           queue.stacks.size() * (sizeof(WaitingQueue::Stack) + sizeof(int) + MAP_NODE_BYTES);
}

size_t waiting_bytes_after_push(const WaitingQueue& queue) {
    // A new value, a new chunk and the array of chunks doubled, the old one held while
    // it is copied.
    return waiting_bytes(queue) + sizeof(WaitingQueue::Stack) + sizeof(int) + MAP_NODE_BYTES +
           CHUNK_BYTES + 2 * (queue.chunks.capacity() + 1) * sizeof(queue.chunks[0]);
}

} // namespace qarn
