#!/usr/bin/env bash
# Runs every benchmark against the staged probe layout and prints one table: each figure beside
# the reference taken in the same run, their ratio and the target.
#
#   benchmarks/run-benchmarks.sh <build-dir>      (./run bench builds first, then calls this)
#
# In-process figures come from Google Benchmark (medians over repetitions, repetitions of the
# call benchmarks interleaved at random so that drift hits figure and reference alike); each
# group runs in a process of its own, because subscriptions to the resolver only ever grow.
# Whole-process figures come from bench-launch: medians over repeated runs, commands taking turns.
# Every process is pinned to one CPU (see below).
# The benchmarks' own output goes to <build-dir>/benchmarks/results/.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 <build-dir>" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/benchmarks
layout=$build/layouts/probe
out=$bin/results
mkdir -p "$out"
rows=$out/rows.tsv
: >"$rows"

# Crashes exit non-zero instead of spawning a debugger; the work folder holds no companions, and
# no MONO_PATH lets the runtime find them without the resolver.
export MONO_DEBUG=no-gdb-backtrace
unset MONO_PATH
cd "$out"

# Every benchmark process runs on one CPU (the last this script may use): on these machines a
# process that the scheduler moves between CPUs varies by +-20% from run to run; pinned, by a
# few per cent. Figure and reference always share the CPU.
pin=()
if command -v taskset >/dev/null 2>&1; then
    cpu=$(taskset -cp $$ | sed 's/.*: *//' | tr ',-' '\n\n' | tail -n 1)
    pin=(taskset -c "$cpu")
fi

failed=0
runs=0
# group <prefix> <command...>: runs one benchmark process, appending its rows
# "<prefix><name> TAB <value> TAB <unit>" to the table's input; its stderr goes to a log.
group() {
    local prefix=$1
    shift
    runs=$((runs + 1))
    local log=$out/run$runs
    if ! "${pin[@]}" "$@" >"$log.tsv" 2>"$log.log"; then
        echo "benchmark run failed: $* (see $log.log)" >&2
        failed=1
    fi
    sed "s|^|$prefix|" "$log.tsv" >>"$rows"
}

bench=$bin/corvane2_benchmarks
calls_args=(--rows --benchmark_filter='^calls/' --benchmark_repetitions=25
            --benchmark_enable_random_interleaving=true --benchmark_min_time=0.05)
# The runtime's default suspend mode (hybrid), which the library keeps, and preemptive suspend as
# a host may choose it.
group "" env -u MONO_THREADS_SUSPEND "$bench" "${calls_args[@]}"
group "preemptive/" env MONO_THREADS_SUSPEND=preemptive "$bench" "${calls_args[@]}"
group "" env -u MONO_THREADS_SUSPEND "$bench" --rows --benchmark_filter='^resolver/' \
    --benchmark_repetitions=3 --benchmark_min_time=0.05
group "" env -u MONO_THREADS_SUSPEND "$bench" --rows --benchmark_filter='^selection/' \
    --benchmark_repetitions=5 --benchmark_min_time=0.05
group "" env -u MONO_THREADS_SUSPEND "$bench" --rows --benchmark_filter='^memory/'

# First dialog of a process: natively against a managed program run by mono that makes the
# same probe dialog from the same layout (its runtime finds the companions through MONO_PATH).
group "first/" env -u MONO_THREADS_SUSPEND "$bin/corvane2_bench_launch" 31 \
    native "$bin/corvane2_first_dialog" \
    ::: managed MONO_PATH="$layout" mono "$bin/FirstDialogReference.exe"
group "first/" env -u MONO_THREADS_SUSPEND "$bin/corvane2_bench_launch" 15 \
    split "$bin/corvane2_first_dialog_split"

# First paint: process start to the first dialog's pixels settled on a private X server, for the
# native demo path (JIT only; after corvane2gui-aot; as installed from the package; 500 ms after
# PrepareDialogs), a managed program showing the same companion dialog, and a plain GTK 3 program
# with the same widgets and animations off (the floor; also asked for 500 ms after gtk_init); the
# split builds take their turn in the same rounds.
# Its own cookie, in the binary layout of an X authority file (any host, any display number).
xauth_file=$out/Xauthority
{
    printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
    head -c 16 /dev/urandom
} >"$xauth_file"
rm -f "$out/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$xauth_file" \
    3>"$out/xvfb.display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
