#!/bin/bash
# Keys that every play loop has: control-L repaints a screen that something else
# wrote over, a resize redraws at the new size, and 'q' quits with status 0.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/deal.sh"

qt_expected_mini 77 80 25 "$QT_DIR/expected"
qt_expected_mini 77 100 30 "$QT_DIR/expected-large"

# Writes over the screen behind curses' back, straight to the terminal.
qt_scribble() {
    printf '\033[12;30H%s' "$1" >"$(qt_pane '#{pane_tty}')"
    qt_wait_for "$1"
}

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 77
qt_wait_for_screen "$QT_DIR/expected"

qt_scribble "GARBAGE ON THE SCREEN"
qt_send C-l
qt_wait_for_screen "$QT_DIR/expected"
qt_pass "control-L repaints the whole screen"

qt_tmux resize-window -t app -x 100 -y 30
qt_wait_for_screen "$QT_DIR/expected-large"
qt_pass "a resize redraws at the new size"

qt_send q
qt_expect_exit 0
qt_pass "q quits with status 0"
