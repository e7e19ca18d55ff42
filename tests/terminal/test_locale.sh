#!/bin/bash
# A terminal whose locale is not UTF-8 (LC_ALL=C): every bundled theme draws the same
# table as under UTF-8, with box lines in the terminal's line drawing, suits as their
# initials and no character that turns blank. Messages printed while the screen is
# open reach the terminal after it closes, each on a line of its own.
. "$(dirname "$0")/lib.sh"

SO=$'\x0e' # the terminal switches to its line-drawing set

# The screen of the first deal of seed 3 in THEME under LOCALE, then 'q'.
qt_locale_screen() {
    local theme=$1 locale=$2 out=$3
    qt_start -L "$locale" -- "$QARN_BINARY" -c "$QARN_SOURCE_DIR/qarnrc" -t "$theme" -s 3
    # The deal is drawn once the screen stops changing.
    qt_poll "the deal in $theme" qt_screen_has "A"
    qt_settle
    qt_capture >"$out"
    qt_capture_sgr >"$out.sgr"
    qt_send q
    qt_expect_exit 0
    qt_tmux kill-session -t app
}

# Waits until the screen has not changed for about 150 ms.
qt_settle() {
    local before now same=0
    before=$(qt_capture_sgr)
    while [ "$same" -lt 8 ]; do
        sleep 0.02
        now=$(qt_capture_sgr)
        if [ "$now" = "$before" ]; then same=$((same + 1)); else same=0; fi
        before=$now
    done
}

# What a character shown under UTF-8 must be under C: itself for ASCII, the initial
# of a suit, a letter of the line-drawing set for box lines, and never a blank.
qt_expected_ascii() {
    case $1 in
    ♥) printf H ;;
    ♦) printf D ;;
    ♣) printf C ;;
    ♠) printf S ;;
    [─═]) printf q ;;
    [│║]) printf x ;;
    [┌╔╒╓]) printf l ;;
    [┐╗╕╖]) printf k ;;
    [└╚╘╙]) printf m ;;
    [┘╝╛╜]) printf j ;;
    *)
        if [ "$(printf '%d' "'$1")" -lt 128 ]; then
            printf '%s' "$1"
        else
            printf '?' # anything that is not a blank
        fi
        ;;
    esac
}

# qt_compare_screens UTF8_FILE ASCII_FILE THEME: cell by cell.
qt_compare_screens() {
    local row=0 u a i want got
    while IFS= read -r u <&3 && IFS= read -r a <&4; do
        row=$((row + 1))
        for ((i = 0; i < ${#u}; i++)); do
            want=$(qt_expected_ascii "${u:i:1}")
            got=${a:i:1}
            if [ "$want" = '?' ]; then
                [ -n "$got" ] && [ "$got" != ' ' ] ||
                    qt_fail "$3: '${u:i:1}' at row $row column $i is blank under C"
            elif [ "$want" != "$got" ]; then
                qt_fail "$3: '${u:i:1}' at row $row column $i shows as '$got', expected '$want'"
            fi
        done
        [ "${#a}" -le "${#u}" ] || qt_fail "$3: row $row is longer under C: '$a'"
    done 3<"$1" 4<"$2"
}

themes=$(cd "$QARN_SOURCE_DIR" && "$QARN_BINARY" -T | sed -n 's/^\([^ ]*\) - .*/\1/p')
[ -n "$themes" ] || qt_fail "no bundled themes listed"
for theme in $themes; do
    qt_locale_screen "$theme" C.UTF-8 "$QT_DIR/utf8"
    qt_locale_screen "$theme" C "$QT_DIR/ascii"
    qt_compare_screens "$QT_DIR/utf8" "$QT_DIR/ascii" "$theme"
    if grep -qE '[─│┌┐└┘═║╔╗╚╝]' "$QT_DIR/utf8"; then
        grep -qF "$SO" "$QT_DIR/ascii.sgr" || qt_fail "$theme: no line drawing under C"
    fi
    grep -qE '[HDCS]' "$QT_DIR/ascii" || qt_fail "$theme: no suit under C"
    qt_pass "$theme under LC_ALL=C"
done

# Colour definitions fail on tmux-256color (no palette changes); the messages come
# after the end, each at the start of its line.
cat >"$QT_DIR/qarnrc" <<EOF2
include $FIXTURES/qarnrc
theme {
    name tinted
    color leaf 100 800 100
    color moss 100 500 100
    fg leaf
    bg moss
}
default_theme tinted
EOF2
qt_start -- env TERM=tmux-256color "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 3
qt_wait_for "A"
qt_send q
qt_expect_exit 0
for name in moss leaf; do
    qt_capture_all | grep -qx "Unable to initialize color: $name" ||
        { qt_capture_all >&2; qt_fail "the message for $name is not a line of its own"; }
done
qt_pass "messages of the open screen come after it, line by line"
