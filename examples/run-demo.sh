#!/usr/bin/env bash
# examples/run-demo.sh <build-dir>
#
# Runs inside tools/private-network with fake GigE cameras (./run demo starts it so): the demo
# searches the network for cameras, and lists them before the simulated ones.
# With a DISPLAY: runs the demo for the user to drive.
# Without one: starts a private virtual X server and plays the user there. It checks a fake GigE
# camera and a simulated one in the selection dialog and confirms, types an exposure time into the
# control dialog on the GigE camera, starts acquisition, lets the preview run, opens the All features
# page and closes the dialog. It saves a screenshot of each dialog and of the All features page
# under <build-dir>/demo/, prints what the demo printed, and exits 0 only if the identifiers the
# demo printed are those of the checked rows (as the camera library lists them) and the typed
# exposure time reached the camera. Everything it starts is stopped when it exits.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
demo=$build/examples/corvane2_demo
if [ ! -x "$demo" ]; then
    echo "run-demo: no demo program at $demo; build first" >&2
    exit 1
fi

if [ "${CORVANE2_PRIVATE_NETWORK:-}" != 1 ]; then
    echo "run-demo: run me through tools/private-network (./run demo does)" >&2
    exit 2
fi
if [ -n "${DISPLAY:-}" ]; then
    exec "$demo"
fi

# ---- what the simulated user does ----
rows=(0 3)                 # rows to check, from 0; the first checked camera gets the control dialog
                           # (row 0: the first fake GigE camera; row 3: a simulated camera)
exposure=20000             # microseconds, typed into the control dialog
select_title='Corvane2 demo - select cameras'    # the titles the demo sets
control_title='Corvane2 demo - camera control'
# Offsets inside the dialogs at their first size at 96 dpi (companions/winforms/README.md).
row_check_x=22 row_text_x=100 row_check_y0=62 row_height=16
ok_button=(648 314)        # the selection dialog, 800 x 340 at 96 dpi
acquisition_tab=(353 18)    # the control dialog's page tabs, all in view in one row
exposure_tab=(423 18)
all_features_tab=(641 18)
exposure_text=(499 73)
start_button=(387 49)
close_button=(708 456)
preview_crop='298x339+8+31'

out=$build/demo
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane2-demo.XXXXXX")
xvfb_pid=
demo_pid=

say() { echo "run-demo: $*"; }

stop() {            # stop <pid> <seconds>: TERM, then KILL if it outlives the grace time
    local pid=$1 grace=$2
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null || true
    local deadline=$((SECONDS + grace))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    # The demo first: it must not outlive its X server (Xlib ends it with an I/O error then).
    [ -n "$demo_pid" ] && stop "$demo_pid" 5
    [ -n "$xvfb_pid" ] && stop "$xvfb_pid" 5
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "run-demo: FAILED: $*" >&2
    if [ -s "$work/demo.out" ]; then
        echo "--- demo output ---" >&2
        cat "$work/demo.out" >&2
    fi
    if [ -s "$work/demo.err" ]; then
        echo "--- demo errors ---" >&2
        grep -v 'Could not set X locale modifiers' "$work/demo.err" >&2 || true
    fi
    exit 1
}

demo_alive() { [ -n "$demo_pid" ] && kill -0 "$demo_pid" 2>/dev/null; }

# wait_window <title> <seconds>: the id of the visible window with exactly that title.
wait_window() {
    local title=$1 deadline=$((SECONDS + $2)) id
    while [ $SECONDS -lt $deadline ]; do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        demo_alive || fail "the demo ended before the window \"$title\" appeared"
        sleep 0.1
    done
    fail "no window \"$title\" within $2 s"
}

# wait_gone <title> <seconds>
wait_gone() {
    local title=$1 deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window \"$title\" was still shown $2 s after it was closed"
}

# click <window> <x> <y>: a left click at an offset from the window's origin.
click() {
    timeout 10 xdotool mousemove --window "$1" "$2" "$3" click 1 ||
        fail "xdotool could not click at $2,$3 in window $1"
    sleep 0.2
}

# type_value <window> <x> <y> <text>: replace a number box's text and press Return. Without a
# window manager keys go to the window under the pointer, so the box is clicked first.
type_value() {
    click "$1" "$2" "$3"
    timeout 10 xdotool key ctrl+a type --delay 20 "$4" || fail "xdotool could not type \"$4\""
    timeout 10 xdotool key Return || fail "xdotool could not press Return"
    sleep 0.2
}

# wait_preview_moving <window> <seconds>: until two captures of the preview differ.
wait_preview_moving() {
    local window=$1 deadline=$((SECONDS + $2))
    while [ $SECONDS -lt $deadline ]; do
        timeout 10 import -window "$window" -crop "$preview_crop" +repage -depth 8 "rgb:$work/p1.rgb" ||
            fail "cannot capture the preview"
        sleep 0.3
        timeout 10 import -window "$window" -crop "$preview_crop" +repage -depth 8 "rgb:$work/p2.rgb" ||
            fail "cannot capture the preview"
        cmp -s "$work/p1.rgb" "$work/p2.rgb" || return 0
        demo_alive || fail "the demo ended while acquiring"
    done
    fail "the preview showed no moving frames within $2 s"
}

