#!/bin/bash
# Cursor navigation on the fixture game "mini" (seed 77): the plain cursor's limits,
# the smart cursor landing on a card at the start of a deal, sideways moves with and
# without vertical stabilisation, the shifted-arrow jumps, and a lost smart cursor.
# Mini's layout in the plain theme: stock, waste and four foundations on layout row 0
# (screen row 1), tableau n (0-4) at column 6n+1 with its top card on layout row 4+n.
. "$(dirname "$0")/lib.sh"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 77 mini
qt_wait_row 24 "Score: 0"
qt_wait_cursor 1,1
qt_send h k
qt_send L
qt_wait_cursor 31,1
qt_send l
for i in $(seq 20); do qt_send j; done
qt_wait_cursor 31,11
qt_send H
qt_wait_cursor 1,11
qt_pass "the plain cursor stops at row 0, column 0, the last column and the last row drawn"

qt_send C-s
qt_wait_row_is 0 "Smart cursor: Enabled"
qt_send q
qt_expect_exit 0

qt_stop
rm -f "$QT_SOCKET"
cat >"$QT_DIR/qarnrc" <<END
include $FIXTURES/qarnrc
smart_cursor 1
# Nothing at the top left corner: one tableau of three cards below it, two face down.
game {
    name gap
    deck_suits h
    tableau {
        y 1
        deal 3
        hide 2
    }
    stock {
        x 1
        deal rest
    }
}
END
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 77 gap
qt_wait_row 24 "Score: 0"
qt_wait_cursor 1,7
qt_send q
qt_expect_exit 0
qt_pass "the smart cursor starts a deal on the first card below an empty corner"

qt_stop
rm -f "$QT_SOCKET"
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 77 mini
qt_wait_row 24 "Score: 0"
# A click on the middle row of the top card of tableau 5: the cursor settles on
# the card's first row, the clicked row is remembered.
qt_click_left 26 10
qt_wait_cursor 25,9
qt_send h
qt_wait_cursor 19,8
qt_send C-v
qt_wait_row_is 0 "Keep vertical position: Enabled"
qt_send l
qt_wait_cursor 25,8
qt_send C-v h
qt_wait_cursor 19,8
qt_send l
qt_wait_cursor 25,9
qt_pass "sideways moves keep the row with vertical stabilisation and land near the remembered row without"

qt_send S-Up
qt_wait_cursor 25,1
qt_send S-Down
qt_wait_cursor 25,9
qt_send C-v h l S-Down
qt_wait_cursor 25,9
qt_pass "shifted arrows jump to the pile above, to the first face-up card and past face-down cards"

# A click far from every card: the smart cursor is lost and starts again at the top
# left corner; the select that the click queued is dropped.
qt_click_left 70 20
qt_wait_cursor 1,1
qt_send q
qt_expect_exit 0
qt_pass "a lost smart cursor returns to the top left corner"
