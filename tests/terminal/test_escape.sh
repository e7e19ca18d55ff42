#!/bin/bash
# A lone Escape acts at once and swallows nothing: Escape and, later, 's' deals from
# the stock within 100 ms of the 's'; Escape and a later click selects the clicked
# card; Escape drops the selection. Escape and a letter within the escape delay (the
# Alt form) still opens that letter's menu, as Alt+letter does.
. "$(dirname "$0")/lib.sh"

printf 'include %s\nshow_menu 1\n' "$FIXTURES/qarnrc" >"$QT_DIR/qarnrc"
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 dump
qt_wait_row 24 "Score: 0"
# The fixture game "dump" with the menu bar: the stock at row 2, column 1, the
# waste beside it from column 7, tableau 1 from row 7.
qt_wait_cells 2 7 5 "[   ]"

now_ms() { date +%s%3N; }

# deal_time: sends 's' and prints the milliseconds until the waste shows the next
# card of the stock (the harness's own polling included).
deal_time() {
    local start before
    before=$(qt_cells 2 7 5)
    start=$(now_ms)
    qt_send s
    while qt_cells_are 2 7 5 "$before"; do
        [ $(($(now_ms) - start)) -lt 2000 ] || { qt_capture >&2; return 1; }
    done
    echo $(($(now_ms) - start))
}

# The time a plain 's' takes to show, as this machine measures it now; then 's'
# after a lone Escape may take at most 100 ms more. A loaded machine can stall one
# measure: the pair is measured again, up to three times, before the test fails.
for attempt in 1 2 3; do
    plain=$(deal_time) || qt_fail "'s' did not deal"
    qt_send Escape
    sleep 0.2
    after_escape=$(deal_time) || qt_fail "'s' after Escape did not deal"
    qt_row_has 1 "┌" && qt_fail "a menu opened"
    [ "$after_escape" -lt $((plain + 100)) ] && break
    [ "$attempt" -lt 3 ] ||
        qt_fail "'s' after Escape dealt after $after_escape ms (a plain 's' after $plain ms)"
done
qt_pass "Escape, then 's' deals from the stock ($after_escape ms; a plain 's' $plain ms)"

qt_send j j j j j Space
qt_poll "the tableau card selected" qt_row_reversed 8
qt_send Escape
qt_poll "the selection dropped" sh -c "! tmux -S '$QT_SOCKET' capture-pane -p -e -t app | sed -n 9p | grep -qF $'\e[7m'"
sleep 0.2
qt_click_left 9 2
qt_poll "the waste card selected by the click" qt_row_reversed 2
qt_wait_cursor 7,2
qt_pass "Escape drops the selection; a click after it selects"

qt_send Escape f
qt_wait_cells 1 0 16 "┌──────────────┐"
qt_wait_cells 2 0 16 "│ Restart    r │"
qt_send Escape
qt_wait_row_is 1 ""
qt_send M-h
qt_wait_cells 2 35 19 "│ How to play   ? │"
qt_send Escape
qt_wait_row_is 1 ""
qt_pass "Escape and a letter at once, and Alt+letter, open that letter's menu"

qt_send q
qt_wait_row 0 "Quit? (Y/N)"
qt_send y
qt_expect_exit 0
