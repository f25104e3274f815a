#!/usr/bin/env bash
# The app's cost as it mostly runs: in the tray with its main window closed. Starts the built
# `vellicor` on a virtual X server of its own (Xvfb, no window manager) with a tray host,
# fresh settings (so the default 2-second interval and the default tray metrics, unless
# METRICS names others) and a fresh data folder, closes the main window as a user would, and
# reports over the run (60 seconds unless given), after the first 10 seconds:
#   - the app's processor time as a share of one core, per thread,
#   - the tray host's and the X server's (what the app's icon updates cost them),
#   - the app's peak resident memory.
# The tray host is trayer (XEmbed, Qt's tray icons) unless HOST=watcher: then a
# StatusNotifierWatcher (the tests' own program) on a private session bus, and the app's own
# StatusNotifierItems.
#   bash bench/tray_footprint.sh [seconds] [build folder]
#   METRICS="cpu memory network disk" HOST=watcher bash bench/tray_footprint.sh
set -euo pipefail
host=${HOST:-trayer}
[[ $host == trayer || $host == watcher ]] || { echo "HOST is trayer or watcher" >&2; exit 1; }
# Under a watcher, the run takes a session bus of its own.
if [[ $host == watcher && -z ${VELLICOR_BENCH_OWN_BUS:-} ]]; then
    exec env VELLICOR_BENCH_OWN_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/bench/footprint_common.sh"
need_tools Xvfb trayer xdotool xwininfo

source "$top/tests/support/xvfb_session.sh"
watcher=

start_xvfb 1280x800x24
if [[ $host == watcher ]]; then
    [[ -x $build/tests/status_notifier_watcher ]] || { echo "no status_notifier_watcher: build first" >&2; exit 1; }
    "$build/tests/status_notifier_watcher" >"$tmp/watcher" 2>&1 &
    watcher=$!
    tray=$watcher # the tray host whose cost is reported
    for _ in $(seq 200); do grep -q '^ready$' "$tmp/watcher" && break; sleep 0.05; done
else
    start_trayer
fi

mkdir -p "$tmp/config/Vellicor"
# The first-run sheet done (it would keep the window open and painting) and no update check.
metrics=
if [[ -n ${METRICS:-} ]]; then
    list=$(printf '"%s", ' $METRICS)
    metrics=", \"menuMetrics\": [${list%, }]"
fi
printf '{"onboarded": true, "autoCheckUpdates": false%s}\n' "$metrics" >"$tmp/config/Vellicor/settings.json"
t0=$(now)
start_app "$app"

# The main window opens at launch; the user closes it and the app lives on in the tray.
main=
for _ in $(seq 200); do
    main=$(xdotool search --onlyvisible --name '^Overview' 2>/dev/null | head -1 || true)
    [[ -n $main ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$tmp/out" >&2; echo "vellicor stopped" >&2; exit 1; }
    sleep 0.05
done
[[ -n $main ]] || { echo "no main window at launch" >&2; exit 1; }
xdotool mousemove --window "$main" 600 400 key --clearmodifiers ctrl+w
xdotool mousemove 10 790
for _ in $(seq 200); do
    [[ -z $(xdotool search --onlyvisible --name '^Overview' 2>/dev/null || true) ]] && break
    sleep 0.05
done
[[ -z $(xdotool search --onlyvisible --name '^Overview' 2>/dev/null || true) ]] ||
    { echo "the main window did not close" >&2; exit 1; }
icons() {
    if [[ $host == watcher ]]; then
        grep -c '^registered ' "$tmp/watcher" || true
    else
        xwininfo -root -tree | grep -c '"Vellicor": ("vellicor" "Vellicor")  2[0-9]x2[0-9]' || true
    fi
}

sleep "$(awk -v t0="$t0" -v t="$(now)" 'BEGIN { s = 10 - (t - t0); print (s > 0 ? s : 0) }')"
t1=$(now)
c1=$(cputicks "$pid")
x1=$(cputicks "$xvfb")
r1=$(cputicks "$tray")
threadticks >"$tmp/threads1"
sleep $((seconds - 10))
t2=$(now)
c2=$(cputicks "$pid")
x2=$(cputicks "$xvfb")
r2=$(cputicks "$tray")
threadticks >"$tmp/threads2"
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
icons=$(icons)
processes=$( (find /proc -maxdepth 1 -name '[0-9]*' 2>/dev/null || true) | wc -l)
kill -0 "$pid" 2>/dev/null || { cat "$tmp/out" >&2; echo "vellicor stopped" >&2; exit 1; }

awk -v t0="$t0" -v t1="$t1" -v t2="$t2" -v c1="$c1" -v c2="$c2" -v x1="$x1" -v x2="$x2" \
    -v r1="$r1" -v r2="$r2" -v hz="$ticks" -v hwm="$hwm" -v n="$processes" -v cores="$(nproc)" \
    -v icons="$icons" -v host="$host" 'BEGIN {
    span = t2 - t1
    printf "vellicor in the tray under %s (%d icons, main window closed), %d s at the default interval, %d processes, %d cores\n", host, icons, t2 - t0, n, cores
    printf "  CPU, after start-up:      %.3f %% of one core (%.2f s over %.0f s)\n", 100 * (c2 - c1) / hz / span, (c2 - c1) / hz, span
    printf "  tray host, after start-up: %.3f %% of one core\n", 100 * (r2 - r1) / hz / span
    printf "  X server, after start-up: %.3f %% of one core\n", 100 * (x2 - x1) / hz / span
    printf "  peak resident memory:     %.1f MB (VmHWM %d kB)\n", hwm / 1024, hwm
}'
report_threads "$tmp/threads1" "$tmp/threads2" "$t1" "$t2"
