#!/bin/bash
# What the player is told: refusals on the top row that change nothing, the three
# forms of "Unbound key", the redeal and quit questions once the clock runs (and
# none before), and an end of standard input that ends the program like a quit.
. "$(dirname "$0")/lib.sh"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 1 dump
qt_wait_row 24 "Score: 0"

# The top card of tableau 1 selected, then moved onto the stock and the waste.
qt_send j j j j j Space
qt_poll "the card selected" qt_row_reversed 6
table=$(qt_capture | tail -n +2)
qt_send k k k k k Enter
qt_wait_row_is 0 "Invalid destination"
qt_send C-l
qt_wait_row_is 0 ""
qt_send l Enter
qt_wait_row_is 0 "Invalid destination"
qt_expect_same "the table after two refused moves" "$table" "$(qt_capture | tail -n +2)"
qt_poll "the card still selected" qt_row_reversed 6
qt_pass "refused moves show the engine's message and change nothing"

for case in "x|Unbound key: x (120)" "C-b|Unbound key: ^B" "F2|Unbound key: (266)"; do
    qt_send "${case%%|*}"
    qt_wait_row_is 0 "${case#*|}"
done
qt_pass "unbound keys in their character, control and numeric forms"

qt_send r
qt_wait_row_is 0 ""
qt_wait_row 24 "Score: 0"
qt_expect_same "the table after 'r' before any action" " ░░░░░ [   ]       [   ]" "$(qt_row 1)"
qt_send s
qt_wait_cells 1 7 1 "┌"
# The table and the score; the clock on the status row runs on meanwhile.
dealt="$(qt_capture | sed '1d;$d')|$(qt_cells 24 0 20)"
qt_send r
qt_wait_row_is 0 "Redeal? (Y/N)"
qt_send n
qt_wait_row_is 0 ""
qt_expect_same "the deal kept after answering no" "$dealt" "$(qt_capture | sed '1d;$d')|$(qt_cells 24 0 20)"
qt_send q
qt_wait_row_is 0 "Quit? (Y/N)"
qt_send Escape
qt_wait_row_is 0 ""
qt_send q
qt_wait_row_is 0 "Quit? (Y/N)"
qt_send y
qt_expect_exit 0
qt_pass "'r' and 'q' ask once the clock runs; no keeps the deal, y quits with status 0"

qt_stop
rm -f "$QT_SOCKET"
qt_start -- sh -c "exec '$QARN_BINARY' -c '$FIXTURES/qarnrc' -s 1 dump </dev/null"
QT_TIMEOUT=2 qt_expect_exit 0
qt_pass "standard input at its end ends the program with status 0"
