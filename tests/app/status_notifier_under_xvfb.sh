#!/usr/bin/env bash
# The built app on a real X server and a session bus of its own with a StatusNotifierWatcher
# (the test's own program) standing for the panel, asked with gdbus the way a panel asks: one
# item per chosen metric registered in the setting's order, each with its own id, title and
# label; Activate opens that metric's popover next to the point given, again closes it, on
# another item switches; a watcher that restarts gets the items registered again.
#   dbus-run-session -- bash tests/app/status_notifier_under_xvfb.sh VELLICOR WATCHER
set -euo pipefail
app=$1
watcher_program=$2
for tool in Xvfb xdotool xwininfo xprop gdbus; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/packages)" >&2; exit 1; }
done
[[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run under dbus-run-session" >&2; exit 1; }

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
watcher=
before_cleanup() { stop_process "$watcher"; }

# The watcher, started anew; its output (one "registered NAME" per item) in $tmp/watcher.
start_watcher() {
    "$watcher_program" >"$tmp/watcher" 2>&1 &
    watcher=$!
    for _ in $(seq 200); do
        grep -q '^ready$' "$tmp/watcher" && return 0
        sleep 0.05
    done
    cat "$tmp/watcher" >&2
    fail "the watcher did not start"
}
# The names registered, in order, once there are $1 of them (up to 10 seconds).
registered() {
    local names=()
    for _ in $(seq 200); do
        mapfile -t names < <(sed -n 's/^registered //p' "$tmp/watcher")
        [[ ${#names[@]} -ge $1 ]] && break
        sleep 0.05
    done
    [[ ${#names[@]} -eq $1 ]] || { cat "$tmp/out" >&2; fail "${#names[@]} items registered, expected $1"; }
    printf '%s\n' "${names[@]}"
}
property() { # NAME PROPERTY: the value as gdbus prints it, without the variant's brackets
    gdbus call --session --dest "$1" --object-path /StatusNotifierItem \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$2" |
        sed 's/^(<\(.*\)>,)$/\1/'
}
activate() { # NAME X Y
    gdbus call --session --dest "$1" --object-path /StatusNotifierItem \
        --method org.kde.StatusNotifierItem.Activate "$2" "$3" >/dev/null
}

start_xvfb 1280x800x24
start_watcher

metrics=(cpu memory network disk)
titles=("CPU" "Memory" "Network" "Disk")
mkdir -p "$tmp/config/Vellicor"
printf '{"onboarded": true, "autoCheckUpdates": false, "menuStyle": "both", "menuMetrics": ["cpu", "memory", "network", "disk"]}\n' \
    >"$tmp/config/Vellicor/settings.json"
start_app "$app"

mapfile -t names < <(registered ${#metrics[@]})
for i in "${!metrics[@]}"; do
    name=${names[i]}
    [[ $name == org.kde.StatusNotifierItem-$pid-* ]] || fail "item name $name"
    id=$(property "$name" Id)
    [[ $id == "'vellicor-${metrics[i]}'" ]] || fail "item $i has id $id, expected vellicor-${metrics[i]}"
    title=$(property "$name" Title)
    [[ $title == "'${titles[i]}'" ]] || fail "item $i has title $title"
    # The label is the readout (a figure and a unit), as in the tooltip.
    label=""
    for _ in $(seq 100); do
        label=$(property "$name" XAyatanaLabel)
        [[ $label != "''" ]] && break
        sleep 0.1
    done
    [[ $label =~ [0-9] ]] || fail "item ${metrics[i]} has label $label"
    tip=$(property "$name" ToolTip)
    [[ $tip == *"${label//\'/}"* ]] || fail "the tooltip $tip does not say the label $label"
    echo "${metrics[i]}: $name, label $label"
done

# The open popover's title ("" for none), and its place as "x y width height".
popover() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null); do
        name=$(xprop -id "$id" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME(STRING) = "\(.*\)"$/\1/p')
        for t in "${titles[@]}"; do
            if [[ $name == "$t" ]]; then
                echo "$t"
                xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
                return 0
            fi
        done
    done
    return 0
}
expect_popover() { # TITLE, or "" for none; waits up to 10 seconds
    local now=
    for _ in $(seq 200); do
        now=$(popover | head -1)
        [[ $now == "$1" ]] && return 0
        sleep 0.05
    done
    fail "popover \"$now\", expected \"$1\""
}

# A panel at the top: the popover opens under the point, centred on it.
activate "${names[1]}" 700 12
expect_popover Memory
read -r px py pw _ < <(popover | tail -1)
(( py >= 12 && py <= 12 + 8 )) || fail "the popover's top at $py, not under the point"
(( px + pw / 2 >= 698 && px + pw / 2 <= 702 )) || fail "the popover at x $px (width $pw), not centred on the point"
activate "${names[1]}" 700 12
expect_popover ""
activate "${names[0]}" 600 12
expect_popover CPU
activate "${names[2]}" 650 12
expect_popover Network
activate "${names[2]}" 650 12
expect_popover ""

# The panel restarts: the items register again, in the same order.
stop_process "$watcher"
start_watcher
mapfile -t again < <(registered ${#metrics[@]})
[[ "${again[*]}" == "${names[*]}" ]] || fail "registered again as ${again[*]}, before ${names[*]}"
kill -0 "$pid" 2>/dev/null || fail "the app quit"
echo "status notifier items under Xvfb: ${#metrics[@]} items in order with their labels, Activate opens, closes and switches, registered again after a restart"
