#!/usr/bin/env bash
# The built app as a screen reader sees it, on a real X server with an accessibility bus: the
# overview's figures with their values, the rail's pages as page tabs of which one is selected,
# the Apps page's table with rows and cells holding apps and their figures, no button, check
# box or text field without a name and no combo box without a label (the overview, Apps, the
# diagnosis, Dev Cleanup, the popover and the settings), and an open popover as a window
# named for its metric.
#   dbus-run-session -- bash tests/app/screen_reader_under_xvfb.sh VELLICOR
set -euo pipefail
app=$1
here=$(dirname "${BASH_SOURCE[0]}")
# Debian's Python: python3-pyatspi is installed for it.
tree() { /usr/bin/python3 "$here/accessible_tree.py" "$@"; }

source "$here/../support/xvfb_session.sh"
start_xvfb 1400x1000x24
start_atspi
# trayer is told there is no session bus (so Qt docks its icons there); the app keeps it.
bus=$DBUS_SESSION_BUS_ADDRESS
start_trayer
export DBUS_SESSION_BUS_ADDRESS=$bus

mkdir -p "$tmp/config/Vellicor"
# Onboarding done and no update check: neither is what this checks. One tray icon: CPU.
printf '{"onboarded": true, "autoCheckUpdates": false, "menuMetrics": ["cpu"]}\n' \
    >"$tmp/config/Vellicor/settings.json"
start_app "$app"


main=$(await "Overview — Vellicor")
tree overview
tree named
# With no window manager the keyboard goes to the window under the pointer.
xdotool mousemove --window "$main" 600 400
xdotool key --clearmodifiers ctrl+2
await "Apps — Vellicor" >/dev/null
tree apps
tree named
# The diagnosis and Dev Cleanup: their buttons, boxes and the age picker's label.
xdotool key --clearmodifiers ctrl+shift+d
await "Why Is It Slow? — Vellicor" >/dev/null
tree named
xdotool key --clearmodifiers ctrl+shift+k
await "Dev Cleanup — Vellicor" >/dev/null
tree named

# The popover: a click on the CPU icon in the panel (the app's window inside trayer's).
# The centre of the app's (first) icon in trayer's panel, or nothing while none is docked.
icon_centre() {
    xwininfo -root -tree 2>/dev/null | awk '
        /"panel": \("panel" "trayer"\)/ { inpanel = 1; next }
        inpanel && /"Vellicor": \("vellicor"/ {
            for (i = 1; i <= NF; i++) if ($i ~ /^\+-?[0-9]+\+-?[0-9]+$/) abs = $i
            for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) size = $i
            split(size, wh, /[x+]/); split(abs, xy, "+"); print xy[2] + wh[1] / 2, xy[3] + wh[2] / 2; exit }'
}
icon=
for _ in $(seq 200); do
    icon=$(icon_centre)
    [[ -n $icon ]] && break
    sleep 0.05
done
[[ -n $icon ]] || fail "no tray icon in the panel"
read -r ix iy <<<"$icon"
xdotool mousemove "$ix" "$iy" click 1
tree window CPU
tree named
xdotool key --clearmodifiers Escape
tree no-window CPU

# The settings window's controls.
xdotool mousemove --window "$main" 600 400
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+comma
await "General — Vellicor" >/dev/null
tree named
echo "screen reader under Xvfb: figures, page tabs, the apps table, names, the popover and settings read"
