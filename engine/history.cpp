#include "engine/history.h"

#include <utility>
#include <vector>

#include "engine/engine_state.h"

namespace qarn {

namespace {

// Releases a chain of entries linked by next and group_next in a loop. An entry
// with an older entry of its step is rotated so that the older entry comes first
// and takes the rest below it; an entry without one is released on its own.
void release_entries(std::unique_ptr<HistoryEntry> entry) {
    while (entry) {
        if (entry->group_next) {
            std::unique_ptr<HistoryEntry> older = std::move(entry->group_next);
            entry->group_next = std::move(older->next);
            older->next = std::move(entry);
            entry = std::move(older);
        } else {
            std::unique_ptr<HistoryEntry> below = std::move(entry->next);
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
    // The newest undone entry's record is used again where it stands alone in its
    // step: undo followed by a new action is the solver's every step.
    std::unique_ptr<HistoryEntry>& redo = engine_state.history.redo;
    std::unique_ptr<HistoryEntry> entry;
    if (redo && !redo->group_next) {
        entry = pop(redo); // with neither entries below nor others of its step
        entry->card = entry->prev = nullptr;
        entry->face_up = 0;
        entry->from_pile = entry->to_pile = nullptr;
        entry->redeal_count = 0;
    }
    clear_redo();
    push(engine_state.history.undo, entry ? std::move(entry) : std::make_unique<HistoryEntry>());
    return *engine_state.history.undo;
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
    release_entries(std::move(engine_state.history.redo));
}

void clear_history() {
    release_entries(std::move(engine_state.history.undo));
    clear_redo();
}

} // namespace qarn
