#!/bin/bash
# Clicks act when they arrive: a right click 50 ms after a left click moves the card
# the left one selected; a double click on an ace sends it home; the wheel moves the
# cursor down a column longer than the screen, the table scrolls with it, and the
# column's top card can then be clicked and moved.
. "$(dirname "$0")/lib.sh"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 1 dump
qt_wait_row 24 "Score: 0"
# The plain theme: stock at (2, 1), waste at (8, 1), the foundation at (20, 1).
for i in 1 2 3; do
    qt_click_left 2 2
    qt_wait_cells 1 7 1 "┌"
    card=$(qt_cells 1 7 5)
    qt_click_left 8 2
    sleep 0.05
    qt_click_right 20 2
    qt_wait_cells 1 19 5 "$card"
    qt_wait_cells 1 7 5 "[   ]"
done
qt_pass "a right click 50 ms after a left click moves the selected card"
qt_tmux kill-session -t app

# Mini Klondike, seed 1: the ace of spades on top of tableau 3 (screen row 7 from
# column 13), the first foundation at row 1, column 13.
qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 1 mini
qt_wait_cells 7 13 5 "┌A♠─┐"
click=$'\e[<0;15;8M\e[<0;15;8m'
qt_tmux send-keys -t app -l "$click$click"
qt_wait_cells 1 13 5 "┌A♠─┐"
qt_wait_row 24 "Score: 10"
qt_pass "a double click sends an ace home"
qt_send q y
qt_expect_exit 0
qt_tmux kill-session -t app

# A column of 30 cards (fixture game "long"), 3 rows each, from screen row 1: its top
# card, the one row with a face's middle in column 1, lies below the screen.
middle_row() { qt_capture | grep -n '^ │   │' | head -n 1 | cut -d: -f1; }
printf 'include %s\ngame_dir %s\n' "$FIXTURES/qarnrc" "$FIXTURES/long_games" >"$QT_DIR/qarnrc"
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 long
qt_wait_row 24 "Score: 0"
qt_wait_cells 23 1 1 "┌"
[ -z "$(middle_row)" ] || qt_fail "the top card is on the screen before scrolling"
for i in $(seq 40); do qt_tmux send-keys -t app -l $'\e[<65;30;10M'; done
qt_poll "the top card of the long column" test -n "$(middle_row)"
qt_wait_still
top=$(($(middle_row) - 2))
label=$(qt_cells "$top" 1 5)
qt_click_left 3 "$top"
qt_poll "the top card selected" qt_row_reversed "$top"
for i in $(seq 40); do qt_tmux send-keys -t app -l $'\e[<64;30;10M'; done
qt_wait_cells 1 13 5 "[   ]"
qt_click_right 14 1
qt_wait_cells 1 13 5 "$label"
qt_pass "the wheel scrolls a long column into view; its top card is clicked and moved"
qt_send q y
qt_expect_exit 0
