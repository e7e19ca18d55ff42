#!/bin/bash
# The fixture deal of test_play_keys won with the mouse alone: a left click on the
# stock deals, a left click selects, a right click moves the selection to the
# clicked pile; both put the cursor on the clicked place.
. "$(dirname "$0")/lib.sh"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 1 dump
qt_wait_row 24 "Score: 0"

# Screen places (column, row) of the fixture's piles in the plain theme.
STOCK="2 2" WASTE="8 2" FOUNDATION="20 2"

for i in 1 2 3 4 5 6 7 8 9; do
    qt_click_left $STOCK
    qt_wait_cells 1 7 1 "┌"
    qt_click_left $WASTE
    qt_poll "the waste card selected" qt_row_reversed 1
    qt_click_right $FOUNDATION
    qt_wait_cells 1 7 5 "[   ]"
done
qt_wait_cursor 19,2
qt_pass "clicks deal from the stock, select the waste card and move it"

# tableau_card COL ROW_CLICKED ROW_BLANK_AFTER: select a tableau card by a click,
# move it with a right click on the foundation, wait for its rows to clear.
tableau_card() {
    qt_click_left "$1" "$2"
    qt_wait_cursor "$(($1 - 1)),$2"
    qt_poll "the tableau card selected" qt_row_reversed "$2"
    qt_click_right $FOUNDATION
    qt_wait_cells "$3" "$(($1 - 1))" 5 "$4"
}
tableau_card 2 7 8 ""
tableau_card 2 6 5 "[   ]"
tableau_card 8 7 8 ""
qt_click_left 8 6
qt_poll "the last card selected" qt_row_reversed 6
qt_click_right $FOUNDATION
qt_wait_row 10 "│ VICTORY!  Score: "
qt_pass "left clicks select and right clicks move the tableau cards to victory"

qt_send q
qt_expect_exit 0
