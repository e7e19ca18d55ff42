#!/bin/bash
# Winnable deals only (-w, winnable_only): each new deal, at start, on r and from the
# Game menu, is a seed that qarn-solve reports won; a seed asked for with -s is dealt
# as asked, with a message when the solver does not win it; where the solver wins
# nothing within its time, the last seed tried is dealt with a message.
# Environment: QARN_SOLVE_BINARY, the qarn-solve built beside qarn.
. "$(dirname "$0")/lib.sh"

: "${QARN_SOLVE_BINARY:?QARN_SOLVE_BINARY must name the qarn-solve binary}"
CONFIG="$FIXTURES/solver.qarnrc"

# The seed on the status row, once TITLE and a seed show there.
qt_seed_of() {
    qt_poll "a deal of $1" qt_row_has 24 "$1  #"
    qt_row 24 | sed -n "s/.*$1  #\([0-9]*\).*/\1/p"
}

# qt_expect_won GAME SEED
qt_expect_won() {
    "$QARN_SOLVE_BINARY" -c "$CONFIG" -s "$2" "$1" | grep -q "^seed $2: won in " ||
        qt_fail "qarn-solve does not report seed $2 of $1 won"
}

# Pair Klondike wins two of its first twelve seeds: a seed from the clock is seldom
# won, and the deal dealt is one that is.
qt_start -- "$QARN_BINARY" -c "$CONFIG" -w pair
seed=$(qt_seed_of "Pair Klondike")
qt_expect_won pair "$seed"
qt_expect_same "the message line" "" "$(qt_row 0)"
# Started (its clock runs), then dealt again: the new deal's clock does not run yet.
qt_send s
qt_wait_row 24 "#$seed  0:0"
qt_send r
qt_wait_row_is 0 "Redeal? (Y/N)"
qt_send y
qt_unstarted() { qt_row 24 | grep -Eq '#[0-9]+$'; }
qt_poll "a new deal" qt_unstarted
again=$(qt_seed_of "Pair Klondike")
qt_expect_won pair "$again"
# From the Game menu (Dump, Mini Klondike, Pair Klondike, ...): Mini Klondike.
qt_send Escape g Down Enter
chosen=$(qt_seed_of "Mini Klondike")
qt_expect_won mini "$chosen"
qt_send q
qt_expect_exit 0
qt_pass "-w deals seeds that qarn-solve wins: $seed and $again, and $chosen from the Game menu"

# The same from the configuration.
qt_stop
printf 'include %s\nwinnable_only 1\n' "$CONFIG" >"$QT_DIR/winnable.qarnrc"
qt_start -- "$QARN_BINARY" -c "$QT_DIR/winnable.qarnrc" pair
seed=$(qt_seed_of "Pair Klondike")
qt_expect_won pair "$seed"
qt_send q
qt_expect_exit 0
qt_pass "winnable_only 1 does what -w does: seed $seed"

# -s with -w: seed 1 cannot be won (qarn-solve examines it whole), seed 2 can.
qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 1 -w pair
qt_wait_row_is 0 "Seed 1 cannot be won"
qt_wait_row 24 "Pair Klondike  #1"
qt_send q
qt_expect_exit 0
qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 2 -w pair
qt_wait_row 24 "Pair Klondike  #2"
qt_expect_same "the message line" "" "$(qt_row 0)"
qt_send q
qt_expect_exit 0
qt_pass "-s with -w deals the seed asked for, and says when it cannot be won"

# Tangle is never decided: the search counts the seeds it tries and after ten
# seconds deals the last of them.
qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -w tangle
qt_wait_row_is 0 "Finding a winnable deal... (seeds tried: 1)"
qt_wait_row_is 0 "Finding a winnable deal... (seeds tried: 2)"
QT_TIMEOUT=20 qt_poll "the search given up" qt_row_has 0 "No winnable deal found: seed "
seed=$(qt_row 0 | sed -n 's/^No winnable deal found: seed \([0-9]*\)$/\1/p')
[ -n "$seed" ] || qt_fail "no seed in '$(qt_row 0)'"
qt_wait_row 24 "Tangle  #$seed"
qt_send q
qt_expect_exit 0
qt_pass "where no deal is won within the time, the last seed tried is dealt: $seed"

qt_stop
qt_start -- "$QARN_BINARY" -c "$CONFIG" -s 7 -w tangle
qt_wait_row_is 0 "Finding a winnable deal..."
QT_TIMEOUT=20 qt_wait_row_is 0 "Seed 7 is not proven winnable"
qt_wait_row 24 "Tangle  #7"
qt_send q
qt_expect_exit 0
qt_pass "-s with -w on a deal left undecided says it is not proven winnable"
