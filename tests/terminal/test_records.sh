#!/bin/bash
# Scores and statistics kept by play: a won game and a game quit after its first
# move are recorded, the victory box shows the line of bests from the second win
# of a game on, and -S lists what was recorded. Failures to record are shown with
# the message pause and play goes on.
. "$(dirname "$0")/lib.sh"

GAMES="$FIXTURES/records_games"
TIME='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z'

# qt_config FILE LINES...: a configuration with the record games and the plain theme.
qt_config() {
    local file=$1
    shift
    {
        echo "game_dir $GAMES"
        echo "theme_dir $FIXTURES/themes"
        echo "default_theme plain"
        echo "default_game single"
        printf '%s\n' "$@"
    } >"$file"
}

qt_expect_file() { # DESCRIPTION FILE EXTENDED-REGEX (the whole file, lines joined by |)
    local text
    text=$(paste -sd'|' "$2")
    [[ $text =~ ^$3$ ]] || qt_fail "$1: $2 holds '$text'"
}

mkdir "$QT_DIR/play"
qt_config "$QT_DIR/play/qarnrc" "show_score 1" "scores 1" "scores_file scores.csv" "stats 1" \
    "stats_file stats.csv"

# Two wins of the one-move game: 'a' moves the only card and wins.
qt_start -d "$QT_DIR/play" -- "$QARN_BINARY" -c "$QT_DIR/play/qarnrc" -s 3
qt_wait_for "[   ]"
qt_send a
qt_wait_for "VICTORY!  Score: 10 / 0:0"
# The first recorded game of the name: 4 rows from row 9, the key line right below
# the result.
qt_box_row() { qt_capture | sed -n "$(($1 + 1))p"; }
[[ $(qt_box_row 11) == *"Press 'r' to redeal or 'q' to quit"* && $(qt_box_row 12) == *"└"* ]] ||
    qt_fail "the first victory box is not 4 rows: $(qt_capture)"
qt_pass "a first win shows the 4-row victory box"

qt_send r
qt_poll "the new deal" bash -c '! tmux -S "$1" capture-pane -p -t app | grep -qF VICTORY' _ "$QT_SOCKET"
qt_send a
qt_wait_for "Best:  10 / 0:0"
[[ $(qt_box_row 10) == *"VICTORY!  Score: 10 / 0:0"* && $(qt_box_row 11) == *"Best:  10 / 0:0"* &&
    $(qt_box_row 12) == *"Press 'r' to redeal or 'q' to quit"* && $(qt_box_row 13) == *"└"* ]] ||
    qt_fail "the second victory box is not 5 rows: $(qt_capture)"
qt_pass "the second win shows the 5-row box with the line of bests"
qt_send q
qt_expect_exit 0

qt_expect_file "two wins" "$QT_DIR/play/scores.csv" \
    "$TIME,single,1,10,[01]\|$TIME,single,1,10,[01]"
qt_expect_file "two wins" "$QT_DIR/play/stats.csv" "single,2,2,[012],[01],10,$TIME,$TIME"
qt_pass "both wins are in the scores and stats files"

# The two-move game quit after its first move, answering y.
qt_tmux kill-session -t app
qt_start -d "$QT_DIR/play" -- "$QARN_BINARY" -c "$QT_DIR/play/qarnrc" -s 3 pair
qt_wait_for "[   ]"
qt_send a
qt_wait_for "Score: 10"
qt_send q
qt_wait_for "Quit? (Y/N)"
qt_send y
qt_expect_exit 0
qt_expect_file "a quit game" "$QT_DIR/play/scores.csv" \
    "$TIME,single,1,10,[01]\|$TIME,single,1,10,[01]\|$TIME,pair,0,10,[0-9]+"
qt_expect_file "a quit game" "$QT_DIR/play/stats.csv" \
    "pair,1,0,[0-9]+,-1,-1,$TIME,$TIME\|single,2,2,[012],[01],10,$TIME,$TIME"
qt_pass "a started game quit with y is recorded as lost"

# The listings read what play recorded.
cd "$QT_DIR/play" || qt_fail "no play directory"
listing=$("$QARN_BINARY" -c qarnrc -S </dev/null)
expected="Using configuration file: qarnrc
Game       Won    Lost    %    Time spent  Best time Best score
pair         0       1   0%          0:0[0-9]        n/a         -1
single       2       0 100%          0:0[0-2]       0:0[01]         10"
[[ $listing =~ ^$expected$ ]] || qt_fail "-S lists: $listing"
listing=$("$QARN_BINARY" -c qarnrc -S single </dev/null)
rows=$(printf '%s\n' "$listing" | grep -cE '^[0-9/]+ [0-9:]+ X +0:0[01] +10$')
[ "$rows" = 2 ] || qt_fail "-S single lists: $listing"
listing=$("$QARN_BINARY" -c qarnrc -S pair </dev/null)
rows=$(printf '%s\n' "$listing" | grep -cE '^[0-9/]+ [0-9:]+ {5,}[0-9:]+ +10$')
[ "$rows" = 1 ] || qt_fail "-S pair lists: $listing"
qt_pass "-S and -S GAME list the recorded games"
cd "$QT_DIR" || exit 1

# A scores file that cannot be opened: the message pause, then the victory box.
mkdir -p "$QT_DIR/fail/scores.csv"
qt_config "$QT_DIR/fail/qarnrc" "scores_file scores.csv" "stats_file stats.csv"
qt_tmux kill-session -t app
# A relative configuration path keeps the messages within the 80 columns.
qt_start -d "$QT_DIR/fail" -- "$QARN_BINARY" -c qarnrc -s 3
qt_wait_for "[   ]"
qt_send a
qt_wait_for "Error: Scores file could not be opened: ./scores.csv: Is a directory"
qt_wait_for "Press any key to continue"
qt_send x
qt_wait_for "VICTORY!  Score: 10"
qt_pass "a scores file that cannot be opened is reported with the message pause"

# A stats file whose new version cannot be made keeps its old contents.
rmdir "$QT_DIR/fail/scores.csv"
echo "single,5,1,100,50,7,2023-03-08T14:05:09Z,2023-03-08T14:05:09Z" >"$QT_DIR/fail/stats.csv"
mkdir "$QT_DIR/fail/stats.csv.tmp"
qt_send r
qt_poll "the new deal" bash -c '! tmux -S "$1" capture-pane -p -t app | grep -qF VICTORY' _ "$QT_SOCKET"
qt_send a
qt_wait_for "Error: Stats file could not be opened: ./stats.csv.tmp: File exists"
qt_send x
qt_wait_for "VICTORY!  Score: 10"
qt_send q
qt_expect_exit 0
qt_expect_same "the stats kept" "single,5,1,100,50,7,2023-03-08T14:05:09Z,2023-03-08T14:05:09Z" \
    "$(cat "$QT_DIR/fail/stats.csv")"
qt_pass "a stats rewrite that fails leaves the old stats"
