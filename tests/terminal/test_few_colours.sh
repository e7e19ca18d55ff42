#!/bin/bash
# Every bundled theme on terminals of 8 colours (xterm, linux, screen) and of none
# (xterm-mono): the cards' faces stand apart from the table, their text from their
# background, red from black; backs and empty places show; the cursor is visible;
# and no colour is reported as unsupported.
. "$(dirname "$0")/lib.sh"

printf 'game_dir %s/games\ntheme_dir %s/themes\ndefault_game mini\nshow_score 1\n' \
    "$FIXTURES" "$QARN_SOURCE_DIR" >"$QT_DIR/qarnrc"

# theme_value THEME KEY: the first value of KEY in a bundled theme file.
theme_value() { awk -v key="$2" '$1 == key { print $2; exit }' "$QARN_SOURCE_DIR/themes/$1"; }

# The style "FG BG BOLD" of the cells whose character is one of the arguments, rows
# 1 to 23 (the table; row 24 is the score line), one line per distinct style.
styles_of() {
    local chars=" $* "
    awk -v chars="$chars" '$1 >= 1 && $1 <= 23 && index(chars, " " $7 " ") { print $3, $4, $5 }' \
        "$QT_DIR/styles" | sort -u
}
style_at() { awk -v r="$1" -v c="$2" '$1 == r && $2 == c { print $3, $4, $5 }' "$QT_DIR/styles"; }

# Text and background of a style are different colours (the terminal's own colour,
# 39 or 49, counts as different from any other).
legible() {
    local fg bg bold
    read -r fg bg bold <<<"$1"
    [ "$fg" = 39 ] || [ "$bg" = 49 ] || [ $((fg % 10)) != $((bg % 10)) ]
}

# theme_case TERM THEME: the mini deal of seed 1 (2♦ 3♦ A♠ 5♠ K♦ face up, the stock
# face down, the waste and foundations empty) in THEME under TERM.
theme_case() {
    local term=$1 theme=$2 what="$1, $2" table red black back empty style
    local xm ym w xs
    xm=$(theme_value "$theme" x_margin) ym=$(theme_value "$theme" y_margin)
    w=$(theme_value "$theme" width) xs=$(theme_value "$theme" x_spacing)
    qt_start -- env TERM="$term" "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 1 -t "$theme"
    qt_wait_row 24 "Score: 0"
    qt_wait_still
    qt_screen_styles >"$QT_DIR/styles"
    table=$(style_at 24 0)
    red=$(styles_of "$(theme_value "$theme" heart)" "$(theme_value "$theme" diamond)")
    black=$(styles_of "$(theme_value "$theme" spade)" "$(theme_value "$theme" club)")
    back=$(style_at "$ym" "$xm")
    empty=$(style_at "$ym" $((xm + 2 * (w + xs))))
    [ -n "$red" ] && [ -n "$black" ] || qt_fail "$what: no suit glyphs found on the screen"
    [ "$(wc -l <<<"$red")" = 1 ] || qt_fail "$what: red glyphs in several styles: $red"
    [ "$(wc -l <<<"$black")" = 1 ] || qt_fail "$what: black glyphs in several styles: $black"

    if [ "$term" = xterm-mono ]; then
        [ -z "$(awk '$3 != 39 || $4 != 49' "$QT_DIR/styles")" ] ||
            qt_fail "$what: colours on a terminal without them"
        qt_expect_same "$what: red cards" "39 49 1" "$red"
        qt_expect_same "$what: black cards" "39 49 0" "$black"
    else
        [ -z "$(awk '$3 !~ /^3[0-79]$/ || $4 !~ /^4[0-79]$/' "$QT_DIR/styles")" ] ||
            qt_fail "$what: colours the terminal does not have"
        for style in "$red" "$black" "$back" "$empty"; do
            legible "$style" || qt_fail "$what: text in the colour of its background: $style"
        done
        [ "$red" != "$table" ] || qt_fail "$what: red cards in the table's colours $table"
        [ "$black" != "$table" ] || qt_fail "$what: black cards in the table's colours $table"
        [ "$red" != "$black" ] || qt_fail "$what: red and black cards alike: $red"
    fi
    [ "$(qt_pane '#{cursor_flag}')" = 1 ] || qt_fail "$what: the cursor is hidden"
    qt_send q
    qt_expect_exit 0
    ! qt_history_has "Unsupported color index" || qt_fail "$what: $(qt_capture_all | grep Unsupported)"
    qt_tmux kill-session -t app
}

for term in xterm linux screen xterm-mono; do
    for path in "$QARN_SOURCE_DIR"/themes/*; do
        theme_case "$term" "$(basename "$path")"
    done
    qt_pass "every bundled theme is legible under TERM=$term"
done
