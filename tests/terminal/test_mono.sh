#!/bin/bash
# Colours: the theme's pairs colour the cards, and -m draws the same table in the
# terminal's own colours, without a single colour change (tmux restates the
# terminal's own colours, 39 and 49, where bold ends, which changes none).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/deal.sh"

# Colour changes in SGR sequences: 30-37, 40-47, 90-97, 100-107, 38;..., 48;...
qt_colour_sgr() {
    grep -aoE $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' |
        grep -xE '3[0-8]|4[0-8]|9[0-7]|10[0-7]' | sort -u | tr '\n' ' '
}

qt_expected_mini 5 80 25 "$QT_DIR/expected"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 5
qt_wait_for_screen "$QT_DIR/expected"
colours=$(qt_capture_sgr | qt_colour_sgr)
# Red and black cards on white (31, 30, 47), backs in blue (34), empty places cyan (36).
for code in 30 31 34 36 47; do
    grep -qw "$code" <<<"$colours" || qt_fail "colour run: no SGR $code among: $colours"
done
qt_send q
qt_expect_exit 0
qt_tmux kill-session -t app
qt_pass "the theme's colours are used"

qt_start -- "$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 5 -m
qt_wait_for_screen "$QT_DIR/expected"
colours=$(qt_capture_sgr | qt_colour_sgr)
[ -z "$colours" ] || qt_fail "-m: colour changes on the screen: $colours"
qt_send q
qt_expect_exit 0
qt_pass "-m draws without colours"
