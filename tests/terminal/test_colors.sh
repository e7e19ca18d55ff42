#!/bin/bash
# The colour listing (-C) on terminals with 256, 16 and 8 colours: the counts and
# which sections are shown; any key ends it with status 0.
. "$(dirname "$0")/lib.sh"

# A 16-colour description compiled for this test alone.
cat >"$QT_DIR/qarn-16color.src" <<'EOF2'
qarn-16color|xterm-256color limited to 16 colours,
	colors#16, pairs#256, use=xterm-256color,
EOF2
mkdir -p "$QT_DIR/terminfo"
tic -o "$QT_DIR/terminfo" "$QT_DIR/qarn-16color.src" 2>/dev/null ||
    qt_fail "tic could not compile the 16-colour description"

# qt_colors_case TERM COUNTS PRESENT ABSENT: runs -C under TERM and checks the line
# of counts, the section headers that must be there and those that must not.
qt_colors_case() {
    local term=$1 counts=$2 present=$3 absent=$4 screen header
    qt_start -- env TERM="$term" TERMINFO="$QT_DIR/terminfo" \
        TERMINFO_DIRS=/etc/terminfo:/lib/terminfo:/usr/share/terminfo \
        "$QARN_BINARY" -c "$FIXTURES/qarnrc" -C
    qt_wait_for "$counts"
    screen=$(qt_capture)
    IFS=,
    for header in $present; do
        grep -qxF -- "$header" <<<"$screen" || qt_fail "$term: no '$header'"
    done
    for header in $absent; do
        grep -qF -- "$header" <<<"$screen" && qt_fail "$term: '$header' shown"
    done
    unset IFS
    grep -q '^black   red     green   yellow  blue    magenta cyan    white$' <<<"$screen" ||
        qt_fail "$term: the names of the standard colours are missing"
    qt_send x
    qt_expect_exit 0
    qt_tmux kill-session -t app
    qt_pass "$term"
}

qt_colors_case xterm-256color "Colors: 256  Color pairs: " \
    "Standard colors,High-intensity colors,216 colors,Grayscale colors" ""
qt_colors_case qarn-16color "Colors: 16  Color pairs: 256" \
    "Standard colors,High-intensity colors" "216 colors,Grayscale colors"
qt_colors_case xterm "Colors: 8  Color pairs: 64" \
    "Standard colors" "High-intensity colors,216 colors,Grayscale colors"