screenshot() {      # screenshot <window> <file>
    timeout 10 import -window "$1" -strip "$2" || fail "cannot save the screenshot $2"
    say "saved $2"
}

# ---- the camera library's list: what the checked rows must come back as ----
"$demo" --list >"$work/list" 2>"$work/list.err" || { cat "$work/list.err" >&2; fail "corvane2_demo --list"; }
# Rows come back in list order, whatever order they were clicked in.
expected=()
while read -r r; do
    id=$(awk -v r="$r" '$1 == r { print $3 }' "$work/list")
    [ -n "$id" ] || fail "the camera library lists no camera at row $r"
    expected+=("$id")
done < <(printf '%s\n' "${rows[@]}" | sort -n)
awk '$1 == 0 && $2 == "Fake" { found = 1 } END { exit !found }' "$work/list" ||
    fail "row 0 is not a fake GigE camera: is a fake camera running in this namespace?"

# ---- a private X server ----
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (./run demo installs it)"
done
# Its own cookie, in the binary layout of an X authority file: one entry for any host and any
# display number (the server picks the number itself), so only this script's clients get in.
auth=$work/Xauthority
{
    printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
    head -c 16 /dev/urandom
} >"$auth"
# -noreset: by default the server resets whenever its last client leaves (each xdotool call is one),
# and a connection attempted during a reset fails.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$auth" \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + 15))
until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
    [ $SECONDS -lt $deadline ] || fail "Xvfb did not report a display within 15 s"
    sleep 0.05
done
display=":$(tr -dc 0-9 <"$work/display")"
export DISPLAY=$display XAUTHORITY=$auth
say "virtual X server on display $DISPLAY"

# ---- the demo, driven like a user ----
mkdir -p "$out"
rm -f "$out/selection-dialog.png" "$out/control-dialog.png" "$out/feature-tree.png"
export MONO_DEBUG=${MONO_DEBUG:-no-gdb-backtrace}   # a crash fails at once, without gdb
(cd "$work" && exec "$demo") >"$work/demo.out" 2>"$work/demo.err" &
demo_pid=$!

sel=$(wait_window "$select_title" 60)
for ((i = ${#rows[@]} - 1; i >= 0; --i)); do       # clicked last row first
    click "$sel" "$row_check_x" $((row_check_y0 + row_height * rows[i]))
done
click "$sel" "$row_text_x" $((row_check_y0 + row_height * rows[0]))   # highlights the row, keeps its check
screenshot "$sel" "$out/selection-dialog.png"
click "$sel" "${ok_button[@]}"
wait_gone "$select_title" 15

ctl=$(wait_window "$control_title" 30)
# Right after another form was hidden, Mono can move the keyboard focus to the new form's first
# control a little after it appears, away from a box clicked at once: act at a user's pace. The
# dialog opens the camera on a thread of its own: its controls are enabled once it is open.
sleep 1.5
click "$ctl" "${exposure_tab[@]}"
type_value "$ctl" "${exposure_text[@]}" "$exposure"
click "$ctl" "${acquisition_tab[@]}"
click "$ctl" "${start_button[@]}"
wait_preview_moving "$ctl" 15
sleep 1   # let the frame counter and the status line settle for the picture
screenshot "$ctl" "$out/control-dialog.png"
click "$ctl" "${all_features_tab[@]}"
sleep 1.5   # the tree is read on the dialog's camera thread
screenshot "$ctl" "$out/feature-tree.png"
click "$ctl" "${close_button[@]}"
wait_gone "$control_title" 15

deadline=$((SECONDS + 30))
while demo_alive; do
    [ $SECONDS -lt $deadline ] || fail "the demo did not end within 30 s of closing its dialog"
    sleep 0.1
done
status=0
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || fail "the demo exited with status $status"

# ---- what the demo printed ----
cat "$work/demo.out"
mapfile -t printed < <(grep -E '^[0-9a-f]{8}(-[0-9a-f]{8}){3}$' "$work/demo.out" || true)
if [ "${printed[*]}" != "${expected[*]}" ]; then
    fail "the demo printed [${printed[*]}], the checked rows ${rows[*]} are [${expected[*]}]"
fi
grep -qx "Exposure when closed: ${exposure}.0 us" "$work/demo.out" ||
    fail "the camera's exposure time is not the ${exposure} us typed into the dialog"
# Read back from the device itself, by another program.
address=$(sed -n 's/^Driving .*(GigE Vision \(.*\))$/\1/p' "$work/demo.out")
[ -n "$address" ] || fail "the demo did not drive a GigE camera"
on_device=$(arv-tool-0.8 -a "$address" control ExposureTimeAbs 2>/dev/null | awk '{ print $3 }')
[ "$on_device" = "$exposure" ] ||
    fail "arv-tool reads ExposureTimeAbs = '$on_device' on $address, not the ${exposure} typed"
say "OK: the demo printed the identifiers of the checked rows ${rows[*]}; screenshots in $out/"
