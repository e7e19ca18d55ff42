#!/bin/bash
# The menu bar: the File menu opened with F10 at its place and width, the arrows
# moving and wrapping, escape closing it, an accelerator choosing an item, clicks on
# a title and on an item, the Game menu changing the game (with "Redeal?" once the
# clock runs) and the Theme menu changing the theme while the deal, the score and
# the selection stay.
. "$(dirname "$0")/lib.sh"

printf 'include %s\nshow_menu 1\n' "$FIXTURES/qarnrc" >"$QT_DIR/qarnrc"
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 dump
qt_wait_row_is 0 "  File  Move  Game  Theme  Settings  Help"
qt_wait_row 24 "Score: 0"

qt_send F10
qt_wait_cells 1 0 16 "┌──────────────┐"
for line in "2|│ Restart    r │" "3|│ Save config  │" "4|│ Quit       q │" "5|└──────────────┘"; do
    qt_expect_same "File menu row ${line%%|*}" "${line#*|}" "$(qt_cells "${line%%|*}" 0 16)"
done
qt_row_reversed 0 || qt_fail "the open title is not in reverse video"
qt_row_reversed 2 && qt_fail "an item is highlighted after F10"
qt_pass "F10 opens the File menu, 16 columns wide, with its key texts at their columns"

qt_send Down
qt_poll "Restart highlighted" qt_row_reversed 2
qt_send Up
qt_poll "Up on the first item wraps to Quit" qt_row_reversed 4
qt_row_reversed 2 && qt_fail "Restart still highlighted"
qt_send Down
qt_poll "Down on the last item wraps to Restart" qt_row_reversed 2
qt_send Left
qt_wait_cells 2 35 19 "│ How to play   ? │"
qt_poll "How to play highlighted" qt_row_reversed 2
qt_send Right
qt_wait_cells 2 0 16 "│ Restart    r │"
qt_send Escape
qt_wait_row_is 1 ""
qt_pass "arrows move and wrap, left and right switch menus, escape closes"

# An accelerator in bar mode opens a menu, in item mode chooses an item.
qt_send F10 m
qt_wait_cells 2 6 10 "│ Undo"
qt_send s
qt_wait_cells 2 7 1 "┌"
qt_pass "accelerators open the Move menu and choose From Stock"

# With the bar shown, messages stand beside it, where the next frames leave them.
qt_send x
qt_wait_row_is 0 "  File  Move  Game  Theme  Settings  Help  Unbound key: x (120)"
qt_send Right
qt_wait_still
qt_row_has 0 "Unbound key: x (120)" || qt_fail "the message went with the next frame"
qt_pass "a message shows beside the menu bar"

qt_click_left 38 0
qt_wait_cells 2 35 19 "│ How to play   ? │"
qt_click_left 40 2
qt_wait_for "Use the arrow keys or h, j, k, and l to move the cursor."
qt_send x
qt_poll "the help box closed" sh -c "! tmux -S '$QT_SOCKET' capture-pane -p -t app | grep -q 'Use the arrow'"
qt_click_left 38 0
qt_wait_cells 2 35 19 "│ How to play   ? │"
qt_click_left 60 20
qt_wait_cells 2 35 19 ""
qt_pass "a click on a title opens its menu, on an item chooses it, elsewhere closes it"

# The selected top card of tableau 1 stays selected through a change of theme.
qt_click_left 2 8
qt_poll "the card selected" qt_row_reversed 8
score=$(qt_cells 24 0 20) # the clock beside it runs on
cards=$(qt_capture | grep -o '[0-9AJQK]*♥' | tr '\n' ' ')
qt_send F10 Right Right Right
qt_wait_cells 2 18 9 "│ boxed │"
qt_send Enter
qt_wait_row 2 "▒▒▒▒▒▒▒ ╒"
qt_expect_same "the cards after the theme change" "$cards" "$(qt_capture | grep -o '[0-9AJQK]*♥' | tr '\n' ' ')"
qt_expect_same "the score after the theme change" "$score" "$(qt_cells 24 0 20)"
qt_poll "the card still selected" qt_row_reversed 8
qt_pass "the Theme menu changes the theme and keeps the deal, the score and the selection"

qt_send Escape g
qt_wait_cells 3 12 17 "│ Mini Klondike │"
qt_send Down Enter
qt_wait_row_is 0 "  File  Move  Game  Theme  Settings  Help  Redeal? (Y/N)"
qt_send y
qt_wait_row 6 "╒"
qt_expect_same "the fifth tableau of Mini Klondike" "▒▒▒▒▒▒▒" "$(qt_cells 6 33 7)"
qt_pass "the Game menu asks once the clock runs, then deals the chosen game"

qt_send Escape g Enter
qt_wait_row 7 "╒"
qt_wait_cells 6 33 7 ""
qt_pass "before the first action the Game menu switches at once"
qt_send q
qt_expect_exit 0
