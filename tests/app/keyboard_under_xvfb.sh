#!/usr/bin/env bash
# The built app driven by the keyboard alone (xdotool keys; the pointer only rests over the
# window, as the keyboard goes to the window under it with no window manager), with an
# accessibility bus to tell where the focus is: the rail takes the focus and Down walks the
# pages from the overview to the last tool, the page following; on the Apps page the search
# field narrows the list to the app itself, Tab reaches the table, Down selects a row, Right opens it, Return on a process opens the inspector sheet
# and Escape closes it, Shift+F10 opens the row's menu; Left goes back and closes the app.
# Then Ctrl+, opens the settings, Tab and Space change a setting and Ctrl+W closes them.
#   dbus-run-session -- bash tests/app/keyboard_under_xvfb.sh VELLICOR
set -euo pipefail
app=$1
here=$(dirname "${BASH_SOURCE[0]}")
tree() { /usr/bin/python3 "$here/accessible_tree.py" "$@"; }

source "$here/../support/xvfb_session.sh"
start_xvfb 1400x1000x24
start_atspi

settings=$tmp/config/Vellicor/settings.json
mkdir -p "$tmp/config/Vellicor"
# Onboarding done and no update check: neither is what this checks.
printf '{"onboarded": true, "autoCheckUpdates": false}\n' >"$settings"
start_app "$app"

key() { xdotool key --clearmodifiers "$@"; }
# Waits for the focus to be on "ROLE|NAME" $1.
focus_on() {
    local now=
    for _ in $(seq 100); do now=$(tree focused); [[ $now == "$1" ]] && return 0; sleep 0.1; done
    fail "the focus is on \"$now\", expected \"$1\""
}
# Presses Tab until the focus is on "ROLE|NAME" $1 (at most 25 times).
tab_to() {
    local now=
    for _ in $(seq 25); do
        now=$(tree focused)
        [[ $now == "$1" ]] && return 0
        key Tab
        sleep 0.1
    done
    fail "Tab never reached \"$1\" (last \"$now\")"
}
# The Apps table's current row as "ROW|NAME|EXPANDED|SELECTED|FOCUSED", waiting up to 10
# seconds for one that matches the pattern $1.
row_like() {
    local now=
    for _ in $(seq 100); do
        now=$(tree table-rows | awk -F'|' '$5 == 1' | head -1)
        [[ $now =~ $1 ]] && { echo "$now"; return 0; }
        sleep 0.1
    done
    fail "the current row is \"$now\", expected one like $1"
}

main=$(await "Overview — Vellicor")
xdotool mousemove --window "$main" 600 400
sleep 0.3 # the pointer's entry has given the window the keyboard
tab_to "page tab|Overview"

# Down through the rail: every page in turn, the rail's focus moving along.
titles=("Apps" "CPU" "Memory" "Disk" "Network" "GPU" "Battery & Power" "Temperatures & Fans"
    "Why Is It Slow?" "Dev Cleanup" "History" "Developer" "Coding Agents")
for t in "${titles[@]}"; do
    key Down
    await "$t — Vellicor" >/dev/null
done
focus_on "page tab|Agents"
key Home
await "Overview — Vellicor" >/dev/null
key Down
await "Apps — Vellicor" >/dev/null
focus_on "page tab|Apps"

# The Apps table: selected, opened, a process inspected, its menu. The search field narrows
# it to the app itself, whose one process stays while other processes come and go.
tab_to "text|Search"
xdotool type --delay 20 Vellicor
tab_to "table|Apps"
key Down
row_like '^0\|Vellicor\|0\|1\|1$' >/dev/null
n=0
key Right
row_like "^$n\|[^|]+\|1\|1\|1\$" >/dev/null
key Down
row_like "^$((n + 1))\|[^|]+\|0\|0\|1\$" >/dev/null
key Return
await "Vellicor" >/dev/null # the inspector sheet
key Escape
gone "Vellicor"
# With no window manager to hand the keyboard back, the main window takes it again.
xdotool windowfocus --sync "$main"
focus_on "table|Apps"
key shift+F10
tree menu "Inspect"
key Escape
tree no-menu
key Left
row_like "^$n\|[^|]+\|1\|1\|1\$" >/dev/null
key Left
row_like "^$n\|[^|]+\|0\|1\|1\$" >/dev/null

# The settings window: a setting changed by Tab and Space, saved at once; Ctrl+W closes it.
key ctrl+comma
sw=$(await "General — Vellicor")
xdotool mousemove --window "$sw" 280 460
xdotool windowfocus --sync "$sw"
# What the settings window changes: the settings file, and the login item.
state() { cat "$settings"; ls "$tmp/config/autostart" 2>/dev/null || true; }
before=$(state)
for _ in $(seq 25); do [[ $(tree focused) == "check box|"* ]] && break; key Tab; sleep 0.1; done
[[ $(tree focused) == "check box|"* ]] || fail "Tab found no check box in the settings"
key space
for _ in $(seq 200); do [[ $(state) != "$before" ]] && break; sleep 0.05; done
[[ $(state) != "$before" ]] || fail "Space changed nothing: $(state)"
key ctrl+w
gone "General — Vellicor"
kill -0 "$pid" 2>/dev/null || fail "the app quit"
echo "keyboard under Xvfb: 14 pages from the rail, an app row selected, opened, a process inspected and its menu, settings changed and closed"