deadline=$((SECONDS + 15))
until [ -s "$out/xvfb.display" ] || [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.05
done
# The install step that precompiles the dialogs' managed code, run on a copy of the layout.
aot_layout=$build/layouts/winforms_aot
rm -rf "$aot_layout"
cp -R "$build/layouts/winforms" "$aot_layout"
if ! "$here/../tools/corvane2gui-aot" "$aot_layout" >"$out/aot.log" 2>&1; then
    echo "corvane2gui-aot failed (see $out/aot.log)" >&2
    failed=1
fi
# The runtime package as a user installs it: the .deb of this build unpacked into a scratch root
# and its own postinst run there (with DPKG_ROOT, as dpkg runs it without chroot), which compiles
# the images as an install does.
installed=$bin/installed
pkglibdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
rm -rf "$installed" "$out/packages"
if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out/packages" >"$out/cpack.log" 2>&1 &&
   dpkg-deb -x "$out/packages"/corvane2gui_*.deb "$installed" &&
   dpkg-deb -e "$out/packages"/corvane2gui_*.deb "$out/packages/control" &&
   DPKG_ROOT=$installed "$out/packages/control/postinst" configure >"$out/postinst.log" 2>&1 &&
   [ -f "$installed/usr/$pkglibdir/corvane2gui/aot/manifest" ]; then
    echo "as installed: $(tail -n 1 "$out/postinst.log")" >&2
else
    echo "the installed package has no images (see $out/cpack.log, $out/postinst.log)" >&2
    failed=1
fi
if [ -s "$out/xvfb.display" ]; then
    winforms=$build/layouts/winforms
    display=":$(tr -dc 0-9 <"$out/xvfb.display")"
    for dialog in control:760x480 selection:800x340; do
        name=${dialog%%:*}
        group "paint/$name/" env -u MONO_THREADS_SUSPEND DISPLAY="$display" XAUTHORITY="$xauth_file" \
            "$bin/corvane2_bench_paint" 21 "${dialog#*:}" \
            native "$bin/corvane2_first_paint" "$name" \
            ::: managed MONO_PATH="$winforms" LD_LIBRARY_PATH="$winforms" \
                mono "$bin/FirstPaintReference.exe" "$name" \
            ::: gtk "$bin/corvane2_first_paint_gtk" "$name" \
            ::: split "$bin/corvane2_first_paint_split" "$name" \
            ::: aot "$bin/corvane2_first_paint_aot" "$name" \
            ::: aot_split "$bin/corvane2_first_paint_split_aot" "$name" \
            ::: installed "$bin/corvane2_first_paint_installed" "$name" \
            ::: warm "$bin/corvane2_first_paint_installed" "$name" warm \
            ::: gtk_warm "$bin/corvane2_first_paint_gtk" "$name" warm
    done
    # The control dialog while it acquires: the preview's rate and CPU, IsVisible meanwhile.
    group "" env -u MONO_THREADS_SUSPEND DISPLAY="$display" XAUTHORITY="$xauth_file" \
        "$bin/corvane2_bench_dialog"
    # A fake GigE camera through the camera library and the control dialog, beside
    # arv-viewer-0.8 on the same camera (tools/private-network started the camera).
    if [ -n "${CORVANE2_FAKE_CAMERAS:-}" ]; then
        group "" env -u MONO_THREADS_SUSPEND DISPLAY="$display" XAUTHORITY="$xauth_file" \
            "$bin/corvane2_bench_genicam"
    else
        echo "not run through tools/private-network with a fake camera: no GenICam figures" >&2
        failed=1
    fi
else
    echo "Xvfb did not start (see $out/xvfb.log): no first-paint figures" >&2
    failed=1
fi
kill "$xvfb_pid" 2>/dev/null || true

# The feature model on the fake camera (and one with the project's own GenICam file, which the
# benchmark starts on 127.0.0.3), beside arv-tool-0.8.
if [ -n "${CORVANE2_FAKE_CAMERAS:-}" ]; then
    group "" "$bin/corvane2_bench_features"
else
    echo "not run through tools/private-network with a fake camera: no feature-model figures" >&2
    failed=1
fi

# The table. Each line: label | figure | unit | reference label | reference | target
# Figures and references are row names, sums/differences of row names, or numbers ("-": no
# reference); a target "<= x" or ">= x" applies to the ratio figure/reference ("" for none).
awk -F'\t' -v table="$(cat <<'TABLE'
## Forwarded call (the runtime's default suspend mode, hybrid)
IsVisible | calls/IsVisible/library | ns | (a) cached thunk + handle lookup | calls/IsVisible/thunk | <= 1.3
IsVisible | calls/IsVisible/library | ns | (b) mono_runtime_invoke + handle lookup | calls/IsVisible/runtime_invoke |
IsVisible | calls/IsVisible/library | ns | (c) managed loop, per call | calls/IsVisible/managed_loop |
(d) thunk on a pinned object, no handle lookup | calls/IsVisible/pinned_thunk | ns | (b) mono_runtime_invoke + handle lookup | calls/IsVisible/runtime_invoke |
SetTitle, 32 characters | calls/SetTitle32/library | ns | C API string (GC-unsafe region) + thunk | calls/SetTitle32/thunk |
Connect, Camera | calls/Connect/library/kind:0 | ns | new + SetCamera + Connect by thunks | calls/Connect/thunk/kind:0 |
Connect, GigECamera | calls/Connect/library/kind:1 | ns | new + SetCamera + Connect by thunks | calls/Connect/thunk/kind:1 |
## Forwarded call, preemptive suspend chosen by the process
IsVisible, preemptive | preemptive/calls/IsVisible/library | ns | (a) cached thunk + handle lookup | preemptive/calls/IsVisible/thunk | <= 1.3
IsVisible, preemptive | preemptive/calls/IsVisible/library | ns | (b) mono_runtime_invoke + handle lookup | preemptive/calls/IsVisible/runtime_invoke |
IsVisible, preemptive | preemptive/calls/IsVisible/library | ns | (c) managed loop, per call | preemptive/calls/IsVisible/managed_loop |
(d) thunk on a pinned object, preemptive | preemptive/calls/IsVisible/pinned_thunk | ns | (b) mono_runtime_invoke + handle lookup | preemptive/calls/IsVisible/runtime_invoke |
SetTitle, 32 characters, preemptive | preemptive/calls/SetTitle32/library | ns | C API string (GC-unsafe region) + thunk | preemptive/calls/SetTitle32/thunk |
Connect, Camera, preemptive | preemptive/calls/Connect/library/kind:0 | ns | new + SetCamera + Connect by thunks | preemptive/calls/Connect/thunk/kind:0 |
IsVisible, preemptive | preemptive/calls/IsVisible/library | ns | IsVisible, hybrid (default) | calls/IsVisible/library |
## First dialog (process start to the first CameraControlDlg constructed)
First dialog, native | first/native:ready | ms | mono running a C# program, same dialog | first/managed:ready | <= 1.10
- process start to main | first/split:main | ms | split total | first/split:ready |
- runtime start | first/split:runtime_end - first/split:runtime_begin | ms | split total | first/split:ready |
- IL half load | first/split:il_half_end - first/split:il_half_begin | ms | split total | first/split:ready |
- resolver subscription, thunk look-ups | first/split:dialog_call_site - first/split:il_half_end | ms | split total | first/split:ready |
- companion resolution: runtime's search + raising the event | first/split:resolver_asked - first/split:dialog_call_site | ms | split total | first/split:ready |
- companion resolution: our handler + loads | first/split:camera_companion_loaded - first/split:resolver_asked | ms | split total | first/split:ready |
- dialog construction | first/split:ready - first/split:camera_companion_loaded | ms | split total | first/split:ready |
## First paint: control dialog (process start to its pixels settled, seen by the X server)
Control dialog, as installed (the package's postinst images) | paint/control/installed:painted | ms | plain GTK 3, same widgets | paint/control/gtk:painted | <= 2
Control dialog, as installed | paint/control/installed:painted | ms | native, JIT only | paint/control/native:painted |
Control dialog, 500 ms after PrepareDialogs, request to pixels | paint/control/warm:painted - paint/control/warm:request | ms | plain GTK 3, process start to pixels | paint/control/gtk:painted | <= 1
Control dialog, 500 ms after PrepareDialogs, request to pixels | paint/control/warm:painted - paint/control/warm:request | ms | plain GTK 3, request to pixels 500 ms after gtk_init | paint/control/gtk_warm:painted - paint/control/gtk_warm:request |
Control dialog, native, JIT only | paint/control/native:painted | ms | plain GTK 3, same widgets | paint/control/gtk:painted | <= 2
Control dialog, native | paint/control/native:painted | ms | mono running a C# program, same dialog | paint/control/managed:painted | <= 1.10
Control dialog, C# program | paint/control/managed:painted | ms | plain GTK 3, same widgets | paint/control/gtk:painted |
Control dialog, native, after corvane2gui-aot | paint/control/aot:painted | ms | plain GTK 3, same widgets | paint/control/gtk:painted | <= 2
Control dialog, native, after corvane2gui-aot | paint/control/aot:painted | ms | native, JIT only | paint/control/native:painted |
- process start to main | paint/control/split:main | ms | split total | paint/control/split:painted |
- runtime start | paint/control/split:runtime_end - paint/control/split:runtime_begin | ms | split total | paint/control/split:painted |
- IL half, resolver, companion load | paint/control/split:companion_loaded - paint/control/split:runtime_end | ms | split total | paint/control/split:painted |
- WinForms start (UI thread ready) | paint/control/split:winforms_ready - paint/control/split:companion_loaded | ms | split total | paint/control/split:painted |
- form construction | paint/control/split:ready - paint/control/split:winforms_ready | ms | split total | paint/control/split:painted |
- title, connect | paint/control/split:show - paint/control/split:ready | ms | split total | paint/control/split:painted |
- show to mapped | paint/control/split:mapped - paint/control/split:show | ms | split total | paint/control/split:painted |
- mapped to pixels settled | paint/control/split:painted - paint/control/split:mapped | ms | split total | paint/control/split:painted |
- after corvane2gui-aot: runtime start | paint/control/aot_split:runtime_end - paint/control/aot_split:runtime_begin | ms | split total | paint/control/aot_split:painted |
- after corvane2gui-aot: IL half, resolver, companion load | paint/control/aot_split:companion_loaded - paint/control/aot_split:runtime_end | ms | split total | paint/control/aot_split:painted |
- after corvane2gui-aot: WinForms start | paint/control/aot_split:winforms_ready - paint/control/aot_split:companion_loaded | ms | split total | paint/control/aot_split:painted |
- after corvane2gui-aot: form construction | paint/control/aot_split:ready - paint/control/aot_split:winforms_ready | ms | split total | paint/control/aot_split:painted |
- after corvane2gui-aot: title, connect | paint/control/aot_split:show - paint/control/aot_split:ready | ms | split total | paint/control/aot_split:painted |
- after corvane2gui-aot: show to mapped | paint/control/aot_split:mapped - paint/control/aot_split:show | ms | split total | paint/control/aot_split:painted |
- after corvane2gui-aot: mapped to pixels settled | paint/control/aot_split:painted - paint/control/aot_split:mapped | ms | split total | paint/control/aot_split:painted |
## First paint: selection dialog (process start to its pixels settled, seen by the X server)
Selection dialog, as installed (the package's postinst images) | paint/selection/installed:painted | ms | plain GTK 3, same widgets | paint/selection/gtk:painted | <= 2
Selection dialog, as installed | paint/selection/installed:painted | ms | native, JIT only | paint/selection/native:painted |
Selection dialog, 500 ms after PrepareDialogs, request to pixels | paint/selection/warm:painted - paint/selection/warm:request | ms | plain GTK 3, process start to pixels | paint/selection/gtk:painted | <= 1
Selection dialog, 500 ms after PrepareDialogs, request to pixels | paint/selection/warm:painted - paint/selection/warm:request | ms | plain GTK 3, request to pixels 500 ms after gtk_init | paint/selection/gtk_warm:painted - paint/selection/gtk_warm:request |
Selection dialog, native, JIT only | paint/selection/native:painted | ms | plain GTK 3, same widgets | paint/selection/gtk:painted | <= 2
Selection dialog, native | paint/selection/native:painted | ms | mono running a C# program, same dialog | paint/selection/managed:painted | <= 1.10
Selection dialog, C# program | paint/selection/managed:painted | ms | plain GTK 3, same widgets | paint/selection/gtk:painted |
Selection dialog, native, after corvane2gui-aot | paint/selection/aot:painted | ms | plain GTK 3, same widgets | paint/selection/gtk:painted | <= 2
Selection dialog, native, after corvane2gui-aot | paint/selection/aot:painted | ms | native, JIT only | paint/selection/native:painted |
- process start to main | paint/selection/split:main | ms | split total | paint/selection/split:painted |
- runtime start | paint/selection/split:runtime_end - paint/selection/split:runtime_begin | ms | split total | paint/selection/split:painted |
- IL half, resolver, companion load | paint/selection/split:companion_loaded - paint/selection/split:runtime_end | ms | split total | paint/selection/split:painted |
- WinForms start (UI thread ready) | paint/selection/split:winforms_ready - paint/selection/split:companion_loaded | ms | split total | paint/selection/split:painted |
- form construction | paint/selection/split:ready - paint/selection/split:winforms_ready | ms | split total | paint/selection/split:painted |
- title | paint/selection/split:show - paint/selection/split:ready | ms | split total | paint/selection/split:painted |
- show to mapped | paint/selection/split:mapped - paint/selection/split:show | ms | split total | paint/selection/split:painted |
- mapped to pixels settled | paint/selection/split:painted - paint/selection/split:mapped | ms | split total | paint/selection/split:painted |
- after corvane2gui-aot: runtime start | paint/selection/aot_split:runtime_end - paint/selection/aot_split:runtime_begin | ms | split total | paint/selection/aot_split:painted |
- after corvane2gui-aot: IL half, resolver, companion load | paint/selection/aot_split:companion_loaded - paint/selection/aot_split:runtime_end | ms | split total | paint/selection/aot_split:painted |
- after corvane2gui-aot: WinForms start | paint/selection/aot_split:winforms_ready - paint/selection/aot_split:companion_loaded | ms | split total | paint/selection/aot_split:painted |
- after corvane2gui-aot: form construction | paint/selection/aot_split:ready - paint/selection/aot_split:winforms_ready | ms | split total | paint/selection/aot_split:painted |
- after corvane2gui-aot: title | paint/selection/aot_split:show - paint/selection/aot_split:ready | ms | split total | paint/selection/aot_split:painted |
- after corvane2gui-aot: show to mapped | paint/selection/aot_split:mapped - paint/selection/aot_split:show | ms | split total | paint/selection/aot_split:painted |
- after corvane2gui-aot: mapped to pixels settled | paint/selection/aot_split:painted - paint/selection/aot_split:mapped | ms | split total | paint/selection/aot_split:painted |
## The control dialog while it acquires (preview timer 50 ms)
Preview, interval between painted frames | dialog/preview/interval | ms | the timer's interval | 50000000 | <= 1.05
Preview, CPU time per painted frame | dialog/preview/cpu_per_frame | ms | the timer's interval | 50000000 |
Preview, process CPU (% of one core) | dialog/preview/cpu | % | - | - |
IsVisible while the preview runs | dialog/IsVisible/acquiring | ns | (a) cached thunk + handle lookup, probe | calls/IsVisible/thunk |
## GenICam camera: a fake GigE camera on loopback, 1280x960 Mono8 at 60 fps
Discovery, one search | genicam/discovery | ms | - | - |
Open | genicam/open | ms | - | - |
First frame after StartAcquisition | genicam/first_frame | ms | - | - |
GrabFrame, per megabyte | genicam/grab_per_megabyte | ns | - | - |
Stream alone, process CPU (% of one core) | genicam/stream_only/cpu | % | - | - |
## Preview: the fake camera's largest frame, 2048x2048, at its highest rate (medians of 3 rounds)
Mono8: preview, frames painted per second | genicam/mono8/preview/frames_per_second | fps | the camera's stream | genicam/mono8/stream/frames_per_second | >= 0.95
Mono8: preview, process CPU (% of one core) | genicam/mono8/preview/cpu | % | arv-viewer-0.8, same stream | genicam/mono8/viewer/cpu | <= 1
Mono8: arv-viewer-0.8, frames painted per second | genicam/mono8/viewer/frames_per_second | fps | the stream in its rounds (loopback bytes) | genicam/mono8/viewer/stream/frames_per_second |
Mono16: preview, frames painted per second | genicam/mono16/preview/frames_per_second | fps | the camera's stream | genicam/mono16/stream/frames_per_second | >= 0.95
Mono16: preview, process CPU (% of one core) | genicam/mono16/preview/cpu | % | arv-viewer-0.8, same stream | genicam/mono16/viewer/cpu | <= 1
Mono16: arv-viewer-0.8, frames painted per second | genicam/mono16/viewer/frames_per_second | fps | the stream in its rounds (loopback bytes) | genicam/mono16/viewer/stream/frames_per_second |
BayerRG8: preview, frames painted per second | genicam/bayer_rg8/preview/frames_per_second | fps | the camera's stream | genicam/bayer_rg8/stream/frames_per_second | >= 0.95
BayerRG8: preview, process CPU (% of one core) | genicam/bayer_rg8/preview/cpu | % | arv-viewer-0.8, same stream | genicam/bayer_rg8/viewer/cpu | <= 1
BayerRG8: arv-viewer-0.8, frames painted per second | genicam/bayer_rg8/viewer/frames_per_second | fps | the stream in its rounds (loopback bytes) | genicam/bayer_rg8/viewer/stream/frames_per_second |
## Polling: control requests (GVCP round trips) per second, the dialog shown on the open camera, not acquiring
Camera open, no dialog (the library's heartbeat) | genicam/polling/camera_only/requests_per_second | /s | - | - |
Dialog shown, its first page | genicam/polling/dialog/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
Acquisition page | genicam/polling/page/acquisition/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
Exposure page | genicam/polling/page/exposure/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
Format page | genicam/polling/page/format/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
I/O page | genicam/polling/page/i_o/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
Device page | genicam/polling/page/device/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
All features page | genicam/polling/page/all_features/requests_per_second | /s | camera open, no dialog | genicam/polling/camera_only/requests_per_second |
## All features page: click on its tab to the page painted with its tree filled (last DAMAGE in the tab control before 300 ms quiet)
First time after Open, stock | genicam/all_features/stock/first_painted | ms | - | - |
Again, median of 5 rounds, stock | genicam/all_features/stock/painted | ms | - | - |
Tree nodes shown, stock | genicam/all_features/stock/nodes | nodes | - | - |
First time after Open, own | genicam/all_features/own/first_painted | ms | - | - |
Again, median of 5 rounds, own | genicam/all_features/own/painted | ms | - | - |
Tree nodes shown, own | genicam/all_features/own/nodes | nodes | - | - |
## Feature model: the fake camera's own GenICam file (stock) and tests/camera/data/FeatureCamera.xml (own)
Tree metadata, every feature, stock | features/stock/tree | ms | arv-tool-0.8 features (whole run) | features/stock/arv_tool_features |
Tree metadata, control requests, stock | features/stock/tree/round_trips | requests | - | - |
One pass over all values, stock | features/stock/values | ms | arv-tool-0.8 values (whole run) | features/stock/arv_tool_values |
Open + tree + values + Close, stock | features/stock/open_tree_values_close | ms | arv-tool-0.8 values (whole run) | features/stock/arv_tool_values | <= 1
Control requests per value read, stock | features/stock/round_trips_per_value | requests | - | - |
Settings save, stock | features/stock/settings_save | ms | - | - |
Settings load, stock | features/stock/settings_load | ms | - | - |
Tree metadata, every feature, own | features/own/tree | ms | arv-tool-0.8 features (whole run) | features/own/arv_tool_features |
Tree metadata, control requests, own | features/own/tree/round_trips | requests | - | - |
One pass over all values, own | features/own/values | ms | arv-tool-0.8 values (whole run) | features/own/arv_tool_values |
Open + tree + values + Close, own | features/own/open_tree_values_close | ms | arv-tool-0.8 values (whole run) | features/own/arv_tool_values | <= 1
Control requests per value read, own | features/own/round_trips_per_value | requests | - | - |
Settings save, own | features/own/settings_save | ms | - | - |
Settings load, own | features/own/settings_load | ms | - | - |
## Resolver: AssemblyResolve raised as the runtime raises it
Not a reference, 1 subscription, per subscription | resolver/not_a_reference/subscriptions:1:ns_per_subscription | ns | budget | 1000 | <= 1
Not a reference, 10 subscriptions, per subscription | resolver/not_a_reference/subscriptions:10:ns_per_subscription | ns | budget | 1000 | <= 1
Not a reference, 100 subscriptions, per subscription | resolver/not_a_reference/subscriptions:100:ns_per_subscription | ns | budget | 1000 | <= 1
Not a reference, 1000 subscriptions, per subscription | resolver/not_a_reference/subscriptions:1000:ns_per_subscription | ns | budget | 1000 | <= 1
Not a reference, growth: 1000 vs 1 subscription | resolver/not_a_reference/subscriptions:1000:ns_per_subscription | ns | per subscription at 1 | resolver/not_a_reference/subscriptions:1:ns_per_subscription | <= 1.2
Not a reference, 1000 subscriptions, per raise | resolver/not_a_reference/subscriptions:1000 | ns | 1000 handlers answering null at once | resolver/no_op_handlers/subscriptions:1000 |
Companion, 1 subscription, per raise | resolver/companion/subscriptions:1 | ns | 1 handler answering null at once | resolver/no_op_handlers/subscriptions:1 |
Companion, 10 subscriptions, per raise | resolver/companion/subscriptions:10 | ns | companion, 1 subscription | resolver/companion/subscriptions:1 | <= 10
Companion, 100 subscriptions, per raise | resolver/companion/subscriptions:100 | ns | companion, 1 subscription | resolver/companion/subscriptions:1 | <= 100
Companion, 1000 subscriptions, per raise | resolver/companion/subscriptions:1000 | ns | companion, 1 subscription | resolver/companion/subscriptions:1 | <= 1000
## Selection copy (ShowModal answering OK with n identifiers)
ShowModal, 10 ids | selection/library/ids:10 | ns | probe's calls by thunk + memcpy | selection/probe_calls_memcpy/ids:10 |
ShowModal, 1,000 ids | selection/library/ids:1000 | ns | probe's calls by thunk + memcpy | selection/probe_calls_memcpy/ids:1000 |
ShowModal, 100,000 ids | selection/library/ids:100000 | ns | probe's calls by thunk + memcpy | selection/probe_calls_memcpy/ids:100000 |
Copy part, 1,000 ids | selection/library/ids:1000 - selection/probe_calls/ids:1000 | ns | memcpy of the same bytes | selection/memcpy/ids:1000 |
Copy part, 100,000 ids | selection/library/ids:100000 - selection/probe_calls/ids:100000 | ns | memcpy of the same bytes | selection/memcpy/ids:100000 | <= 2
## Memory per construct/destroy cycle (10,000 cycles, full collection before each reading)
CameraControlDlg, managed heap | memory/control_dialog:heap_bytes_per_cycle | B | one subscription (delegate + list slot) | memory/one_subscription:heap_bytes_per_cycle | <= 1.1
CameraControlDlg, native heap | memory/control_dialog:native_bytes_per_cycle | B | probe's own record of a finalized object | memory/probe_record:native_bytes_per_cycle | <= 1.1
CameraControlDlg, resident set | memory/control_dialog:rss_bytes_per_cycle | B | managed + native heap growth above | memory/control_dialog:heap_bytes_per_cycle + memory/control_dialog:native_bytes_per_cycle |
CameraSelectionDlg, managed heap | memory/selection_dialog:heap_bytes_per_cycle | B | one subscription (delegate + list slot) | memory/one_subscription:heap_bytes_per_cycle | <= 1.1
CameraSelectionDlg, native heap | memory/selection_dialog:native_bytes_per_cycle | B | probe's own record of a finalized object | memory/probe_record:native_bytes_per_cycle | <= 1.1
CameraSelectionDlg, resident set | memory/selection_dialog:rss_bytes_per_cycle | B | managed + native heap growth above | memory/selection_dialog:heap_bytes_per_cycle + memory/selection_dialog:native_bytes_per_cycle |
TABLE
)" '
{ value[$1] = $2 }
function trim(s) { gsub(/^ +| +$/, "", s); return s }
# A row name, a number, or terms joined by " + " / " - ".
function eval(expr,    n, parts, i, sign, total, term) {
    n = split(expr, parts, / /)
    total = 0; sign = 1
    for (i = 1; i <= n; i++) {
        term = parts[i]
        if (term == "+") { sign = 1; continue }
        if (term == "-") { sign = -1; continue }
        if (term ~ /^[0-9.]+$/) { total += sign * term; continue }
        if (!(term in value) || value[term] == "ERROR") return "n/a"
        total += sign * value[term]
    }
    return total
}
function show(v, unit) {
    if (v == "n/a") return v
    if (unit == "%") return sprintf("%.1f %%", v)
    if (unit == "ms") return sprintf("%.2f ms", v / 1e6)
    if (unit == "B") return sprintf("%.0f B", v)
    if (unit == "fps") return sprintf("%.1f fps", v)
    if (unit == "/s") return sprintf("%.1f /s", v)
    if (unit == "requests") return sprintf("%.2f", v)
    if (unit == "nodes") return sprintf("%.0f", v)
    if (v >= 100) return sprintf("%.0f ns", v)
    return sprintf("%.1f ns", v)
}
function line(a, b, c, d, e, f, g) {
    printf "| %-58s | %11s | %-52s | %11s | %7s | %-8s | %-4s |\n", a, b, c, d, e, f, g
}
END {
    n = split(table, entry, "\n")
    line("Benchmark", "Figure", "Reference", "Reference", "Ratio", "Target", "Met")
    line("----------------------------------------------------------", "-----------",
         "----------------------------------------------------", "-----------", "-------",
         "--------", "----")
    for (i = 1; i <= n; i++) {
        if (entry[i] ~ /^## /) {
            line("**" substr(entry[i], 4) "**", "", "", "", "", "", "")
            continue
        }
        split(entry[i], f, "|")
        label = trim(f[1]); fig = eval(trim(f[2])); unit = trim(f[3])
        reflabel = trim(f[4]); ref = eval(trim(f[5])); target = trim(f[6])
        ratio = (fig == "n/a" || ref == "n/a" || ref == 0) ? "n/a" : fig / ref
        met = "-"
        if (target != "") {
            split(target, t, " ")
            if (ratio == "n/a") met = "n/a"
            else if (t[1] == ">=") met = ratio >= t[2] + 0 ? "yes" : "no"
            else met = ratio <= t[2] + 0 ? "yes" : "no"
        }
        if (trim(f[5]) == "-") {   # a figure without a reference
            line(label, show(fig, unit), "-", "-", "-", "-", "-")
            continue
        }
        line(label, show(fig, unit), reflabel, show(ref, unit), ratio == "n/a" ? "n/a" : sprintf("%.2f", ratio),
             target == "" ? "-" : target, met)
    }
}' "$rows"

if [ "$failed" -ne 0 ]; then
    echo "some benchmark runs failed; their figures show as n/a" >&2
    exit 1
fi
