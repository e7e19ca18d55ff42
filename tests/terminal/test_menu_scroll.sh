#!/bin/bash
# The Game menu of the bundled configuration (32 games) at 80x24: the drop-down keeps
# its border on the screen, shows 21 items with an arrow where more lie below or
# above, scrolls with the highlight, and its last item (Yukon) is reached by keys, by
# a click on the arrow and by the wheel, and then chosen.
. "$(dirname "$0")/lib.sh"

# The drop-down of the Game menu: columns 12 to 36, its arrows in column 24.
BOX_LEFT=12 ARROW=24

# yukon_dealt: Yukon (a seed from the clock; no stock: a face-up card of its first
# tableau pile at the top left, a foundation at layout column 7) replaced the
# Klondike of seed 1 (its stock's back there), and the drop-down is gone.
yukon_dealt() {
    qt_wait_cells 2 57 7 "┌A────┐"
    qt_wait_cells 2 1 1 "┌"
    qt_wait_row_is 1 ""
    qt_send q
    qt_expect_exit 0
    qt_tmux kill-session -t app
}

open_game_menu() {
    qt_start -y 24 -- "$QARN_BINARY" -c "$QARN_SOURCE_DIR/qarnrc" -s 1 klondike
    qt_wait_row 23 "Score: 0"
    qt_wait_cells 2 1 7 "╔═════╗"
    qt_send M-g
    qt_wait_cells 2 $BOX_LEFT 25 "│ Alaska                │"
    qt_expect_same "the bottom border" "└───────────▼───────────┘" "$(qt_cells 23 $BOX_LEFT 25)"
    qt_expect_same "the top border" "┌───────────────────────┐" "$(qt_cells 1 $BOX_LEFT 25)"
    qt_row_reversed 2 || qt_fail "the first item is not highlighted"
}

open_game_menu
qt_pass "the drop-down keeps its border on the screen with an arrow to more items"

qt_send Up
qt_wait_cells 22 $BOX_LEFT 25 "│ Yukon                 │"
qt_poll "Yukon highlighted" qt_row_reversed 22
qt_expect_same "the top border" "┌───────────▲───────────┐" "$(qt_cells 1 $BOX_LEFT 25)"
qt_expect_same "the bottom border" "└───────────────────────┘" "$(qt_cells 23 $BOX_LEFT 25)"
qt_send Down
qt_wait_cells 2 $BOX_LEFT 25 "│ Alaska                │"
qt_poll "Alaska highlighted" qt_row_reversed 2
for _ in $(seq 21); do qt_send Down; done
qt_wait_cells 22 $BOX_LEFT 25 "│ Spider (one suit)     │"
qt_poll "the 22nd game highlighted on the last row" qt_row_reversed 22
for _ in $(seq 21); do qt_send Up; done
qt_wait_cells 2 $BOX_LEFT 25 "│ Alaska                │"
qt_poll "Alaska highlighted again" qt_row_reversed 2
qt_send Up Enter
yukon_dealt
qt_pass "keys scroll the list with the highlight and reach the last game"

open_game_menu
qt_click_left $ARROW 23
qt_wait_cells 22 $BOX_LEFT 25 "│ Yukon                 │"
qt_expect_same "the top border" "┌───────────▲───────────┐" "$(qt_cells 1 $BOX_LEFT 25)"
qt_click_left 16 22
yukon_dealt
qt_pass "a click on the arrow scrolls, a click on the last game chooses it"

open_game_menu
for _ in $(seq 12); do qt_tmux send-keys -t app -l $'\e[<65;20;10M'; done
qt_wait_cells 22 $BOX_LEFT 25 "│ Yukon                 │"
qt_poll "the highlight kept in view" qt_row_reversed 2
qt_tmux send-keys -t app -l $'\e[<64;20;10M'
qt_wait_cells 22 $BOX_LEFT 25 "│ Whitehead             │"
qt_tmux send-keys -t app -l $'\e[<65;20;10M'
qt_wait_cells 22 $BOX_LEFT 25 "│ Yukon                 │"
qt_click_left 16 22
yukon_dealt
qt_pass "the wheel scrolls the list to the last game, which a click chooses"
