#!/usr/bin/env bash
# The app's own cost while it runs: starts the built `vellicor` with no display, fresh settings
# (so the default 2-second interval) and a fresh data folder, lets it run for a while (60
# seconds unless given), and reports its processor time as a share of one core, over the whole
# run and over the part after the first 10 seconds (once start-up is done), beside it the share
# of the child processes it ran and waited for (the tools), and its peak resident memory.
#   bash bench/app_footprint.sh [seconds] [build folder]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/bench/footprint_common.sh"

tmp=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# cutime + cstime: the child processes it ran and waited for, fields 16 and 17.
childticks() { sed 's/.*) //' "/proc/$pid/stat" | awk '{print $14 + $15}'; }

# A runtime folder of its own: another running copy of the app is none of its business.
mkdir -m 700 "$tmp/run"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" \
    "$app" </dev/null >"$tmp/out" 2>&1 &
pid=$!
t0=$(now)

sleep 10
kill -0 "$pid" 2>/dev/null || { cat "$tmp/out" >&2; echo "vellicor stopped" >&2; exit 1; }
t1=$(now)
c1=$(cputicks "$pid")
k1=$(childticks)
sleep $((seconds - 10))
t2=$(now)
c2=$(cputicks "$pid")
k2=$(childticks)
# Per thread (main, sampler, five-second step): name, user and system ticks.
perthread=$(for task in /proc/$pid/task/*; do
    name=$(cat "$task/comm")
    sed 's/.*) //' "$task/stat" | awk -v name="$name" '{print name, $12, $13}'
done)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
processes=$(find /proc -maxdepth 1 -name '[0-9]*' | wc -l)

awk -v c1="$c1" -v c2="$c2" -v k1="$k1" -v k2="$k2" -v t0="$t0" -v t1="$t1" -v t2="$t2" -v hz="$ticks" \
    -v hwm="$hwm" -v threads="$threads" -v n="$processes" -v cores="$(nproc)" 'BEGIN {
    printf "vellicor, %d s at the default interval, %d processes, %d cores, %d threads\n", t2 - t0, n, cores, threads
    printf "  CPU, whole run:        %.3f %% of one core (%.2f s)\n", 100 * c2 / hz / (t2 - t0), c2 / hz
    own = 100 * (c2 - c1) / hz / (t2 - t1)
    children = 100 * (k2 - k1) / hz / (t2 - t1)
    printf "  CPU, after start-up:   %.3f %% of one core (%.2f s over %.0f s)\n", own, (c2 - c1) / hz, t2 - t1
    printf "  with its children:     %.3f %% own + %.3f %% children = %.3f %% of one core after start-up\n", own, children, own + children
    printf "  children, whole run:   %.2f s\n", k2 / hz
    printf "  peak resident memory:  %.1f MB (VmHWM %d kB)\n", hwm / 1024, hwm
}'
echo "  per thread, whole run (user s / system s):"
echo "$perthread" | awk -v hz="$ticks" '{printf "    %-16s %6.2f / %6.2f\n", $1, $2 / hz, $3 / hz}'
