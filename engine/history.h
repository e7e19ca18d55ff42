// The history of the current deal: undo and redo stacks of self-inverting entries.
// The engine owns both stacks; entries are released when a stack is emptied.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/card.h"
#include "engine/table.h"

namespace qarn {

struct HistoryEntry {
    std::unique_ptr<HistoryEntry> next; // the entry below this one on its stack
    Card* card = nullptr;               // the card whose place or face the entry changes
    Card* prev = nullptr;               // where the card goes when applied; null for a face change
    uint8_t face_up = 0;                // the face the card gets when applied
    Pile* from_pile = nullptr;          // redeal entries: the pile whose cards leave
    Pile* to_pile = nullptr;            // redeal entries: the pile that receives them
    int redeal_count = 0;               // redeal entries: how many cards move
    std::unique_ptr<HistoryEntry> group_next; // the next older entry of the same step

    HistoryEntry() = default;
    HistoryEntry(const HistoryEntry&) = delete;
    HistoryEntry& operator=(const HistoryEntry&) = delete;
    // Releases the entries below and the rest of the step without deep recursion.
    ~HistoryEntry();
};

// The most records of released entries kept for new ones.
constexpr size_t SPARE_ENTRIES = 1024;

struct History {
    std::unique_ptr<HistoryEntry> undo; // newest step first
    std::unique_ptr<HistoryEntry> redo;
    // Records of undone entries that a new action cleared, kept for the next entries
    // (linked by next): play that undoes and acts again then allocates little.
    std::unique_ptr<HistoryEntry> spare;
    size_t spare_count = 0;
};

// A blank entry on top of the undo stack, for the caller to fill in; the redo stack
// is emptied first. The entry belongs to the history.
HistoryEntry& new_history_entry();
// Joins the two newest steps of the undo stack into one (the newest first).
void merge_last_entries();
// Performs the entry's change and rewrites it so that applying it again reverts it.
void apply_entry(HistoryEntry& entry);
// Reverts the newest step (score -20); false when there is nothing to undo.
bool undo();
// Reapplies the newest undone step (score +20); false when there is nothing to redo.
bool redo();
// Empties the redo stack.
void clear_redo();
// Empties both stacks; called when a deal starts.
void clear_history();

} // namespace qarn
