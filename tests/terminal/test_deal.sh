#!/bin/bash
# The first deal as the player sees it, cell by cell, for fixed seeds; 'q' ends the
# program with status 0 and gives the terminal back.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/deal.sh"

qt_check_generator

# qt_deal_case DESCRIPTION SEED ARGS...: starts qarn with ARGS and checks the screen
# against the deal of SEED, then quits.
qt_deal_case() {
    local what=$1 seed=$2
    shift 2
    qt_expected_mini "$seed" 80 25 "$QT_DIR/expected"
    qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" "$@"
    qt_wait_for_screen "$QT_DIR/expected"
    qt_send q
    qt_expect_exit 0
    qt_expect_same "$what: alternate screen after the end" 0 "$(qt_pane '#{alternate_on}')"
    qt_history_has "Using configuration file: $FIXTURES/qarnrc" ||
        qt_fail "$what: the start-up lines are not on the terminal after the end"
    qt_history_has "Converting UTF8 theme" || qt_fail "$what: no conversion message"
    qt_tmux kill-session -t app
    qt_pass "$what"
}

qt_deal_case "seed 34, the last -s wins" 34 -s 12 -s 34
qt_deal_case "seed 0 for a seed that is not a number" 0 -s abc
qt_deal_case "seed -1 is 65535" 65535 -s -1
qt_deal_case "seed 70000 keeps its low 16 bits" 4464 -s 70000 mini
