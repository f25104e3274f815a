#!/usr/bin/env bash
# The installed app on a real X server, started a second time the way a user reopens it: the
# second process exits at once, before it samples or shows anything, and the running copy
# raises its window above whatever covers it, or opens it again after it was closed.
#   bash tests/app/second_launch_under_xvfb.sh BUILD
set -euo pipefail
build=$1
tmp=$(mktemp -d)
xvfb=
pid=
cover=
cleanup() {
    [[ -n $cover ]] && kill "$cover" 2>/dev/null && wait "$cover" 2>/dev/null || true
    [[ -n $pid ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Installed where the user's own apps go, in a home of its own.
export HOME=$tmp/home
cmake --install "$build" --prefix "$HOME/Applications/Vellicor" >/dev/null
app=$HOME/Applications/Vellicor/vellicor
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR=$tmp/run XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
# Onboarding done and no update check: neither is what this checks.
mkdir -p "$tmp/config/Vellicor"
echo '{"onboarded": true, "autoCheckUpdates": false}' >"$tmp/config/Vellicor/settings.json"

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $tmp/display ]] && break; sleep 0.05; done
export DISPLAY=:$(cat "$tmp/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

"$app" </dev/null >"$tmp/first" 2>&1 &
pid=$!
window() { xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null | head -1 || true; }
# The top-level windows from the topmost down (no window manager: the X server's own order).
topmost() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | head -1; }
wid=
for _ in $(seq 200); do wid=$(window); [[ -n $wid ]] && break; sleep 0.05; done
[[ -n $wid ]] || { cat "$tmp/first" >&2; fail "no main window at launch"; }

# Runs the program again; it must end by itself, with status 0.
again() {
    local started ended status
    started=$(date +%s%N)
    "$app" </dev/null >"$tmp/second" 2>&1 &
    local second=$!
    for _ in $(seq 200); do kill -0 "$second" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$second" 2>/dev/null; then kill -KILL "$second"; fail "the second copy keeps running"; fi
    wait "$second" && status=0 || status=$?
    ended=$(date +%s%N)
    [[ $status == 0 ]] || { cat "$tmp/second" >&2; fail "the second copy ended with $status"; }
    echo "second launch ended after $(( (ended - started) / 1000000 )) ms"
    kill -0 "$pid" 2>/dev/null || fail "the first copy ended"
}

# A window over the app's; the second launch raises the app's above it.
xlogo -geometry 1400x1000+0+0 &
cover=$!
for _ in $(seq 100); do [[ $(topmost) != "$(printf '0x%x' "$wid")" ]] && break; sleep 0.05; done
[[ $(topmost) != "$(printf '0x%x' "$wid")" ]] || fail "the cover did not come over the window"
again
for _ in $(seq 60); do [[ $(topmost) == "$(printf '0x%x' "$wid")" ]] && break; sleep 0.05; done
[[ $(topmost) == "$(printf '0x%x' "$wid")" ]] || fail "the window was not raised"
kill "$cover"
wait "$cover" 2>/dev/null || true
cover=

# Closed, the window comes back with the next launch.
xdotool mousemove --window "$wid" 600 400
xdotool key --clearmodifiers ctrl+w
for _ in $(seq 60); do [[ -z $(window) ]] && break; sleep 0.05; done
[[ -z $(window) ]] || fail "the window is still on screen after Ctrl+W"
again
for _ in $(seq 100); do [[ -n $(window) ]] && break; sleep 0.05; done
[[ -n $(window) ]] || fail "the window did not come back"
echo "second launches of the installed app: raised the running copy's window, then reopened it"
