#!/bin/bash
# The score line's row is outside the table: no card is drawn under it, and the
# cursor moved down a column that reaches it stays above it, the table scrolling.
# With the score line hidden the row is the table's again.
. "$(dirname "$0")/lib.sh"

# The fixture game "long": a column of 30 cards from screen row 1 and one of 22
# beside it (from column 7), whose top card would end on row 24.
printf 'include %s\ngame_dir %s\n' "$FIXTURES/qarnrc" "$FIXTURES/long_games" >"$QT_DIR/qarnrc"
# The status row: the score, and the game's title and seed at its right.
STATUS="Score: 0$(printf '%*s' 57 '')Long column  #1"
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 long
qt_wait_row 24 "Score: 0"
qt_wait_cells 23 7 5 "│   │"
qt_expect_same "the last row" "$STATUS" "$(qt_row 24)"
qt_pass "no card is drawn under the score line"

# The plain cursor one row at a time down column 1 to its last card's last row.
qt_send l
for i in $(seq 23); do qt_send j; done
qt_wait_cells 23 7 5 "└─♥J┘"
qt_wait_cursor 7,23
qt_expect_same "the last row" "$STATUS" "$(qt_row 24)"
qt_send j j
qt_wait_cursor 7,23
qt_wait_still
qt_expect_same "the last row" "$STATUS" "$(qt_row 24)"
qt_pass "the cursor going down stays above the score line, the table scrolling"

# Settings, "Show score": the line goes and the table takes its row.
qt_send F10 Left Left s
qt_wait_cells 24 0 2 " ┌"
qt_row_has 24 "Score" && qt_fail "the score line is still shown"
qt_pass "without the score line the last row is the table's"
qt_send q
qt_expect_exit 0
