#!/usr/bin/env bash
# The app's cost with its main window open: starts the built `vellicor` on a virtual X server
# of its own (Xvfb, no window manager, no tray host) with fresh settings (so the default
# 2-second interval and the overview page) and a fresh data folder, and reports
#   - the time from the start to the first painted window (the screen first differs from the
#     empty one; polled with xwd, so good to about 30 ms, and longer on a loaded machine), and
#     the processor time the app had used by then,
#   - the app's processor time as a share of one core over the run (60 seconds unless given)
#     and after the first 10 seconds, and the X server's over the same part,
#   - the app's peak resident memory,
#   - beside it, the desktop's own monitor (gnome-system-monitor's Resources tab, the same
#     window size and 2-second refresh, on an X server of its own) measured over the same
#     seconds, both with their X servers, and the ratio of the two.
# PAGE (a page of Ctrl+1 … Ctrl+9: overview, apps, cpu, memory, disk, network, gpu, battery,
# sensors) is shown once the window is painted; SETTINGS is the settings file to start with,
# such as '{"groupByApp": false}' for the Apps page's flat process list.
#   bash bench/window_footprint.sh [seconds] [build folder] [page] [settings]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$top/bench/footprint_common.sh"
page=${3:-overview}
settings=${4:-}
pages=(overview apps cpu memory disk network gpu battery sensors)
digit=
for i in "${!pages[@]}"; do [[ ${pages[i]} == "$page" ]] && digit=$((i + 1)); done
[[ -n $digit ]] || { echo "no page \"$page\" (one of: ${pages[*]})" >&2; exit 1; }
need_tools Xvfb xwd md5sum xdotool gnome-system-monitor

source "$top/tests/support/xvfb_session.sh"
if [[ -n $settings ]]; then
    mkdir -p "$tmp/config/Vellicor"
    printf '%s\n' "$settings" >"$tmp/config/Vellicor/settings.json"
fi

screen() { xwd -root -silent | md5sum; }

# The peer: gnome-system-monitor on its Resources tab in a window as large as ours (1220 × 840),
# its graphs and figures refreshed every 2 seconds, with settings of its own (a key file, so no
# settings daemon is needed) on an X server of its own.
peer=
peerx=
before_cleanup() {
    stop_process "$peer"
    stop_process "$peerx"
}
start_peer() {
    local peerhome=$tmp/peer
    mkdir -p "$peerhome/config/glib-2.0/settings" "$peerhome/run"
    chmod 700 "$peerhome/run"
    cat >"$peerhome/config/glib-2.0/settings/keyfile" <<'KEYS'
[org/gnome/gnome-system-monitor]
current-tab='resources'
update-interval=2000
graph-update-interval=2000
window-state=(1220, 840, 0, 0)
maximized=false
KEYS
    exec 3>"$tmp/peerdisplay"
    Xvfb -displayfd 3 -screen 0 1280x900x24 -br -nolisten tcp >/dev/null 2>&1 &
    peerx=$!
    for _ in $(seq 200); do [[ -s $tmp/peerdisplay ]] && break; sleep 0.05; done
    exec 3>&-
    env -u DBUS_SESSION_BUS_ADDRESS DISPLAY=":$(cat "$tmp/peerdisplay")" HOME="$peerhome" \
        XDG_CONFIG_HOME="$peerhome/config" XDG_RUNTIME_DIR="$peerhome/run" \
        GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 \
        gnome-system-monitor --show-resources-tab </dev/null >"$tmp/peerout" 2>&1 &
    peer=$!
}

# A black screen of its own.
start_xvfb 1280x900x24 -br
empty=$(screen)

