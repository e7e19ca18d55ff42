#!/bin/bash
# A file system that is full, as a file size limit makes it: the end of a deal and
# "&Save config" report their failures with the message pause and leave the scores
# file, the stats file and the settings file as they were (no half line, nothing
# cut short, no temporary file left), and the program is not killed by SIGXFSZ.
. "$(dirname "$0")/lib.sh"

dir="$QT_DIR/full"
mkdir "$dir"
{
    echo "game_dir $FIXTURES/records_games"
    echo "theme_dir $FIXTURES/themes"
    echo "default_theme plain"
    echo "default_game single"
    echo "scores_file scores.csv"
    echo "stats_file stats.csv"
    echo "include qarncfg"
} >"$dir/qarnrc"
# Files close to the limit of 100 bytes: the scores line would cross it, and so
# would the new stats file and the new settings file.
scores="2023-03-08T14:05:09Z,single,1,10,1
2023-03-08T14:05:09Z,single,1,10,1
"
stats="single,2,2,1,1,10,2023-03-08T14:05:09Z,2023-03-08T14:05:09Z"
settings="show_menu 0
show_score 1
smart_cursor 0
keep_vertical_position 0
alt_cursor 0
default_theme plain
default_game single"
printf '%s' "$scores" >"$dir/scores.csv"
printf '%s\n' "$stats" >"$dir/stats.csv"
printf '%s\n' "$settings" >"$dir/qarncfg"

qt_start -d "$dir" -- prlimit --fsize=100 "$QARN_BINARY" -c qarnrc -s 3 pair
qt_wait_for "[   ]"
qt_send a
qt_wait_for "Score: 10"
qt_send F10
qt_wait_for "Save config"
qt_send Down s
qt_wait_for "Error: Unable to write configuration file: ./qarncfg: File too large"
qt_send x
qt_wait_for "Score: 10"
qt_send q
qt_wait_for "Quit? (Y/N)"
qt_send y
qt_wait_for "Saving score failed: File too large"
qt_send x
qt_wait_for "Error: Stats file could not be written: ./stats.csv: File too large"
qt_send x
qt_expect_exit 0
# Command substitution drops the last line feed; the marker keeps it in the comparison.
qt_expect_same "the scores file" "${scores}x" "$(cat "$dir/scores.csv"; echo x)"
qt_expect_same "the stats file" "$stats" "$(cat "$dir/stats.csv")"
qt_expect_same "the settings file" "$settings" "$(cat "$dir/qarncfg")"
qt_expect_same "the files beside them" "qarncfg qarnrc scores.csv stats.csv stats.csv.lock" \
    "$(cd "$dir" && echo *)"
qt_pass "a full disk leaves the scores, stats and settings files whole and is reported"
