#!/bin/bash
# The hint (n): it names the first action of a win and prepares it (the card selected
# and the cursor on its destination, or the cursor on the card for the space bar);
# following hints alone wins a deal; where no win is left it counts the moves to undo;
# it leaves the undo history alone; a key pressed while it thinks ends it and is
# handled at once.
. "$(dirname "$0")/lib.sh"

CONFIG="$FIXTURES/solver.qarnrc"

# Mini Klondike, seed 1: the ace of spades lies on tableau 3 (column 13, row 7), the
# five of hearts face down under it; the first foundation is at column 13, row 1.
# (deal.sh's model of the deal, in a subshell: its helpers take names of lib.sh)
qt_expect_same "the card under the ace" "5/2" \
    "$(. "$(dirname "$0")/deal.sh" && qt_shuffled_deck 1 && echo "${DECK[4]}")"
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 1 mini
qt_wait_row 24 "Mini Klondike  #1"
qt_send n
qt_wait_row_is 0 "Hint: A♠ from tableau 3 to foundation 1"
qt_wait_cursor 13,1
qt_poll "the ace selected" qt_row_reversed 7
qt_expect_same "the ace on tableau 3" "┌A♠─┐" "$(qt_cells 7 13 5)"
qt_expect_same "no clock before the first action" "Mini Klondike  #1" "$(qt_cells 24 60 20 | sed 's/^ *//')"
qt_send Enter
qt_wait_cells 1 13 5 "┌A♠─┐"
qt_send n
qt_wait_row_is 0 "Hint: turn up 5♥ on tableau 3"
qt_wait_cursor 13,6
qt_send Space
qt_wait_cells 6 13 5 "┌5♥─┐"
qt_pass "n names the move, selects its card and puts the cursor on its destination"

# The undo history is the player's: undo after a hint takes back the turn-up.
qt_send n
qt_wait_row_is 0 "Hint: deal from the stock"
qt_wait_cursor 1,1
qt_send u
qt_wait_cells 6 13 5 "░░░░░"
qt_send u
qt_wait_cells 7 13 5 "┌A♠─┐"
qt_wait_cells 1 13 5 "[A  ]"
qt_send q y
qt_expect_exit 0
qt_pass "undo after a hint undoes the player's last move, and the one before"

# Pair Klondike, seed 2 (qarn-solve: won in 74 actions), played by hints alone: each
# hint's action with Enter or the space bar, then x, whose message shows that both
# keys were handled.
qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 2 pair
qt_wait_row 24 "Pair Klondike  #2"
qt_handled() { qt_row_has 0 "Unbound key: x (120)" || qt_screen_has "VICTORY!"; }
followed=0
while ! qt_screen_has "VICTORY!"; do
    [ "$followed" -lt 150 ] || qt_fail "no victory after $followed hints"
    qt_send n
    qt_poll "a hint" qt_row_has 0 "Hint: "
    case $(qt_row 0) in
    *"deal from"* | *"redeal"* | *"turn up"*) qt_send Space x ;;
    *) qt_send Enter x ;;
    esac
    qt_poll "the hint's action" qt_handled
    followed=$((followed + 1))
done
qt_wait_row 10 "│ VICTORY!  Score: "
qt_send q
qt_expect_exit 0
qt_pass "following $followed hints alone wins the deal"

# Pit: a card put into a pit can never be won back. Two good moves, then three
# cards into the pits: the position three moves back can be won.
qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 3 pit
qt_wait_row 24 "Pit  #3"
qt_send n
qt_poll "the first hint" qt_row_has 0 "Hint: A♥ from cell "
qt_send Enter n
qt_poll "the second hint" qt_row_has 0 "Hint: 2♥ from cell "
qt_send Enter
qt_wait_row_is 0 ""
# Into the pits (columns 7, 13 and 19 of row 5): the cards of the last three cells
# that hold one.
cols=()
for ((col = 73; col > 0 && ${#cols[@]} < 3; col -= 6)); do
    [ "$(qt_cells 1 "$col" 5)" = "[   ]" ] || cols+=("$col")
done
pit=7
for col in "${cols[@]}"; do
    qt_click_left "$col" 1
    qt_poll "the card selected" qt_row_reversed 1
    qt_click_right "$pit" 5
    qt_wait_cells 1 "$col" 5 "[   ]"
    pit=$((pit + 6))
done
qt_send n
qt_wait_row_is 0 "No win from here: undo 3 moves"
qt_send u n
qt_wait_row_is 0 "No win from here: undo 2 moves"
qt_send u u n
qt_poll "a hint once more" qt_row_has 0 "Hint: "
qt_send u u n
qt_poll "the hint of the deal" qt_row_has 0 "Hint: A♥ from cell "
qt_wait_cursor 1,5
qt_send q y
qt_expect_exit 0
qt_pass "no win from here counts the moves to undo, then hints again"

# Tangle: far too many positions, so the hint thinks for its whole time. The x typed
# meanwhile is handled at once, and the hint ends without a word: the program
# quits at the q after it, and no "No hint found" was ever written.
qt_stop
# The program waits for the pipe that records its output.
qt_start -- sh -c "tmux -S '$QT_SOCKET' wait-for go && exec '$QARN_BINARY' -c '$CONFIG' -s 1 tangle"
qt_tmux pipe-pane -t app -O "cat >'$QT_DIR/raw.out'"
qt_tmux wait-for -S go
qt_wait_row 24 "Tangle  #1"
qt_send n
qt_wait_row 24 "Thinking..."
qt_send x
qt_wait_row_is 0 "Unbound key: x (120)"
qt_wait_row 24 "Tangle  #1"
qt_send q
qt_expect_exit 0
grep -q "Thinking" "$QT_DIR/raw.out" || qt_fail "the hint did not think"
grep -q "No hint found" "$QT_DIR/raw.out" && qt_fail "the hint was not ended by the key"
qt_pass "a key pressed while the hint thinks ends it and is handled as usual"

# With the time up and nothing found, the hint says so.
qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 1 tangle
qt_wait_row 24 "Tangle  #1"
qt_send n
qt_wait_row_is 0 "No hint found"
qt_wait_row 24 "Tangle  #1"
qt_send q
qt_expect_exit 0
qt_pass "no hint found within the time"
