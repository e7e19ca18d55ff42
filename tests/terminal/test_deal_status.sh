#!/bin/bash
# The status row: the score at its left, the game's title, the deal's seed and, once
# the deal has started, its clock at its right, the clock dropped first and then the
# title on a narrow terminal. The clock advances once a second and the program sleeps
# in between. R deals the same cards again, asking first once the deal has started,
# and records the abandoned deal as r does.
. "$(dirname "$0")/lib.sh"

mkdir "$QT_DIR/play"
{
    echo "game_dir $FIXTURES/games"
    echo "theme_dir $FIXTURES/themes"
    echo "default_theme plain"
    echo "default_game mini"
    echo "show_score 1"
    echo "scores 1"
    echo "scores_file scores.csv"
    echo "stats 1"
    echo "stats_file stats.csv"
} >"$QT_DIR/play/qarnrc"
# The first screen of seed 5 (deal.sh's model, in a subshell: its helpers take names
# of lib.sh).
(. "$(dirname "$0")/deal.sh" && qt_expected_mini 5 80 25 "$QT_DIR/expected")

qt_start -d "$QT_DIR/play" -- "$QARN_BINARY" -c "$QT_DIR/play/qarnrc" -s 5
qt_wait_for_screen "$QT_DIR/expected"
qt_expect_same "the status row" "Score: 0$(printf '%*s' 55 '')Mini Klondike  #5" "$(qt_row 24)"
# A card selected (not an action), then R: the same deal afresh, at once.
qt_send j j j j Space
qt_poll "the card selected" qt_row_reversed 5
qt_send R
qt_wait_for_screen "$QT_DIR/expected"
qt_pass "title and seed at the right of the status row; R before any action deals again"

qt_send s
qt_wait_row 24 "Mini Klondike  #5  0:0"
# The clock in seconds, from the status row's "#5  m:ss".
qt_clock() {
    local m s
    IFS=: read -r m s <<<"$(qt_row 24 | sed -n 's/.*#5  \([0-9]*:[0-9][0-9]\)$/\1/p')"
    echo $((10#${m:-0} * 60 + 10#${s:-0}))
}
qt_clock_reached() { [ "$(qt_clock)" -ge "$1" ]; }
qt_poll "the clock at 0:01" qt_clock_reached 1
pid=$(qt_pane '#{pane_pid}')
# Wake-ups (voluntary context switches) and processor time in ticks.
qt_usage() {
    [ -r "/proc/$pid/status" ] || return 0
    echo "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status") $(awk '{ print $14 + $15 }' "/proc/$pid/stat")"
}
before=$(qt_usage)
start=$(qt_clock)
qt_poll "the clock three seconds on" qt_clock_reached $((start + 3))
after=$(qt_usage)
seconds=$(($(qt_clock) - start))
if [ -n "$before" ]; then
    read -r wakes_before ticks_before <<<"$before"
    read -r wakes_after ticks_after <<<"$after"
    [ $((wakes_after - wakes_before)) -le $((seconds + 2)) ] ||
        qt_fail "woke $((wakes_after - wakes_before)) times in $seconds seconds"
    [ $((ticks_after - ticks_before)) -le 5 ] ||
        qt_fail "used $((ticks_after - ticks_before)) ticks of processor time while idle"
fi
[[ $(qt_cells 24 72 8) =~ ^#5\ \ 0:[0-5][0-9]$ ]] ||
    qt_fail "the clock is not in the last columns: $(qt_row 24)"
qt_pass "the clock runs from the first action and advances once a second, idle in between"

qt_tmux resize-window -t app -x 30 -y 25
qt_wait_row_is 24 "Score: 0     Mini Klondike  #5"
qt_tmux resize-window -t app -x 26 -y 25
qt_wait_row_is 24 "Score: 0                #5"
qt_tmux resize-window -t app -x 80 -y 25
qt_wait_row 24 "Mini Klondike  #5  0:0"
qt_pass "a narrower terminal drops the clock first, then the title"

qt_send R
qt_wait_row_is 0 "Redeal? (Y/N)"
qt_send n
qt_wait_row_is 0 ""
qt_wait_row 24 "Mini Klondike  #5  0:0"
qt_send R
qt_wait_row_is 0 "Redeal? (Y/N)"
qt_send y
qt_wait_for_screen "$QT_DIR/expected"
qt_send q
qt_expect_exit 0
grep -Eq '^mini,1,0,[0-9]+,-1,-1,' "$QT_DIR/play/stats.csv" &&
    [ "$(grep -c ',mini,0,0,' "$QT_DIR/play/scores.csv")" = 1 ] ||
    qt_fail "the deal left was not recorded once: $(cat "$QT_DIR/play/scores.csv")"
qt_pass "R asks once the deal has started, deals the same cards again and records the deal left"
