#!/bin/bash
# An installed qarn: builds the program for a fresh temporary prefix, installs it,
# and runs the installed binary from another directory with an empty home: the
# listings, a game started and quit, the configuration search order, the manual
# page, and the Debian package of the same build. The same build installed with
# --prefix into another directory finds its own configuration there.
. "$(dirname "$0")/lib.sh"

prefix=$QT_DIR/prefix
build=$QT_DIR/build
elsewhere=$QT_DIR/elsewhere
home=$QT_DIR/home
mkdir -p "$elsewhere" "$home"

moved=$QT_DIR/moved
{
    cmake -S "$QARN_SOURCE_DIR" -B "$build" -G Ninja -DQARN_TESTS=OFF \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" &&
        cmake --build "$build" && cmake --install "$build" --prefix "$moved"
} >"$QT_DIR/build.log" 2>&1 || { cat "$QT_DIR/build.log" >&2; qt_fail "build and install"; }

# Installed with --prefix elsewhere (the prefix it was built for does not exist):
# run from another directory with an empty home, it reads the configuration beside
# its bin/ and keeps the records in the player's data directory.
moved_home=$QT_DIR/moved-home
mkdir -p "$elsewhere" "$moved_home"
[ ! -e "$prefix" ] || qt_fail "the prefix of the build exists before its install"
moved_list=$(cd "$elsewhere" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$moved_home" \
    "$moved/bin/qarn" -l </dev/null)
qt_expect_same "-l of the moved installation" \
    "Using configuration file: $moved/share/qarn/qarnrc
$(cd "$QARN_SOURCE_DIR" && "$QARN_BINARY" -l | tail -n +2)" "$moved_list"
for file in scores.csv stats.csv; do
    [ -f "$moved_home/.local/share/qarn/$file" ] || qt_fail "no $file in the player's data directory"
    [ -e "$moved/bin/$file" ] && qt_fail "$file beside the moved program"
done
qt_pass "an installation moved with --prefix finds its configuration and keeps the records apart"

cmake --install "$build" >>"$QT_DIR/build.log" 2>&1 || { cat "$QT_DIR/build.log" >&2; qt_fail "install"; }

for file in bin/qarn bin/qarn-solve share/qarn/qarnrc share/qarn/games/klondike \
    share/qarn/themes/classic share/man/man6/qarn.6 share/man/man6/qarn-solve.6 \
    share/doc/qarn/README.md share/doc/qarn/LICENSE; do
    [ -f "$prefix/$file" ] || qt_fail "$file is not installed"
done
# The guides of docs/, whatever they are.
for guide in "$QARN_SOURCE_DIR"/docs/*.md; do
    [ -e "$guide" ] || continue
    [ -f "$prefix/share/doc/qarn/$(basename "$guide")" ] || qt_fail "$(basename "$guide") is not installed"
done
for program in qarn qarn-solve; do
    [ -x "$prefix/bin/$program" ] || qt_fail "bin/$program is not executable"
done
qt_pass "installed files"

# The installed programs carry the C++ runtime: they need the C library (and qarn
# ncursesw) alone.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
if command -v readelf >/dev/null; then
    for program in qarn qarn-solve; do
        libraries=$(needed "$prefix/bin/$program")
        grep -Eq 'libstdc\+\+|libgcc_s' <<<"$libraries" &&
            qt_fail "bin/$program loads the C++ runtime: $libraries"
        grep -q '^libc\.so' <<<"$libraries" || qt_fail "bin/$program does not load libc: $libraries"
    done
    grep -q ncursesw <<<"$(needed "$prefix/bin/qarn")" || qt_fail "bin/qarn does not load ncursesw"
    qt_pass "the C++ runtime is built in, ncursesw and libc are shared"
fi

# The manual pages render without a warning and name the installed configuration,
# as the pages in docs/ name that of /usr/local; the source pages show no
# placeholder. (Rendered wide and without hyphens, so that no path is broken.)
for page in "$prefix"/share/man/man6/qarn.6 "$prefix"/share/man/man6/qarn-solve.6 \
    "$QARN_SOURCE_DIR"/docs/qarn.6 "$QARN_SOURCE_DIR"/docs/qarn-solve.6; do
    if command -v groff >/dev/null; then
        warnings=$(groff -ww -man -z "$page" 2>&1) || qt_fail "groff failed: $warnings"
        [ -z "$warnings" ] || qt_fail "groff warns about $(basename "$page"): $warnings"
        text=$(groff -man -Tutf8 -P-cbou -rHY=0 -rLL=250n "$page" 2>/dev/null)
    elif command -v mandoc >/dev/null; then
        warnings=$(mandoc -T lint -W warning "$page" 2>&1) || qt_fail "mandoc: $warnings"
        text=$(mandoc -T utf8 -O width=250 "$page" | col -b)
    else
        continue
    fi
    case $page in
    "$prefix"/*) places=$prefix where="installed" ;;
    *) places=/usr/local where="source" ;;
    esac
    grep -qF "$places/share/qarn/qarnrc" <<<"$text" ||
        qt_fail "the $where $(basename "$page") does not name $places/share/qarn/qarnrc"
    grep -qF "@" <<<"$text" && qt_fail "the $where $(basename "$page") shows a placeholder"
    qt_pass "the $where $(basename "$page") renders without warnings"
done

# The installed program run from elsewhere, for a player without a configuration.
installed() { (cd "$elsewhere" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
    "$prefix/bin/qarn" "$@" </dev/null); }
system_config=$prefix/share/qarn/qarnrc
uses() { printf 'Using configuration file: %s\n' "$1"; }
bundled_games=$(cd "$QARN_SOURCE_DIR" && "$QARN_BINARY" -l | tail -n +2)
bundled_themes=$(cd "$QARN_SOURCE_DIR" && "$QARN_BINARY" -T | tail -n +2)
qt_expect_same "-l" "$(uses "$system_config")
$bundled_games" "$(installed -l)"
qt_expect_same "-T" "$(uses "$system_config")
$bundled_themes" "$(installed -T)"
qt_pass "-l and -T from another directory"
solved=$(cd "$elsewhere" && env -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/qarn-solve" \
    -s 1 -t 2 klondike </dev/null | head -n 2)
qt_expect_same "qarn-solve from another directory" "$(uses "$system_config")" \
    "$(head -n 1 <<<"$solved")"
grep -q '^seed 1: ' <<<"$solved" || qt_fail "qarn-solve did not solve: $solved"
qt_pass "qarn-solve from another directory"

# The scores and stats of an installed qarn are the player's, not beside the program.
data=$home/.local/share/qarn
for file in scores.csv stats.csv; do
    [ -f "$data/$file" ] || qt_fail "no $file in the player's data directory"
    [ -e "$prefix/bin/$file" ] && qt_fail "$file beside the installed program"
done
qt_pass "the records files in the player's data directory"

# A game started and quit; then "&Save config" creates the player's file with its two
# include lines and the settings file beside it.
qt_start -d "$elsewhere" -- env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
    "$prefix/bin/qarn" -s 3
qt_wait_for "┌"
qt_send F10
qt_wait_for "Save config"
qt_send Down s
player=$home/.config/qarn/qarnrc
qt_poll "the player's settings file" test -s "$home/.config/qarn/qarncfg"
qt_send q
qt_expect_exit 0
qt_history_has "$(uses "$system_config")" || qt_fail "the game did not use the system configuration"
qt_tmux kill-session -t app
qt_expect_same "the player's new configuration" "include $system_config
include qarncfg" "$(cat "$player")"
grep -qx "default_game klondike" "$home/.config/qarn/qarncfg" ||
    qt_fail "the settings file lacks the game: $(cat "$home/.config/qarn/qarncfg")"
qt_expect_same "the next start" "$(uses "$player")" "$(installed -l | head -n 1)"
qt_expect_same "the games through the player's file" "$bundled_games" "$(installed -l | tail -n +2)"
qt_pass "a game started, its settings saved and quit"

# The player's file over the system file, the working directory over both, -c over all.
mkdir -p "$QT_DIR/xdg/qarn"
qt_expect_same "player's file" "$(uses "$player")" "$(installed -T | head -n 1)"
printf 'include %s\n' "$system_config" >"$QT_DIR/xdg/qarn/qarnrc"
qt_expect_same "XDG_CONFIG_HOME" "$(uses "$QT_DIR/xdg/qarn/qarnrc")" \
    "$(cd "$elsewhere" && HOME="$home" XDG_CONFIG_HOME="$QT_DIR/xdg" "$prefix/bin/qarn" -T | head -n 1)"
printf 'include %s\n' "$system_config" >"$elsewhere/qarnrc"
qt_expect_same "working directory" "$(uses qarnrc)" "$(installed -T | head -n 1)"
qt_expect_same "-c" "$(uses "$system_config")" "$(installed -c "$system_config" -T | head -n 1)"
rm "$elsewhere/qarnrc"
qt_pass "the configuration search order"

# With both installed, each copy reads the configuration beside it.
qt_expect_same "the moved copy beside the built one" \
    "Using configuration file: $moved/share/qarn/qarnrc" \
    "$(cd "$elsewhere" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$QT_DIR/empty" \
        "$moved/bin/qarn" -T </dev/null | head -n 1)"
qt_pass "the moved copy reads its own configuration when the built prefix exists"

# The Debian package of the same build, with the shared C++ runtime, holds the same
# files; a build with the runtime built in is not packaged.
if command -v dpkg-deb >/dev/null; then
    (cd "$build" && cpack -G DEB) >"$QT_DIR/cpack.log" 2>&1 &&
        qt_fail "cpack -G DEB packaged programs with the C++ runtime built in"
    grep -q "QARN_STATIC_CXX_RUNTIME=OFF" "$QT_DIR/cpack.log" ||
        { cat "$QT_DIR/cpack.log" >&2; qt_fail "cpack -G DEB refused without naming the option"; }
    ls "$build"/qarn_*.deb >/dev/null 2>&1 && qt_fail "a package was left by the refused cpack"
    {
        cmake -S "$QARN_SOURCE_DIR" -B "$build" -DQARN_STATIC_CXX_RUNTIME=OFF &&
            cmake --build "$build" && (cd "$build" && cpack -G DEB)
    } >"$QT_DIR/cpack.log" 2>&1 || { cat "$QT_DIR/cpack.log" >&2; qt_fail "cpack -G DEB"; }
    if command -v readelf >/dev/null; then
        grep -q 'libstdc++' <<<"$(needed "$build/qarn")" ||
            qt_fail "the packaged qarn does not use the shared C++ runtime"
    fi
    deb=$(ls "$build"/qarn_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || qt_fail "no package was made"
    contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
    for file in bin/qarn bin/qarn-solve share/qarn/qarnrc share/qarn/games/klondike \
        share/man/man6/qarn.6 share/man/man6/qarn-solve.6 share/doc/qarn/README.md; do
        grep -qx "\./${prefix#/}/$file" <<<"$contents" || qt_fail "the package lacks $file"
    done
    dpkg-deb -f "$deb" Depends | grep -q ncurses || qt_fail "the package does not depend on ncurses"
    qt_pass "the Debian package"
fi
