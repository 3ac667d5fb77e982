#!/usr/bin/env bash
# Tries the Windows zip under Wine, on a private Xvfb and a private Wine prefix, against the
# Linux virtual matrix on 127.0.0.1, and does the same with the Linux program for comparison.
#
#   packaging/windows/smoke.sh [ZIP]
#
# Needs: the zip (packaging/windows/build.sh), the Windows widget map
# (VANTRELO_WINDOWS_TESTS=ON packaging/windows/build.sh builds
# build/windows/app/tests/e2e/vantrelo-widgetmap.exe), the Linux build with its tests
# (cmake --preset default && cmake --build --preset default: the program, the widget map and
# the virtual matrix), and wine, Xvfb, xdotool, unzip.
#
# Checks, in this order: the main window appears; a block switch over TCP reaches the virtual
# matrix; a scene is saved; the keypad tab is chosen; the keypad hot keys compose a command and
# send it on the serial line (COM1, mapped to the virtual matrix's pseudo-terminal in the
# prefix's registry before the first start); a second copy is refused; and Config, ConfigVGA
# and Save beside the exe are byte for byte the files the Linux program writes for the same
# actions (but for the serial port's name, which is the platform's own).
#
# Wine is stopped through this prefix's own wineserver only. The work folder is kept when a
# check fails (its path is printed) and removed when all pass.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
zip=${1:-}
if [ -z "$zip" ]; then
    zip=$(ls -t "$repo"/build/windows/vantrelo-*-windows-x64.zip 2>/dev/null | head -n 1 || true)
fi
win_map=${VANTRELO_WINDOWS_WIDGETMAP:-$repo/build/windows/app/tests/e2e/vantrelo-widgetmap.exe}
win_build=$(dirname "$(dirname "$(dirname "$win_map")")")
linux_build=${VANTRELO_LINUX_BUILD:-$repo/build/default}
linux_program=$linux_build/src/app/vantrelo
linux_map=$linux_build/tests/e2e/vantrelo-widgetmap
vmatrix=$linux_build/tools/vmatrix/vantrelo-vmatrix

die() {
    printf 'smoke.sh: %s\n' "$*" >&2
    exit 1
}
for f in "$zip" "$win_map" "$linux_program" "$linux_map" "$vmatrix"; do
    [ -n "$f" ] && [ -e "$f" ] || die "missing: ${f:-the zip} (see the comment at the top)"
done
for t in wine wineserver wineboot winepath Xvfb xdotool unzip; do
    command -v "$t" >/dev/null || die "$t is not installed"
done

work=$(mktemp -d /tmp/vantrelo-smoke.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
passed=0
cleanup() {
    disown -a 2>/dev/null || true # no job notices for what is stopped here
    if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    if [ "$passed" = 1 ]; then rm -rf "$work"; else echo "smoke.sh: the work folder stays: $work" >&2; fi
}
trap cleanup EXIT

ok() { printf 'ok    %s\n' "$*"; }
fail() {
    printf 'FAIL  %s\n' "$*"
    exit 1
}
# wait_for SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds.
wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.2
    done
}

# --- The display, the virtual matrix ---------------------------------------------------------
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -nolisten tcp -noreset -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {fd}>&-
wait_for 20 test -s "$work/display" || die "Xvfb reported no display"
export DISPLAY=:$(head -n 1 "$work/display")

link=$work/ttyMatrix
"$vmatrix" --link "$link" --tcp 0 --format kv >"$work/matrix.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q '^event=ready' "$work/matrix.log" || die "the virtual matrix did not start"
tcp_port=$(sed -n 's/^event=listen .*port=\([0-9]*\).*/\1/p' "$work/matrix.log" | head -n 1)
[ -n "$tcp_port" ] || die "the virtual matrix printed no TCP port"
matrix_lines() { wc -l <"$work/matrix.log"; }
# matrix_has FROM_LINE PATTERN: a line after FROM_LINE matches the extended regex.
matrix_has() { tail -n +"$(($1 + 1))" "$work/matrix.log" | grep -Eq "$2"; }

# --- Settings, as a user's first start would find them ----------------------------------------
gbk() { iconv -f UTF-8 -t GBK; }
# first_settings FOLDER SERIAL_PORT
first_settings() {
    printf '[控制界面]\r\n活动界面=0\r\n[网络设置]\r\nIP=127.0.0.1\r\nPort=%s\r\n[串口设置]\r\n串口=%s\r\n' \
        "$tcp_port" "$2" | gbk >"$1/Config"
    # "行" holds the index of the column list, "列" that of the row list: 2 is four of each.
    printf '[行列设置]\r\n行=2\r\n列=2\r\n切换间隔时间=0\r\n' | gbk >"$1/ConfigVGA"
}

