#!/bin/bash
# A table wider than the terminal is announced at the start of the deal on the
# message line, with the columns it needs and a theme that fits, when one does; a
# table that fits says nothing. The bundled configuration, without the menu bar so
# that the message starts at column 0.
. "$(dirname "$0")/lib.sh"

printf 'include %s\nshow_menu 0\n' "$QARN_SOURCE_DIR/qarnrc" >"$QT_DIR/qarnrc"

# width_case COLS ARGS... MESSAGE: the first row of the deal, then 'q'.
width_case() {
    local cols=$1 message=${*: -1} args=("${@:2:$#-2}")
    qt_start -x "$cols" -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 "${args[@]}"
    qt_wait_row 24 "Score: 0"
    qt_wait_still
    qt_expect_same "${args[*]} in $cols columns" "$message" "$(qt_row 0)"
    qt_send q
    qt_expect_exit 0
    qt_tmux kill-session -t app
}

width_case 80 bakers "Needs 104 columns: try theme compact"
width_case 80 castles "Needs 104 columns: try theme compact"
width_case 80 limited "Needs 96 columns: try theme compact"
width_case 104 bakers ""
width_case 80 -t compact bakers ""
width_case 80 klondike ""
qt_pass "the wide bundled games name the columns they need and the compact theme"

# Of the themes that fit, the widest, and among equals the default one.
width_case 80 -t large klondike "Needs 91 columns: try theme classic"
width_case 60 bakers "Needs 104 columns"
qt_pass "the widest theme that fits is named, none when none fits"

# A theme chosen from the menu that makes the table too wide is announced too.
qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 klondike
qt_wait_row 24 "Score: 0"
qt_send F10 Right Right Right
qt_wait_for "│ large"
qt_send Up Enter
qt_wait_row_is 0 "Needs 91 columns: try theme classic"
qt_pass "a theme change that makes the table too wide says so"
qt_send q
qt_expect_exit 0
