#!/bin/bash
# A deal played to victory with keys alone: the stock and waste keys, undo and redo,
# select and move, a second space to the foundation; then 'r' deals again and 'q'
# quits. The fixture game "dump" takes every card on its foundation, so the moves
# do not depend on the shuffle.
. "$(dirname "$0")/lib.sh"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 1 dump
qt_wait_row 24 "Score: 0"

# The cursor on the foundation, then the nine stock cards through the waste onto it.
qt_send l l l
qt_wait_cursor 19,1
for i in 1 2 3 4 5 6 7 8 9; do qt_send s w; done
qt_wait_row 1 " [   ] [   ]       ┌"
qt_send s
qt_wait_row 0 "No more redeals"
qt_pass "stock and waste keys; an empty stock without redeals refuses"

foundation_top=$(qt_cells 1 19 5)
qt_send u
qt_wait_row 1 " [   ] ┌"
qt_send U
qt_wait_row 1 " [   ] [   ]       $foundation_top"
qt_pass "undo puts the last card back on the waste, redo moves it again"

# Tableau 1: its top card by a second space, the other one by select and Enter.
qt_send h h h j j j j j
qt_wait_cursor 1,6
qt_send Space Space
qt_wait_cells 8 0 7 ""
qt_send k Space l l l k k k k Enter
qt_wait_row 5 " [   ] ┌"
# Tableau 2: the top card with 'm', the last one with a second space.
qt_send h h j j j j j Space l l k k k k k m
qt_wait_cells 8 6 7 ""
qt_send h h j j j j Space Space
qt_wait_row 10 "│ VICTORY!  Score: "
qt_expect_same "the victory box at row 9, column 21" "┌────" "$(qt_cells 9 21 5)"
qt_pass "the deal played to victory shows the victory box at its place"

qt_send r
qt_wait_row 24 "Score: 0"
qt_wait_row 1 " ░░░░░ [   ]       [   ]"
qt_send q
qt_expect_exit 0
qt_pass "'r' deals again, 'q' quits with status 0 without a question"
