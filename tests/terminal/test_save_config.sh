#!/bin/bash
# "&Save config" from the File menu: the settings file beside the configuration file
# takes the live settings (the smart cursor toggled with control-S), the
# configuration file gets one include line however often it is saved, the next
# start begins with the saved values, and a settings file that cannot be written is
# reported with the message pause.
. "$(dirname "$0")/lib.sh"

mkdir "$QT_DIR/conf" "$QT_DIR/bad" "$QT_DIR/bad/qarncfg"
config="game_dir $FIXTURES/records_games
theme_dir $FIXTURES/themes
default_theme plain
default_game single"
printf '%s\n' "$config" >"$QT_DIR/conf/qarnrc"
printf '%s\n' "$config" >"$QT_DIR/bad/qarnrc"

# qt_save_config: File menu, its first item highlighted, then the accelerator of
# "&Save config" among the items.
qt_save_config() {
    qt_send F10
    qt_wait_for "Save config"
    qt_send Down s
}

saved() { # SMART_CURSOR: the settings file as the save writes it
    printf '%s\n' "show_menu 0" "show_score 0" "smart_cursor $1" "keep_vertical_position 0" \
        "alt_cursor 0" "default_theme plain" "default_game single"
}
file_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }

qt_start -d "$QT_DIR/conf" -- "$QARN_BINARY" -c qarnrc -s 3
qt_wait_for "[   ]"
qt_send C-s
qt_wait_for "Smart cursor: Enabled"
qt_save_config
qt_poll "the settings file" file_is "$QT_DIR/conf/qarncfg" "$(saved 1)"
qt_send q
qt_expect_exit 0
# The file ended with a line feed: the include line follows an empty line.
qt_expect_same "the configuration file" "$config

include qarncfg" "$(cat "$QT_DIR/conf/qarnrc")"
qt_pass "save writes the smart cursor toggled with control-S and adds the include line"

qt_tmux kill-session -t app
qt_start -d "$QT_DIR/conf" -- "$QARN_BINARY" -c qarnrc -s 3
qt_wait_for "[   ]"
qt_send C-s
qt_wait_for "Smart cursor: Disabled"
qt_pass "the next start begins with the smart cursor on"
qt_save_config
qt_poll "the settings file saved again" file_is "$QT_DIR/conf/qarncfg" "$(saved 0)"
qt_send q
qt_expect_exit 0
[ "$(grep -c '^include qarncfg$' "$QT_DIR/conf/qarnrc")" = 1 ] ||
    qt_fail "saving again added an include line: $(cat "$QT_DIR/conf/qarnrc")"
qt_pass "saving again appends no second include line"

qt_tmux kill-session -t app
qt_start -d "$QT_DIR/bad" -- "$QARN_BINARY" -c qarnrc -s 3
qt_wait_for "[   ]"
qt_save_config
qt_wait_for "Error: Unable to write configuration file: ./qarncfg: Is a directory"
qt_wait_for "Press any key to continue"
qt_send x
qt_wait_for "[   ]"
qt_send q
qt_expect_exit 0
qt_pass "a settings file that cannot be written is reported and play goes on"
