#!/usr/bin/env bash
# The built app on a real X server with no tray host and no window manager, driven the way a
# user drives it: the main window opens at launch on the overview; Ctrl+1 … Ctrl+9, the File
# menu's shortcuts and clicks on the rail change the page and the window title; Ctrl+W closes
# the window and the app keeps running.
#   bash tests/app/window_under_xvfb.sh VELLICOR [THEME] [SHOTS]
# THEME is the "theme" setting (default: system). With SHOTS, a picture of the window on every
# page is saved there as THEME-PAGE.png.
set -euo pipefail
app=$1
theme=${2:-system}
shots=${3:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
start_xvfb 1400x1000x24

mkdir -p "$tmp/config/Vellicor"
# Onboarding done and no update check: neither is what this checks.
printf '{"theme": "%s", "onboarded": true, "autoCheckUpdates": false}\n' "$theme" >"$tmp/config/Vellicor/settings.json"
# The home is the session's own too: the Dev Cleanup page scans the home folder when it opens.
start_app "$app"

# The main window: the app's visible top-level window.
window() { xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null | head -1 || true; }
# Waits up to 10 seconds (a loaded machine) for the window's title to read $1.
expect_title() {
    local now=
    for _ in $(seq 200); do
        now=$(title "$wid")
        [[ $now == "$1" ]] && return 0
        sleep 0.05
    done
    fail "title \"$now\", expected \"$1\""
}
shot() {
    # The transition of 0.2 s and a repaint are over well within this.
    [[ -z $shots ]] && return 0
    sleep 0.4
    mkdir -p "$shots"
    import -window "$wid" "$shots/$theme-$1.png"
}

wid=
for _ in $(seq 200); do wid=$(window); [[ -n $wid ]] && break; sleep 0.05; done
[[ -n $wid ]] || { cat "$tmp/out" >&2; fail "no main window at launch"; }
expect_title "Overview — Vellicor"
# With no window manager the keyboard goes to the window under the pointer.
xdotool mousemove --window "$wid" 600 400
# No check below needs a sample; pictures are worth taking once the first one is in.
[[ -z $shots ]] || sleep 1

pages=(overview apps cpu memory disk network gpu battery sensors)
titles=("Overview" "Apps" "CPU" "Memory" "Disk" "Network" "GPU" "Battery & Power" "Temperatures & Fans")
for i in 9 8 7 6 5 4 3 2 1; do
    xdotool key --clearmodifiers "ctrl+$i"
    expect_title "${titles[i-1]} — Vellicor"
    shot "${pages[i-1]}"
done
xdotool key --clearmodifiers ctrl+0
sleep 0.3
expect_title "Overview — Vellicor"

xdotool key --clearmodifiers ctrl+shift+d
expect_title "Why Is It Slow? — Vellicor"
shot diagnose
xdotool key --clearmodifiers ctrl+shift+k
expect_title "Dev Cleanup — Vellicor"
shot cleanup

# The tools have no shortcut: a click on their rail rows (the rail's layout is fixed: the
# rows' centres in the window, below the menu bar).
rows=(history developer agents)
rowTitles=("History" "Developer" "Coding Agents")
rowY=(553 585 617)
for i in 0 1 2; do
    xdotool mousemove --window "$wid" 100 "${rowY[i]}" click 1
    expect_title "${rowTitles[i]} — Vellicor"
    shot "${rows[i]}"
done
xdotool mousemove --window "$wid" 600 400

# Closing the window leaves the app running, with no window on screen.
xdotool key --clearmodifiers ctrl+w
for _ in $(seq 200); do [[ -z $(window) ]] && break; sleep 0.05; done
[[ -z $(window) ]] || fail "the window is still on screen after Ctrl+W"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the app quit when its window closed"
echo "window under Xvfb ($theme): opened at launch, 14 pages by shortcut and rail, closed, app still running"
