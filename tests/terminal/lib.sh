# Harness of the terminal tests, sourced by every test_*.sh: runs the real qarn
# binary in a private tmux server, types keys, waits for screens, reads the exit
# status. Each test uses its own scratch directory and socket and kills only the
# server it started.
#
# Environment: QARN_BINARY (the built program), QARN_SOURCE_DIR (the repository).

set -u

: "${QARN_BINARY:?QARN_BINARY must name the qarn binary}"
: "${QARN_SOURCE_DIR:?QARN_SOURCE_DIR must name the source directory}"

export LC_ALL=C.UTF-8 LANG=C.UTF-8
FIXTURES="$QARN_SOURCE_DIR/tests/fixtures/terminal"
QT_DIR=$(mktemp -d "${TMPDIR:-/tmp}/qarn-terminal.XXXXXX") || exit 1
QT_SOCKET="$QT_DIR/tmux.sock"
QT_TIMEOUT=${QT_TIMEOUT:-10}
QT_TESTNAME=$(basename "$0" .sh)

qt_tmux() { tmux -S "$QT_SOCKET" -f "$QT_DIR/tmux.conf" "$@"; }

qt_cleanup() {
    tmux -S "$QT_SOCKET" kill-server 2>/dev/null
    rm -rf "$QT_DIR"
}
trap qt_cleanup EXIT

cat >"$QT_DIR/tmux.conf" <<'EOF'
set -g default-terminal "xterm-256color"
set -g remain-on-exit on
set -g status off
set -g escape-time 0
set -g exit-empty off
set -g default-size 80x25
set -g history-limit 2000
EOF

qt_fail() {
    echo "FAIL: $QT_TESTNAME: $*" >&2
    exit 1
}

qt_pass() { echo "ok: $QT_TESTNAME: $*"; }

# qt_start [-x COLS] [-y ROWS] [-d DIR] -- COMMAND [ARGS...]
# Starts COMMAND in the test's pane, in DIR (default: the scratch directory).
qt_start() {
    local cols=80 rows=25 dir=$QT_DIR
    while [ $# -gt 0 ]; do
        case $1 in
        -x) cols=$2; shift 2 ;;
        -y) rows=$2; shift 2 ;;
        -d) dir=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
        esac
    done
    qt_tmux new-session -d -s app -x "$cols" -y "$rows" -c "$dir" \
        -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 -e ESCDELAY=25 -- "$@" ||
        qt_fail "tmux could not start $*"
}

# The visible screen as text, one line per row (trailing blanks cut by tmux).
qt_capture() { qt_tmux capture-pane -p -t app; }
# The same with colour and attribute changes as escape sequences.
qt_capture_sgr() { qt_tmux capture-pane -p -e -t app; }
# Everything the pane has shown, history included (output before and after curses).
qt_capture_all() { qt_tmux capture-pane -p -S - -t app; }

# qt_send KEY...: tmux key names or literal text, as send-keys takes them.
qt_send() { qt_tmux send-keys -t app "$@"; }

# Polls every 20 ms until the command succeeds; fails with the screen after the
# timeout. Usage: qt_poll DESCRIPTION COMMAND [ARGS...]
qt_poll() {
    local what=$1 tries
    shift
    tries=$((QT_TIMEOUT * 50))
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.02
        tries=$((tries - 1))
    done
    echo "--- screen when waiting for $what timed out ---" >&2
    qt_capture >&2
    qt_fail "timed out waiting for $what"
}

qt_screen_has() { qt_capture | grep -qF -- "$1"; }
qt_history_has() { qt_capture_all | grep -qF -- "$1"; }

# qt_wait_for TEXT: waits until TEXT is on the screen.
qt_wait_for() { qt_poll "'$1'" qt_screen_has "$1"; }

# qt_wait_for_screen FILE: waits until the screen is exactly the text of FILE; on a
# timeout shows the difference.
qt_screen_is() { qt_capture | cmp -s - "$1"; }
qt_wait_for_screen() {
    local tries=$((QT_TIMEOUT * 50))
    while [ "$tries" -gt 0 ]; do
        qt_screen_is "$1" && return 0
        sleep 0.02
        tries=$((tries - 1))
    done
    echo "--- expected screen (<) against the terminal (>) ---" >&2
    qt_capture | diff "$1" - >&2
    qt_fail "the screen did not become $(basename "$1")"
}

qt_pane() { qt_tmux display-message -p -t app "$1"; }

# Prints the exit status of the program once the pane is dead ("signal N" when a
# signal ended it). tmux sometimes misses the child's exit while the pane closes;
# another child (run-shell true) makes it collect the status.
qt_exit_status() {
    local tries=$((QT_TIMEOUT * 50)) empty=0 state dead status signal
    while [ "$tries" -gt 0 ]; do
        state=$(qt_pane '#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}')
        IFS=: read -r dead status signal <<EOF
$state
EOF
        if [ "$dead" = 1 ]; then
            if [ -n "$status" ]; then
                echo "$status"
                return 0
            fi
            if [ -n "$signal" ]; then
                echo "signal $signal"
                return 0
            fi
            empty=$((empty + 1))
            [ "$empty" -ge 3 ] && qt_tmux run-shell true
        fi
        sleep 0.02
        tries=$((tries - 1))
    done
    qt_capture >&2
    qt_fail "the program did not end"
}

# qt_expect_exit STATUS: waits for the end of the program and checks its status.
qt_expect_exit() {
    local got
    got=$(qt_exit_status)
    [ "$got" = "$1" ] || qt_fail "exit status $got, expected $1"
}

# qt_expect_same DESCRIPTION EXPECTED ACTUAL
qt_expect_same() {
    [ "$2" = "$3" ] || qt_fail "$1: expected '$2', got '$3'"
}
