#!/bin/sh
# run-on-weston.sh PROGRAM ARGS...: runs PROGRAM as a client of a headless Weston compositor
# with XWayland, as on a Wayland desktop: WAYLAND_DISPLAY names the compositor, DISPLAY the
# XWayland server it starts for X11 clients. Weston ends with the program.
set -eu
# XWayland listens in /tmp/.X11-unix, which may not exist yet.
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix 2>/dev/null || true
runtime=$(mktemp -d)
chmod 700 "$runtime"
log=$runtime/weston.log
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --xwayland --socket=wayland-host \
    --idle-time=0 --log="$log" >/dev/null 2>&1 &
weston=$!
trap 'kill "$weston" 2>/dev/null; wait "$weston" 2>/dev/null; rm -rf "$runtime"' EXIT
display=
for _ in $(seq 100); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" 2>/dev/null | head -n 1)
    [ -n "$display" ] && break
    kill -0 "$weston" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$display" ]; then
    echo "FAIL: weston started no XWayland display; its log:"
    cat "$log" 2>/dev/null || true
    exit 1
fi
XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-host DISPLAY=$display "$@"
