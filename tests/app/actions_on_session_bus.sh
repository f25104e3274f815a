#!/usr/bin/env bash
# The built app on a session bus of its own, called the way desktop automation calls it:
# gdbus asks for the vitals line (the first sample's, not the empty one's), the busiest app,
# and to open the app.
#   dbus-run-session -- bash tests/app/actions_on_session_bus.sh VELLICOR
set -euo pipefail
app=$1
tmp=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -m 700 "$tmp/run"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" \
    "$app" </dev/null >"$tmp/out" 2>&1 &
pid=$!

call() {
    gdbus call --session --dest dev.vellicor.Vellicor --object-path /Intents \
        --method "dev.vellicor.Vellicor.Intents.$1" 2>&1
}
line=
for _ in $(seq 200); do
    line=$(call GetVitals || true)
    [[ $line == "('CPU "* && $line != *"0 B of 0 B"* ]] && break
    sleep 0.1
done
echo "GetVitals: $line"
vitals="CPU [0-9]+%, memory [0-9.]+ [KMGT]?B of [0-9.]+ [KMGT]?B \(pressure (normal|warning|critical)\), network down [0-9.]+ [KMGT]B/s, up [0-9.]+ [KMGT]B/s(, battery [0-9]+%)?(, CPU -?[0-9]+°C)?"
[[ $line =~ ^\(\'($vitals)\',\ \'($vitals)\'\)$ ]] || fail "not a vitals line for a sample"
[[ ${BASH_REMATCH[1]} == "${BASH_REMATCH[5]}" ]] || fail "value and dialog differ"

top=$(call TopApp)
echo "TopApp: $top"
[[ $top =~ ^\(\'(.+)\',\ \'(.+)\ is\ using\ [0-9.]+%\ CPU\ and\ [0-9.]+\ [KMGT]?B\ of\ memory\.\'\)$ ]] ||
    [[ $top == "('Nothing', 'Nothing is busy right now.')" ]] || fail "not a busiest-app answer"

[[ $(call Open) == "()" ]] || fail "Open did not answer"
kill -0 "$pid" || fail "the app ended"
echo "the desktop actions answered on the session bus"
