// The history of the current deal: undo and redo stacks of self-inverting entries.
// The engine owns both stacks; entries are released when a stack is emptied.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

struct HistoryEntry {
    std::unique_ptr<HistoryEntry> next;  // the entry below this one on its stack
    Card* card = nullptr;       // the card whose place or face the entry changes
    Card* prev = nullptr;       // where the card goes when applied; null for a face change
    uint8_t face_up = 0;        // the face the card gets when applied
    Pile* from_pile = nullptr;  // redeal entries: the pile whose cards leave
    Pile* to_pile = nullptr;    // redeal entries: the pile that receives them
    std::unique_ptr<HistoryEntry> group_next;  // the next older entry of the same step
};

struct History {
    std::unique_ptr<HistoryEntry> undo;  // newest step first
    std::unique_ptr<HistoryEntry> redo;
};

} // namespace qarn
