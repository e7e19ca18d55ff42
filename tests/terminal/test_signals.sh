#!/bin/bash
# Signals while qarn waits for a key. SIGHUP, SIGTERM, SIGINT, SIGQUIT and the others
# whose default ends a process (SIGALRM, SIGUSR1, ...): the program ends at once and
# leaves the terminal as it found it (line settings, alternate screen, mouse and
# keypad modes), and the shell sees the signal in its status (128 + the signal).
# SIGPIPE and SIGXFSZ are ignored: play goes on, and quitting leaves the terminal as
# it was. A fault (SIGSEGV, SIGABRT) puts the terminal back before the program dies
# of it (a sanitizer build may end by its own abort instead).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/deal.sh"

qt_expected_mini 77 80 25 "$QT_DIR/expected"

# The terminal modes tmux keeps for the pane.
MODES='#{alternate_on}:#{mouse_any_flag}:#{mouse_button_flag}:#{mouse_standard_flag}'
MODES="$MODES:#{mouse_all_flag}:#{mouse_sgr_flag}:#{mouse_utf8_flag}:#{keypad_flag}"
MODES="$MODES:#{keypad_cursor_flag}:#{cursor_flag}:#{insert_flag}:#{wrap_flag}"

# The pane's shell notes the line settings, waits for the test, runs qarn, notes the
# status and the settings again, and waits until the test has read the modes.
cat >"$QT_DIR/run.sh" <<EOF
#!/bin/sh
stty -g >"$QT_DIR/before"
tmux -S "$QT_SOCKET" wait-for started
"$QARN_BINARY" -c "$FIXTURES/qarnrc" -s 77
echo \$? >"$QT_DIR/status.tmp"
stty -g >"$QT_DIR/after"
mv "$QT_DIR/status.tmp" "$QT_DIR/status"
tmux -S "$QT_SOCKET" wait-for checked
EOF
chmod +x "$QT_DIR/run.sh"

qt_file_exists() { [ -s "$1" ]; }

for signal in HUP TERM INT QUIT ALRM USR1 USR2 VTALRM XCPU RTMIN PIPE XFSZ SEGV ABRT; do
    number=$(kill -l "$signal")
    rm -f "$QT_DIR/before" "$QT_DIR/after" "$QT_DIR/status"
    qt_start -- "$QT_DIR/run.sh"
    qt_poll "the settings before the start" qt_file_exists "$QT_DIR/before"
    modes_before=$(qt_pane "$MODES")
    qt_tmux wait-for -S started
    qt_wait_for_screen "$QT_DIR/expected"
    shell_pid=$(qt_pane '#{pane_pid}')
    qarn_pid=$(ps -o pid= --ppid "$shell_pid" | tr -d ' ')
    [ -n "$qarn_pid" ] || qt_fail "$signal: qarn's process not found"
    kill -s "$signal" "$qarn_pid"
    case $signal in
    PIPE | XFSZ)
        # Ignored: the table stays and still answers keys.
        sleep 0.2
        kill -0 "$qarn_pid" 2>/dev/null || qt_fail "SIG$signal ended qarn"
        qt_wait_for_screen "$QT_DIR/expected"
        qt_send q
        number=-128
        ;;
    esac
    qt_poll "the end after SIG$signal" qt_file_exists "$QT_DIR/status"
    status=$(cat "$QT_DIR/status")
    case $signal in
    SEGV | ABRT)
        [ "$status" -gt 128 ] || qt_fail "SIG$signal: status $status, not a signal's"
        ;;
    *) qt_expect_same "SIG$signal: status" "$((128 + number))" "$status" ;;
    esac
    qt_expect_same "SIG$signal: line settings" "$(cat "$QT_DIR/before")" "$(cat "$QT_DIR/after")"
    qt_expect_same "SIG$signal: terminal modes" "$modes_before" "$(qt_pane "$MODES")"
    qt_tmux wait-for -S checked
    qt_expect_exit 0
    qt_tmux kill-session -t app
    qt_pass "SIG$signal ends qarn and restores the terminal"
done
