/*
 * Runs searches on throwaway tables while the engine's global state is set aside, and replays a
 * winning line on a second fresh table before trusting it. Actions name piles and cards by
 * position, not by pointer, so a line found on one copy can be played on another. Each scope
 * declares the state guard before its table, so the table is freed first and the state put back
 * last. The hint search walks a copied undo history backwards, and the seed search repeats the
 * deal search under one shared deadline.
 */
#include "solve/play_search.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "engine/actions.h"
#include "engine/history.h"

namespace qarn {

EngineStateAside::EngineStateAside() : kept(std::move(engine_state)) {
    // The move leaves the old state unspecified, so a fresh one is assigned to start the scope
    // from known values.
    engine_state = EngineState{};
}

EngineStateAside::~EngineStateAside() {
    engine_state = std::move(kept);
}

// The deck is made first because the table is dealt from it; the destructor releases them in the
// opposite order.
DealtTable::DealtTable(const GameRule& game, uint16_t seed)
    : deck(new_shuffled_deck(game, seed)), table(new_game_table(game, deck)) {}

DealtTable::~DealtTable() {
    free_game_table(table);
    free_cards(deck);
}

// The source's table becomes null, which leaves a single owner to free the piles.
TableCopy::TableCopy(TableCopy&& other) noexcept
    : table(std::exchange(other.table, nullptr)), cards(std::move(other.cards)),
      piles(std::move(other.piles)) {}

TableCopy::~TableCopy() {
    free_game_table(table);
}

Card* TableCopy::card(const Card* original) const {
    auto found = cards.find(original);
    return found == cards.end() ? nullptr : found->second;
}

Pile* TableCopy::pile(const Pile* original) const {
    auto found = piles.find(original);
    return found == piles.end() ? nullptr : found->second;
}

TableCopy copy_table(const Pile* table) {
    TableCopy copy;
    Pile* last = nullptr;
    for (const Pile* p = table; p; p = p->next) {
        // Linked at once, so that the copy frees whatever was made if a later
        // allocation fails.
        Pile* pile = new Pile;
        (last ? last->next : copy.table) = pile;
        last = pile;
        pile->rule = p->rule;
        pile->redeals = p->redeals;
        copy.piles.emplace(p, pile);
        Card* top = nullptr;
        // Starts at the placeholder, so it is copied and mapped like the other cards and history
        // entries that name it can be translated.
        for (const Card* c = p->cards; c; c = c->next) {
            Card* card = new_card(c->suit, c->rank);
            card->face_up = c->face_up;
            card->x = c->x;
            card->y = c->y;
            if (top) {
                top->next = card;
                card->prev = top;
            } else {
                pile->cards = card;
            }
            top = card;
            copy.cards.emplace(c, card);
        }
    }
    return copy;
}

Card* action_card(const Action& action, const std::vector<Pile*>& piles) {
    if (action.source >= piles.size()) return nullptr;
    Card* placeholder = piles[action.source]->cards;
    if (action.kind != ActionKind::move) return last_card(placeholder);
    // Places count from the card above the placeholder: action.card 0 is the bottom card, 2 the
    // third one up. Running off the end gives null.
    Card* c = placeholder->next;
    for (uint32_t i = 0; c && i < action.card; i++)
        c = c->next;
    return c;
}

bool replay_on_table(Pile* table, const std::vector<Action>& actions, bool utf8,
                     std::vector<std::string>* words) {
    std::vector<Pile*> piles = table_piles(table);
    for (const Action& a : actions) {
        // Described before it is applied, while the cards still lie where the action names them; a
        // refused action's words are therefore kept as well.
        if (words) words->push_back(describe_action(a, piles, utf8));
        if (!apply_action(a, piles, table)) return false;
    }
    return is_won(table);
}

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Negative once the deadline has passed.
double seconds_left(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

} // namespace

// Steps are linked by next, the entries of a step by group_next.
bool copy_history_steps(const HistoryEntry* stack, const TableCopy& copy,
                        std::unique_ptr<HistoryEntry>& into) {
    // Two cursors build the lists: next_step marks where the current step's first entry hangs,
    // slot moves along that step's group.
    std::unique_ptr<HistoryEntry>* next_step = &into;
    for (const HistoryEntry* step = stack; step; step = step->next.get()) {
        std::unique_ptr<HistoryEntry>* slot = next_step;
        for (const HistoryEntry* e = step; e; e = e->group_next.get()) {
            auto entry = std::make_unique<HistoryEntry>();
            entry->card = e->card ? copy.card(e->card) : nullptr;
            entry->prev = e->prev ? copy.card(e->prev) : nullptr;
            entry->face_up = e->face_up;
            entry->from_pile = e->from_pile ? copy.pile(e->from_pile) : nullptr;
            entry->to_pile = e->to_pile ? copy.pile(e->to_pile) : nullptr;
            entry->redeal_count = e->redeal_count;
            // A field that was null in the original may stay null; only a record that was set but
            // has no counterpart in the copy fails the entry.
            bool whole = (entry->card || !e->card) && (entry->prev || !e->prev) &&
                         (entry->from_pile || !e->from_pile) && (entry->to_pile || !e->to_pile);
            *slot = std::move(entry);
            if (!whole) return false;
            slot = &(*slot)->group_next;
        }
        // Only the first entry of a group carries the link to the next step.
        next_step = &(*next_step)->next;
    }
    return true;
}

SearchResult search_position(const Pile* table, const SearchLimits& limits) {
    SearchResult result;
    {
        EngineStateAside aside;
        TableCopy copy = copy_table(table);
        result = search_deal(copy.table, limits);
    }
    // The first copy was consumed by the search, so the replay starts from a new one with its own
    // fresh engine state.
    if (result.outcome == SearchOutcome::won) {
        EngineStateAside aside;
        TableCopy copy = copy_table(table);
        if (!replay_on_table(copy.table, result.solution, false))
            result.outcome = SearchOutcome::fault;
    }
    return result;
}

Hint find_hint(const Pile* table, const SearchLimits& limits) {
    // Taken before the first search, so that search and those after each undo share one allowance.
    Clock::time_point deadline = after(limits.seconds);
    Hint hint;
    SearchResult here = search_position(table, limits);
    // A table already won gives an empty line, so there is no action to offer and the outcome
    // stays none.
    if (here.outcome == SearchOutcome::won && !here.solution.empty()) {
        hint.outcome = HintOutcome::win;
        hint.action = here.solution.front();
    }
    if (here.outcome != SearchOutcome::not_winnable) return hint;
    hint.outcome = HintOutcome::no_win;
    // Back through the player's undo history on a copy of the table and of the
    // history: each undo leads to the position before the player's last step.
    EngineStateAside aside;
    // The table is copied first, since its maps translate the history's pointers. The player's
    // history is read from the state set aside, and the copy goes into the fresh state, where
    // undo() looks for it.
    TableCopy back = copy_table(table);
    if (!copy_history_steps(aside.kept.history.undo.get(), back, engine_state.history.undo))
        return hint;
    // Each pass undoes one more step, so a win after the second undo gives undo_steps 2. The
    // nested search sets this state aside and puts it back, so the remaining history survives for
    // the next undo.
    for (int steps = 1; undo(); steps++) {
        SearchLimits rest = limits;
        rest.seconds = seconds_left(deadline);
        if (rest.seconds <= 0) break;
        SearchResult r = search_position(back.table, rest);
        if (r.outcome == SearchOutcome::won) {
            hint.outcome = HintOutcome::no_win_undo;
            hint.undo_steps = steps;
            break;
        }
        // An undecided position ends the walk, leaving the answer at no_win.
        if (r.outcome != SearchOutcome::not_winnable) break;
    }
    return hint;
}

SearchResult search_seed(const GameRule& game, uint16_t seed, const SearchLimits& limits) {
    EngineStateAside aside;
    SearchResult result;
    {
        DealtTable deal(game, seed);
        result = search_deal(deal.table, limits);
    }
    if (result.outcome == SearchOutcome::won) {
        DealtTable deal(game, seed);
        clear_history();
        if (!replay_on_table(deal.table, result.solution, false))
            result.outcome = SearchOutcome::fault;
        // Cleared while the deal still exists, so that no history entry outlives the cards it
        // points to.
        clear_history();
    }
    return result;
}

WinnableSeed find_winnable_seed(const GameRule& game, uint16_t first, double seconds,
                                const SearchLimits& per_seed,
                                const std::function<void(int tried)>& progress) {
    Clock::time_point deadline = after(seconds);
    WinnableSeed found;
    found.seed = first;
    for (;;) {
        if (progress) progress(found.tried);
        SearchLimits limits = per_seed;
        // With 10 seconds allowed per seed and 4 left in all, the seed gets 4.
        limits.seconds = std::min(per_seed.seconds, seconds_left(deadline));
        SearchResult r = search_seed(game, found.seed, limits);
        found.tried++;
        if (r.outcome == SearchOutcome::won) {
            found.won = true;
            return found;
        }
        bool stopped = per_seed.stop_flag && *per_seed.stop_flag;
        // Checked only after a search, so at least one seed is tried and a win is kept even if the
        // stop flag was raised meanwhile. The count ends the loop once all 65536 seeds have been
        // tried, before the seed moves on.
        if (stopped || seconds_left(deadline) <= 0 || found.tried >= 65536) return found;
        // The cast wraps 65535 round to 0.
        found.seed = static_cast<uint16_t>(found.seed + 1);
    }
}

} // namespace qarn