start_peer
t0=$(now)
start_app "$app"
painted=
for _ in $(seq 500); do
    if [[ $(screen) != "$empty" ]]; then
        painted=$(now)
        paintticks=$(cputicks "$pid")
        break
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$tmp/out" >&2; echo "vellicor stopped" >&2; exit 1; }
done
[[ -n $painted ]] || { echo "no window was painted" >&2; exit 1; }
if [[ $page != overview ]]; then
    # With no window manager the keyboard goes to the window under the pointer.
    wid=
    for _ in $(seq 100); do
        wid=$(xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null | head -1 || true)
        [[ -n $wid ]] && break
        sleep 0.05
    done
    [[ -n $wid ]] || { echo "no main window to show $page in" >&2; exit 1; }
    xdotool mousemove --window "$wid" 600 400 key --clearmodifiers "ctrl+$digit"
fi

sleep "$(awk -v t0="$t0" -v t="$(now)" 'BEGIN { s = 10 - (t - t0); print (s > 0 ? s : 0) }')"
t1=$(now)
c1=$(cputicks "$pid")
x1=$(cputicks "$xvfb")
kill -0 "$peer" 2>/dev/null || { cat "$tmp/peerout" >&2; echo "gnome-system-monitor stopped" >&2; exit 1; }
p1=$(cputicks "$peer")
px1=$(cputicks "$peerx")
threadticks >"$tmp/threads1"
sleep $((seconds - 10))
t2=$(now)
c2=$(cputicks "$pid")
x2=$(cputicks "$xvfb")
p2=$(cputicks "$peer")
px2=$(cputicks "$peerx")
peersize=$(DISPLAY=":$(cat "$tmp/peerdisplay")" xdotool search --onlyvisible --class gnome-system-monitor getwindowgeometry 2>/dev/null | awk '/Geometry/ {print $2; exit}' || true)
threadticks >"$tmp/threads2"
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
processes=$( (find /proc -maxdepth 1 -name '[0-9]*' 2>/dev/null || true) | wc -l)

awk -v t0="$t0" -v tp="$painted" -v t1="$t1" -v t2="$t2" -v c1="$c1" -v c2="$c2" \
    -v x1="$x1" -v x2="$x2" -v pt="$paintticks" -v hz="$ticks" -v hwm="$hwm" -v n="$processes" -v cores="$(nproc)" \
    -v p1="$p1" -v p2="$p2" -v px1="$px1" -v px2="$px2" -v peersize="${peersize:-unknown}" \
    -v page="$page${settings:+ ($settings)}" 'BEGIN {
    printf "vellicor with its main window on the %s page, %d s at the default interval, %d processes, %d cores\n", page, t2 - t0, n, cores
    printf "  first painted window:  %.0f ms after start (%.0f ms of processor time)\n", 1000 * (tp - t0), 1000 * pt / hz
    printf "  CPU, whole run:        %.3f %% of one core (%.2f s)\n", 100 * c2 / hz / (t2 - t0), c2 / hz
    printf "  CPU, after start-up:   %.3f %% of one core (%.2f s over %.0f s)\n", 100 * (c2 - c1) / hz / (t2 - t1), (c2 - c1) / hz, t2 - t1
    printf "  X server, after start-up: %.3f %% of one core\n", 100 * (x2 - x1) / hz / (t2 - t1)
    printf "  peak resident memory:  %.1f MB (VmHWM %d kB)\n", hwm / 1024, hwm
    span = t2 - t1
    ours = 100 * ((c2 - c1) + (x2 - x1)) / hz / span
    theirs = 100 * ((p2 - p1) + (px2 - px1)) / hz / span
    printf "  peer, gnome-system-monitor Resources tab (window %s), after start-up:\n", peersize
    printf "    itself %.3f %% + its X server %.3f %% of one core\n", 100 * (p2 - p1) / hz / span, 100 * (px2 - px1) / hz / span
    printf "  with X servers: vellicor %.3f %%, peer %.3f %%, ratio %.2f\n", ours, theirs, (theirs > 0 ? ours / theirs : 0)
}'
# The main thread draws the window and publishes each sample; the others sample and step.
report_threads "$tmp/threads1" "$tmp/threads2" "$t1" "$t2"
