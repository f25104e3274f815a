#!/usr/bin/env bash
# Watches a private session bus from outside with dbus-monitor while the alert test posts: the
# bus must carry exactly one Notify call, with the alert's title, body and actions, although
# the test keeps the app over the threshold for minutes more (the cooldown holds the rest).
# Usage: monitor_check.sh PATH/TO/notify_tests
set -euo pipefail
tests=$1
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    exec dbus-run-session -- bash "$0" "$@"
fi
log=$(mktemp)
trap 'kill "$monitor" 2>/dev/null || true; rm -f "$log"' EXIT
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" >"$log" 2>/dev/null &
monitor=$!
# dbus-monitor prints the NameAcquired signal once its match rule is in place.
for _ in $(seq 200); do grep -q NameAcquired "$log" && break; sleep 0.05; done
"$tests" --gtest_filter='DBusNotifier.AnAlert*' >/dev/null
sleep 0.3
calls=$(grep -c 'member=Notify' "$log" || true)
fail=0
check() { grep -qF -- "$1" "$log" || { echo "missing on the bus: $1"; fail=1; }; }
[[ "$calls" == 1 ]] || { echo "expected one Notify call, saw $calls"; fail=1; }
check 'string "Spin is using a lot of CPU"'
check 'string "150% of a core for 3 minutes or more."'
check 'string "QUIT"'
check 'string "Quit App"'
check 'string "MUTE"'
check "string \"Don't Alert for This App\""
if [[ $fail != 0 ]]; then cat "$log"; exit 1; fi
echo "one Notify with the alert's title, body and actions"
