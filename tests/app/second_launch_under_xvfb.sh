#!/usr/bin/env bash
# The installed app on a real X server, started a second time the way a user reopens it: the
# second process exits at once, before it samples or shows anything, and the running copy
# raises its window above whatever covers it, or opens it again after it was closed.
#   bash tests/app/second_launch_under_xvfb.sh BUILD
set -euo pipefail
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
cover=
before_cleanup() { stop_process "$cover"; }

# Installed where the user's own apps go, in the session's home.
own_folders
HOME=$tmp/home cmake --install "$build" --prefix "$tmp/home/Applications/Vellicor" >/dev/null
app=$tmp/home/Applications/Vellicor/vellicor
# Onboarding done and no update check: neither is what this checks.
mkdir -p "$tmp/config/Vellicor"
echo '{"onboarded": true, "autoCheckUpdates": false}' >"$tmp/config/Vellicor/settings.json"

start_xvfb 1400x1000x24

start_app "$app"
window() { xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null | head -1 || true; }
# The top-level windows from the topmost down (no window manager: the X server's own order).
topmost() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | head -1; }
wid=
for _ in $(seq 200); do wid=$(window); [[ -n $wid ]] && break; sleep 0.05; done
[[ -n $wid ]] || { cat "$tmp/out" >&2; fail "no main window at launch"; }

# Runs the program again; it must end by itself, with status 0.
again() {
    local started ended status
    started=$(date +%s%N)
    env "${own_env[@]}" "$app" </dev/null >"$tmp/second" 2>&1 &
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
for _ in $(seq 200); do [[ $(topmost) != "$(printf '0x%x' "$wid")" ]] && break; sleep 0.05; done
[[ $(topmost) != "$(printf '0x%x' "$wid")" ]] || fail "the cover did not come over the window"
again
for _ in $(seq 200); do [[ $(topmost) == "$(printf '0x%x' "$wid")" ]] && break; sleep 0.05; done
[[ $(topmost) == "$(printf '0x%x' "$wid")" ]] || fail "the window was not raised"
kill "$cover"
wait "$cover" 2>/dev/null || true
cover=

# Closed, the window comes back with the next launch.
xdotool mousemove --window "$wid" 600 400
xdotool key --clearmodifiers ctrl+w
for _ in $(seq 200); do [[ -z $(window) ]] && break; sleep 0.05; done
[[ -z $(window) ]] || fail "the window is still on screen after Ctrl+W"
again
for _ in $(seq 200); do [[ -n $(window) ]] && break; sleep 0.05; done
[[ -n $(window) ]] || fail "the window did not come back"
echo "second launches of the installed app: raised the running copy's window, then reopened it"
