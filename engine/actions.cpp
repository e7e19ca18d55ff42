#include "engine/actions.h"

#include "engine/engine_state.h"
#include "engine/history.h"
#include "engine/moves.h"

namespace qarn {

namespace {

// What turn_stock does; with `accepted`, for a turn that the engine accepted from
// this very position before, whose moves are not judged again. With `only`, the one
// pile of the stock's `to` kind, which is not looked for on the table.
// `onto`, where it is given, is the top card of `only`.
bool deal_from_stock(Card* top, Pile* stock, Pile* table, bool accepted, Pile* only = nullptr,
                     Card* onto = nullptr) {
    const PileRule& rule = *stock->rule;
    int dealt = 0;
    while (dealt < rule.turn && !is_placeholder(top)) {
        bool found = false;
        for (Pile* p = only ? only : table; p; p = only ? nullptr : p->next) {
            if (pile_kind(p) != rule.to) continue;
            found = true;
            if (pile_empty(stock)) return true;
            Card* below = top->prev;
            if (accepted) {
                move_cards_accepted(p, top, stock, onto);
                onto = onto ? top : nullptr; // the top of `only` now
            } else if (!move_cards(p, top, stock, table)) {
                if (dealt > 0) undo();
                clear_redo();
                return false;
            }
            if (dealt > 0) merge_last_entries();
            top->face_up = 1;
            dealt++;
            top = below;
        }
        if (!found) break;
    }
    return dealt >= 1;
}

} // namespace

bool turn_stock(Card* top, Pile* stock, Pile* table) {
    return deal_from_stock(top, stock, table, false);
}

void turn_stock_accepted(Card* top, Pile* stock, Pile* table, Pile* only, Card* onto) {
    deal_from_stock(top, stock, table, true, only, onto);
}

bool redeal_stock(Pile* stock, Pile* table) {
    if (stock->rule->redeal >= 0 && stock->redeals >= stock->rule->redeal)
        return refuse(MSG_NO_MORE_REDEALS);
    Pile* waste = table;
    while (waste && pile_kind(waste) != PileKind::waste)
        waste = waste->next;
    if (!waste) return refuse(MSG_NO_MORE_REDEALS);

    stock->redeals++;
    HistoryEntry& entry = new_history_entry();
    entry.from_pile = stock;
    entry.to_pile = waste;

    // The waste's top card goes onto the stock's top, its bottom card on top of all.
    entry.redeal_count = move_pile_reversed(waste, stock, false);
    engine_state.score -= 50;
    return true;
}

bool turn_up(Card* card) {
    if (card->next || card->face_up || is_placeholder(card)) return false;
    engine_state.score += 5;
    HistoryEntry& entry = new_history_entry();
    entry.card = card;
    entry.face_up = 0;
    card->face_up = 1;
    return true;
}

namespace {

bool move_to_kind(PileKind kind, Card* card, Pile* source, Pile* table) {
    for (Pile* p = table; p; p = p->next)
        if (pile_kind(p) == kind && move_cards(p, card, source, table)) return true;
    return false;
}

} // namespace

bool move_to_foundation(Card* card, Pile* source, Pile* table) {
    return move_to_kind(PileKind::foundation, card, source, table);
}

bool move_to_cell(Card* card, Pile* source, Pile* table) {
    return move_to_kind(PileKind::cell, card, source, table);
}

bool auto_step(Pile* table) {
    for (Pile* q = table; q; q = q->next) {
        if (pile_kind(q) == PileKind::foundation || pile_kind(q) == PileKind::stock) continue;
        if (pile_empty(q)) continue;
        Card* top = last_card(q->cards);
        if (turn_up(top)) return true;
        for (Pile* p = table; p; p = p->next) {
            if (pile_kind(p) != PileKind::foundation) continue;
            if (p->rule->move_group == MoveGroup::one) {
                if (move_cards(p, top, q, table)) return true;
                continue;
            }
            for (Card* c = top; !is_placeholder(c) && c->face_up; c = c->prev)
                if (move_cards(p, c, q, table)) return true;
        }
    }
    return false;
}

bool is_won(const Pile* table) {
    for (const Pile* p = table; p; p = p->next) {
        RankRule win = p->rule->win_rank;
        if (win != RankRule::none && !rank_matches(last_card(p->cards), win)) return false;
    }
    return true;
}

} // namespace qarn
