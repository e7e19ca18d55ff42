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

# Stops the test's server so that the next qt_start begins afresh. The server
# leaves while its socket may still accept a client, which then sees "server
# exited unexpectedly"; the next server therefore listens on a socket of its own.
QT_SERVERS=0
qt_stop() {
    qt_tmux kill-server 2>/dev/null
    QT_SERVERS=$((QT_SERVERS + 1))
    QT_SOCKET="$QT_DIR/tmux$QT_SERVERS.sock"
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

# qt_start [-x COLS] [-y ROWS] [-d DIR] [-L LOCALE] -- COMMAND [ARGS...]
# Starts COMMAND in the test's pane, in DIR (default: the scratch directory), with
# LANG and LC_ALL set to LOCALE (default: C.UTF-8).
qt_start() {
    local cols=80 rows=25 dir=$QT_DIR locale=C.UTF-8
    while [ $# -gt 0 ]; do
        case $1 in
        -x) cols=$2; shift 2 ;;
        -y) rows=$2; shift 2 ;;
        -d) dir=$2; shift 2 ;;
        -L) locale=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
        esac
    done
    qt_tmux new-session -d -s app -x "$cols" -y "$rows" -c "$dir" \
        -e LANG="$locale" -e LC_ALL="$locale" -e ESCDELAY=25 -- "$@" ||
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

# qt_row N: the text of screen row N (0-based).
qt_row() { qt_capture | sed -n "$(($1 + 1))p"; }
qt_row_has() { qt_row "$1" | grep -qF -- "$2"; }
# qt_wait_row N TEXT: waits until screen row N holds TEXT.
qt_wait_row() { qt_poll "row $1 to hold '$2'" qt_row_has "$1" "$2"; }
# qt_wait_row_is N TEXT: waits until screen row N is exactly TEXT.
qt_row_is() { [ "$(qt_row "$1")" = "$2" ]; }
qt_wait_row_is() { qt_poll "row $1 to be '$2'" qt_row_is "$1" "$2"; }
# qt_wait_cells N COL WIDTH TEXT: waits until the WIDTH cells of row N from column COL
# (0-based) read TEXT, trailing blanks cut.
qt_cells() {
    local row
    row=$(qt_row "$1")
    row=${row:$2:$3}
    printf '%s\n' "${row%"${row##*[! ]}"}"
}
qt_cells_are() { [ "$(qt_cells "$1" "$2" "$3")" = "$4" ]; }
qt_wait_cells() { qt_poll "row $1 from column $2 to read '$4'" qt_cells_are "$@"; }
# qt_row_reversed N: screen row N shows something in reverse video.
qt_row_reversed() { qt_capture_sgr | sed -n "$(($1 + 1))p" | grep -qF $'\e[7m'; }

# The terminal cursor as "column,row"; qt_wait_cursor waits until it is there.
qt_cursor() { qt_pane '#{cursor_x},#{cursor_y}'; }
qt_cursor_is() { [ "$(qt_cursor)" = "$1" ]; }
qt_wait_cursor() { qt_poll "the cursor at $1" qt_cursor_is "$1"; }

# qt_click_left COL ROW, qt_click_right COL ROW: a click (press and release) at a
# 0-based screen position, as an xterm reports it in SGR mode.
qt_click() { qt_tmux send-keys -t app -l $'\e[<'"$1;$(($2 + 1));$(($3 + 1))M"$'\e[<'"$1;$(($2 + 1));$(($3 + 1))m"; }
qt_click_left() { qt_click 0 "$1" "$2"; }
qt_click_right() { qt_click 2 "$1" "$2"; }

# qt_wait_still: waits until the screen has not changed for about 150 ms.
qt_wait_still() {
    local last now same=0 tries=$((QT_TIMEOUT * 50))
    last=$(qt_capture_sgr)
    while [ "$tries" -gt 0 ]; do
        sleep 0.03
        now=$(qt_capture_sgr)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 5 ] && return 0
        else
            same=0
            last=$now
        fi
        tries=$((tries - 1))
    done
    qt_fail "the screen did not settle"
}

# qt_screen_styles: every cell of the screen, one line each: "ROW COL FG BG BOLD
# REVERSE CHARACTER" (0-based), FG and BG the SGR colour numbers (30-37 and 40-47
# for the basic colours, 90-97 and 100-107 for the bright ones, "5;N" for one of 256,
# 39 and 49 for the terminal's own), BOLD and REVERSE 1 or 0. Rows end where tmux
# cuts their trailing blanks; the attributes run on from row to row, as tmux writes
# them.
qt_screen_styles() {
    local fg=39 bg=49 bold=0 reverse=0 row=0 col=0 token codes code
    qt_capture_sgr | sed -E $'s/(\e\\[[0-9;]*m)|(.)/\\1\\2\\n/g; s/$/\\n\\r/' |
        while IFS= read -r token; do
            if [ "$token" = $'\r' ]; then
                row=$((row + 1)) col=0
            elif [[ $token == $'\e['*m ]]; then
                codes=${token:2:-1}
                IFS=';' read -ra codes <<<"${codes:-0}"
                while [ ${#codes[@]} -gt 0 ]; do
                    code=${codes[0]:-0}
                    codes=("${codes[@]:1}")
                    case $code in
                    0) fg=39 bg=49 bold=0 reverse=0 ;;
                    1) bold=1 ;;
                    22) bold=0 ;;
                    7) reverse=1 ;;
                    27) reverse=0 ;;
                    3[0-79] | 9[0-7]) fg=$code ;;
                    4[0-79] | 10[0-7]) bg=$code ;;
                    38 | 48)
                        if [ "${codes[0]:-}" = 5 ]; then
                            [ "$code" = 38 ] && fg="5;${codes[1]}" || bg="5;${codes[1]}"
                            codes=("${codes[@]:2}")
                        fi
                        ;;
                    esac
                done
            elif [ -n "$token" ]; then
                echo "$row $col $fg $bg $bold $reverse $token"
                col=$((col + 1))
            fi
        done
}