# --- Driving a window through its widget map --------------------------------------------------
declare -A at
# load_map MAP_OUTPUT_FILE: fills `at` with "x y" centres in window coordinates.
load_map() {
    at=()
    local name x y w h
    while read -r name x y w h; do
        [ -n "${h:-}" ] || continue
        at[$name]="$((x + w / 2)) $((y + h / 2))"
        [ "$name" = window ] && at[size]="${w}x$h"
    done <"$1"
    [ -n "${at[window]:-}" ]
}
window_id() { xdotool search --onlyvisible --name '^Vantrelo' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
no_window() { [ -z "$(window_id)" ]; }
has_window() { [ -n "$(window_id)" ]; }
no_window() { [ -z "$(window_id)" ]; }
origin=(0 0)
geometry() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    origin=("$X" "$Y")
    echo "${WIDTH}x$HEIGHT"
}
stable_position() {
    geometry "$1" >/dev/null
    local now="${origin[*]}"
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.5
    return 1
}
point() {
    local xy
    read -r -a xy <<<"${at[$1]:?no control $1 in the widget map}"
    echo "$((origin[0] + xy[0])) $((origin[1] + xy[1]))"
}
click() {
    # shellcheck disable=SC2046
    xdotool mousemove $(point "$1") click 1
    sleep 0.4
}
drag() {
    local a b m
    read -r -a a <<<"$(point "$1")"
    read -r -a b <<<"$(point "$2")"
    m=($(((a[0] + b[0]) / 2)) $(((a[1] + b[1]) / 2)))
    xdotool mousemove "${a[0]}" "${a[1]}" mousedown 1 sleep 0.15 mousemove "${m[0]}" "${m[1]}" \
        sleep 0.15 mousemove "${b[0]}" "${b[1]}" sleep 0.15 mouseup 1
}
keys() { xdotool key --delay 80 "$@"; }

# drive NAME FOLDER MAP_COMMAND...: the same actions on whichever program is up, whose
# settings are in FOLDER. MAP_COMMAND prints the widget map for a size given as its last
# argument (none: the window's own size).
drive() {
    local name=$1 folder=$2
    shift 2
    local win size from
    wait_for 60 has_window || fail "$name: no main window"
    win=$(window_id)
    sleep 1.5
    size=$(geometry "$win")
    "$@" "" >"$work/$name.map" 2>"$work/$name.map.err" || fail "$name: widget map: $(cat "$work/$name.map.err")"
    load_map "$work/$name.map" || fail "$name: empty widget map"
    if [ "${at[size]}" != "$size" ]; then
        "$@" "$size" >"$work/$name.map" 2>>"$work/$name.map.err" || fail "$name: widget map at $size"
        load_map "$work/$name.map" || fail "$name: empty widget map at $size"
    fi
    # Wine places a new window after it has shown it: the position counts once it holds.
    local last=
    wait_for 10 stable_position "$win" || fail "$name: the window does not keep still"
    ok "$name: main window up ($size at ${origin[0]},${origin[1]})"
    xdotool windowfocus --sync "$win" 2>/dev/null || true

    from=$(matrix_lines)
    click BtnNetSwitch
    wait_for 15 matrix_has "$from" '^event=connect ' || fail "$name: no TCP connection to the virtual matrix"
    drag cell0_0 cell1_1
    sleep 1.2 # the input menu opens at the release and takes the keyboard
    keys Down Down Down Return
    for o in 1 2 5 6; do
        wait_for 15 matrix_has "$from" "^event=route source=tcp input=3 output=$o " ||
            fail "$name: the block switch did not reach the virtual matrix over TCP (output $o)"
    done
    ok "$name: block switch 3 -> 1,2,5,6 reached the virtual matrix over TCP"
    sleep 1.5 # the switch ends an interval after its last command

    click tab3
    click SaveV1
    wait_for 10 test -s "$folder/Save" || fail "$name: saving scene 1 wrote no Save"
    click tab1
    sleep 0.5
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    from=$(matrix_lines)
    keys Caps_Lock
    sleep 2 # the keypad keys are grabbed or registered once CapsLock has been seen
    keys 1 2 b 5 KP_Enter
    wait_for 15 matrix_has "$from" '^event=route source=pty input=12 output=5 ' ||
        fail "$name: the keypad hot keys sent nothing on the serial line"
    ok "$name: hot keys composed 12B5 and it went out on the serial line"
    keys Caps_Lock
    sleep 0.5
}

