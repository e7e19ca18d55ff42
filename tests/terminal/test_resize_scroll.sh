#!/bin/bash
# A terminal shrunk to one row scrolls the table up to keep the cursor's row on the
# screen; grown again, it shows the table's top below the menu bar as before, at
# once, not only from the next deal on.
. "$(dirname "$0")/lib.sh"

printf '%s\n' "game_dir $FIXTURES/games" "theme_dir $FIXTURES/themes" "default_game mini" \
    "default_theme plain" "show_score 1" "show_menu 1" >"$QT_DIR/qarnrc"

qt_start -- "$QARN_BINARY" -c "$QT_DIR/qarnrc" -s 77
qt_wait_for "Score: 0"
qt_wait_still
qt_capture >"$QT_DIR/before"
for rows in 1 2; do
    qt_tmux resize-window -t app -x 80 -y "$rows"
    qt_poll "the pane at $rows rows" bash -c '[ "$(tmux -S "$1" display-message -p -t app "#{pane_height}")" = "$2" ]' _ "$QT_SOCKET" "$rows"
    qt_wait_still
    qt_tmux resize-window -t app -x 80 -y 25
    qt_wait_for_screen "$QT_DIR/before"
    qt_pass "shrunk to $rows rows and grown again, the table is where it was"
done
qt_send q
qt_expect_exit 0
