/*
 * Asks the solver for a way to win and turns its answer into a message and, for a win, a prepared
 * action. The search runs between switching the input watch on and off, and the screen is put back
 * before the outcome is shown. prepare_action leaves its result in view_state, where the play
 * loop's Enter and space keys pick it up.
 */
#include "app/hint.h"

#include <vector>

#include "app/cursor.h"
#include "config/config_file.h"
#include "screen/dialogs.h"
#include "screen/terminal.h"
#include "screen/view_state.h"
#include "solve/play_search.h"

namespace qarn {

namespace {

void prepare_action(Pile* table, const Action& action) {
    std::vector<Pile*> piles = table_piles(table);
    Card* card = action_card(action, piles);
    if (!card) return;
    ViewState& v = view_state;
    if (action.kind == ActionKind::move && action.dest < piles.size()) {
        v.selected_card = card;
        v.selected_pile = piles[action.source];
        // An empty pile still has its first record, so the cursor has a place to go.
        cursor_to_card(last_card(piles[action.dest]->cards));
    } else {
        // Drops an older selection, which Enter would otherwise still move.
        v.selected_card = nullptr;
        v.selected_pile = nullptr;
        cursor_to_card(card);
    }
}

} // namespace

void give_hint(Pile* table, DealStatus status) {
    status.note = "Thinking...";
    draw_deal_status(status);
    term_cursor_visibility(0); // the cursor would wait at the end of the note
    term_refresh();
    SearchLimits limits;
    limits.seconds = HINT_SECONDS;
    limits.stop_flag = term_watch_input();
    Hint found = find_hint(table, limits);
    // Read before the watch that supplies the flag is ended.
    bool stopped = *limits.stop_flag != 0;
    term_stop_watching_input();
    term_cursor_visibility(settings.alt_cursor ? 0 : 1);
    term_erase(); // the next frame draws the status row without the note
    switch (found.outcome) {
    case HintOutcome::win:
        prepare_action(table, found.action);
        show_message("Hint: %s", describe_action(found.action, table_piles(table), true).c_str());
        break;
    case HintOutcome::no_win: show_message("No win from here"); break;
    case HintOutcome::no_win_undo:
        show_message("No win from here: undo %d moves", found.undo_steps);
        break;
    case HintOutcome::none:
        // After a key press nothing is shown, as the player has already moved on.
        if (!stopped) show_message("No hint found");
        break;
    }
}

} // namespace qarn