# --- The Linux program, for the files to compare with ---------------------------------------
mkdir -p "$work/linux" "$work/linux-map"
cp "$linux_program" "$work/linux/vantrelo"
first_settings "$work/linux" "$link"
first_settings "$work/linux-map" "$work/linux-map/no-such-port"
(cd "$work/linux" && QT_QPA_PLATFORM=xcb exec ./vantrelo) >"$work/linux.log" 2>&1 &
linux_pid=$!
pids+=("$linux_pid")
linux_map_cmd() { QT_QPA_PLATFORM=xcb "$linux_map" "$work/linux-map" $1; }
drive linux "$work/linux" linux_map_cmd
sleep 1
kill "$linux_pid"
wait "$linux_pid" 2>/dev/null || true
wait_for 10 no_window || fail "linux: the window stayed"

# --- The Windows program under Wine -----------------------------------------------------------
wineboot --init >"$work/wineboot.log" 2>&1 || die "wineboot failed: $(tail -n 5 "$work/wineboot.log")"
# Wine's COM1 is /dev/ttyS0 unless told otherwise, on many machines the kernel's console.
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$link" /f >/dev/null 2>&1
wineserver -w
ok "wine prefix ready, COM1 -> $link"

mkdir -p "$work/win" "$work/win-map"
unzip -q "$zip" -d "$work/win"
program_dir=$(dirname "$(find "$work/win" -name vantrelo.exe | head -n 1)")
[ -d "$program_dir" ] || fail "no vantrelo.exe in the zip"
first_settings "$program_dir" COM1
first_settings "$work/win-map" COM9
# The widget map runs beside a copy of the zip's DLLs, with Qt Test from the cross build.
mkdir -p "$work/win-tool"
cp -r "$program_dir"/. "$work/win-tool/"
rm -f "$work/win-tool"/Config "$work/win-tool"/ConfigVGA "$work/win-tool"/Save "$work/win-tool"/vantrelo.exe
cp "$win_map" "$work/win-tool/"
qt_bin=$(sed -n 's/^Qt6_DIR:[A-Z]*=\(.*\)\/lib\/cmake\/Qt6$/\1\/bin/p' "$win_build/CMakeCache.txt")
[ -e "$qt_bin/Qt6Test.dll" ] || fail "no Qt6Test.dll beside the cross-built Qt ($qt_bin)"
cp "$qt_bin/Qt6Test.dll" "$work/win-tool/"
win_map_folder=$(winepath -w "$work/win-map")
win_map_cmd() { (cd "$work/win-tool" && wine ./vantrelo-widgetmap.exe "$win_map_folder" $1 2>/dev/null | tr -d '\r'); }

(cd "$program_dir" && exec wine ./vantrelo.exe) >"$work/win.log" 2>&1 &
win_pid=$!
pids+=("$win_pid")
drive windows "$program_dir" win_map_cmd

# A second copy: its hot keys are refused, so it ends at once.
start=$SECONDS
set +e
(cd "$program_dir" && timeout 60 wine ./vantrelo.exe) >"$work/win-second.log" 2>&1
second=$?
set -e
[ "$second" = 0 ] || fail "windows: the second copy ended with $second (124: it did not end)"
kill -0 "$win_pid" 2>/dev/null || fail "windows: the first copy went away with the second"
ok "windows: a second copy was refused after $((SECONDS - start)) s; the first runs on"

# --- The files -----------------------------------------------------------------------------
port_line=$(printf '串口=' | gbk)
for f in Config ConfigVGA Save; do
    [ -s "$program_dir/$f" ] || fail "windows: $f was not written"
    if ! cmp -s <(grep -av "^$port_line" "$work/linux/$f") <(grep -av "^$port_line" "$program_dir/$f"); then
        diff <(iconv -f GBK -t UTF-8 "$work/linux/$f") <(iconv -f GBK -t UTF-8 "$program_dir/$f") || true
        fail "$f differs from the Linux program's"
    fi
    iconv -f GBK -t UTF-8 "$program_dir/$f" >/dev/null || fail "$f is not GBK"
done
grep -aq "$(printf '高清场景1' | gbk)" "$program_dir/Save" || fail "Save holds no scene"
ok "Config, ConfigVGA and Save are GBK and the same bytes as the Linux program's"

passed=1
echo "smoke.sh: all checks passed"
