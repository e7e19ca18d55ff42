#include "engine/history.h"

#include <utility>
#include <vector>

#include "engine/engine_state.h"

namespace qarn {

namespace {

// Releases a chain of entries linked by next and group_next in a loop. An entry
// with an older entry of its step is rotated so that the older entry comes first
// and takes the rest below it; an entry without one is released on its own.
// With `keep`, each record goes to its spares while they have room.
void release_entries(std::unique_ptr<HistoryEntry> entry, History* keep = nullptr) {
    while (entry) {
        if (entry->group_next) {
            std::unique_ptr<HistoryEntry> older = std::move(entry->group_next);
            entry->group_next = std::move(older->next);
            older->next = std::move(entry);
            entry = std::move(older);
        } else {
            std::unique_ptr<HistoryEntry> below = std::move(entry->next);
            if (keep && keep->spare_count < SPARE_ENTRIES) {
                entry->next = std::move(keep->spare);
                keep->spare = std::move(entry);
                keep->spare_count++;
            }
            entry.reset();
            entry = std::move(below);
        }
    }
}

void apply_redeal(HistoryEntry& entry) {
    if (pile_kind(entry.from_pile) == PileKind::stock) {
        entry.from_pile->redeals--;
        engine_state.score += 50;
    } else {
        entry.to_pile->redeals++;
        engine_state.score -= 50;
    }
    // Exactly the cards the redeal moved: a stock that was not empty keeps its own.
    move_pile_reversed(entry.from_pile, entry.to_pile,
                       pile_kind(entry.from_pile) == PileKind::stock, entry.redeal_count);
    std::swap(entry.from_pile, entry.to_pile);
}

// Takes the newest step off a stack.
std::unique_ptr<HistoryEntry> pop(std::unique_ptr<HistoryEntry>& stack) {
    std::unique_ptr<HistoryEntry> step = std::move(stack);
    stack = std::move(step->next);
    return step;
}

void push(std::unique_ptr<HistoryEntry>& stack, std::unique_ptr<HistoryEntry> step) {
    step->next = std::move(stack);
    stack = std::move(step);
}

} // namespace

HistoryEntry::~HistoryEntry() {
    release_entries(std::move(next));
    release_entries(std::move(group_next));
}

HistoryEntry& new_history_entry() {
    History& history = engine_state.history;
    clear_redo();
    std::unique_ptr<HistoryEntry> entry;
    if (history.spare) {
        entry = pop(history.spare);
        history.spare_count--;
        entry->card = entry->prev = nullptr;
        entry->face_up = 0;
        entry->from_pile = entry->to_pile = nullptr;
        entry->redeal_count = 0;
    } else {
        entry = std::make_unique<HistoryEntry>();
    }
    push(history.undo, std::move(entry));
    return *history.undo;
}

void merge_last_entries() {
    std::unique_ptr<HistoryEntry>& newest = engine_state.history.undo;
    if (!newest || !newest->next) return;
    std::unique_ptr<HistoryEntry> absorbed = std::move(newest->next);
    newest->next = std::move(absorbed->next);
    // The absorbed step is older than every entry of the newest one.
    HistoryEntry* last = newest.get();
    while (last->group_next)
        last = last->group_next.get();
    last->group_next = std::move(absorbed);
}

void apply_entry(HistoryEntry& entry) {
    if (entry.from_pile) {
        apply_redeal(entry);
        return;
    }
    Card* card = entry.card;
    uint8_t face_up = card->face_up;
    Card* prev = card->prev;
    card->face_up = entry.face_up;
    if (entry.prev) {
        append_cards(entry.prev, card);
        entry.prev = prev;
    }
    entry.face_up = face_up;
}

bool undo() {
    History& history = engine_state.history;
    if (!history.undo) return false;
    std::unique_ptr<HistoryEntry> step = pop(history.undo);
    for (HistoryEntry* e = step.get(); e; e = e->group_next.get())
        apply_entry(*e);
    push(history.redo, std::move(step));
    engine_state.score -= 20;
    return true;
}

bool redo() {
    History& history = engine_state.history;
    if (!history.redo) return false;
    std::unique_ptr<HistoryEntry> step = pop(history.redo);
    std::vector<HistoryEntry*> entries;
    for (HistoryEntry* e = step.get(); e; e = e->group_next.get())
        entries.push_back(e);
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        apply_entry(**e);
    push(history.undo, std::move(step));
    engine_state.score += 20;
    return true;
}

void clear_redo() {
    release_entries(std::move(engine_state.history.redo), &engine_state.history);
}

void clear_history() {
    History& history = engine_state.history;
    release_entries(std::move(history.undo));
    release_entries(std::move(history.redo));
    release_entries(std::move(history.spare));
    history.spare_count = 0;
}

} // namespace qarn
