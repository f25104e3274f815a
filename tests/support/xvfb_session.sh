# Sourced by the scripts that drive the built app on a virtual X server of its own (the checks
# under tests/app and the footprint benchmarks): a scratch folder, Xvfb, an optional tray host
# and the app, each started once and all ended when the script exits, whatever its end.
#   source tests/support/xvfb_session.sh
#   start_xvfb 1400x1000x24 [MORE XVFB ARGUMENTS]
#   start_trayer                       # a tray host (trayer, XEmbed) at the top right
#   start_atspi                        # an accessibility bus (under dbus-run-session)
#   start_app "$app"                   # sets $pid; output in $tmp/out
# The app runs with a home, config, data, cache and runtime folder of its own under $tmp, so
# neither the user's settings nor another running copy of the app can answer for it; a script
# writes $tmp/config/Vellicor/settings.json first to start it with settings of its own. A
# script that starts more processes ends them in a function `before_cleanup` of its own.

tmp=$(mktemp -d)
xvfb=
tray=
atspi=
pid=

# The scripts' own tools (xprop, xdotool, sed, jq) read and print the app's texts in UTF-8
# whatever the caller's locale: in the C locale, as on a system where none is set, xprop
# escapes every byte beyond ASCII ("—" comes out as \342\200\224). The app keeps the caller's
# locale (none at all there), which it must cope with.
app_locale=(-u LC_ALL)
[[ -n ${LC_ALL:-} ]] && app_locale=("LC_ALL=$LC_ALL")
export LC_ALL=C.UTF-8

# Ends process $1 (if any) with signal $2 (TERM by default) and reaps it.
stop_process() {
    [[ -n $1 ]] && kill "-${2:-TERM}" "$1" 2>/dev/null && wait "$1" 2>/dev/null || true
}

session_cleanup() {
    if declare -F before_cleanup >/dev/null; then before_cleanup; fi
    stop_process "$pid"
    stop_process "$tray"
    stop_process "$atspi"
    stop_process "$xvfb"
    rm -rf "$tmp"
}
trap session_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A display of its own at the screen geometry $1: Xvfb picks a free number and tells it.
start_xvfb() {
    local geometry=$1
    shift
    exec 3>"$tmp/display"
    Xvfb -displayfd 3 -screen 0 "$geometry" "$@" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    # A loaded machine may take Xvfb a while to come up (up to 30 seconds); without a display
    # number the app would try display :0, someone else's or none.
    for _ in $(seq 600); do [[ -s $tmp/display ]] && break; sleep 0.05; done
    exec 3>&-
    [[ -s $tmp/display ]] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$tmp/display")
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

# A panel at the top right that embeds tray icons; what it says goes to $tmp/trayer.
start_trayer() {
    # No session bus: Qt finds no StatusNotifierItem host and embeds its icons in trayer.
    unset DBUS_SESSION_BUS_ADDRESS
    # A loaded machine may see trayer give up on a display that has only just opened: it is
    # started again until its panel is up (up to 30 seconds).
    local _
    for _ in $(seq 600); do
        if [[ -z $tray ]] || ! kill -0 "$tray" 2>/dev/null; then
            trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
                --transparent false --tint 0x303030 >>"$tmp/trayer" 2>&1 &
            tray=$!
        fi
        xwininfo -root -tree 2>/dev/null | grep -q '"panel": ("panel" "trayer")' && return 0
        sleep 0.05
    done
    cat "$tmp/trayer" >&2
    fail "trayer's panel did not come up"
}

# The accessibility bus of the session bus the script runs on (dbus-run-session gives it one of
# its own): the app joins it as a screen reader would have it, and tests/app/accessible_tree.py
# reads the app's tree there.
start_atspi() {
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || fail "no session bus: run the script under dbus-run-session"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$tmp/atspi" 2>&1 &
    atspi=$!
    for _ in $(seq 200); do
        gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.05
    done
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The folders the app is started with, made on first use, and the caller's locale;
# `env "${own_env[@]}" PROGRAM` runs a program in them (start_app does so).
own_env=("${app_locale[@]}" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
    XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run")
own_folders() {
    mkdir -p "$tmp/home" "$tmp/config" "$tmp/data"
    [[ -d $tmp/run ]] || mkdir -m 700 "$tmp/run"
}

# Starts the program $1 in the folders of its own, with no input; sets $pid.
start_app() {
    own_folders
    env "${own_env[@]}" "$1" </dev/null >"$tmp/out" 2>&1 &
    pid=$!
}

# The app's windows by their titles, for the scripts that drive it (a loaded machine is slow:
# each wait takes up to 10 seconds).
# The title of window $1.
title() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }
# The app's visible top-level window whose title is exactly $1.
titled_window() { xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null |
    while read -r w; do [[ $(title "$w") == "$1" ]] && { echo "$w"; break; }; done || true; }
# Waits for a window titled $1 and prints it.
await() {
    local w=
    for _ in $(seq 200); do w=$(titled_window "$1"); [[ -n $w ]] && { echo "$w"; return 0; }; sleep 0.05; done
    cat "$tmp/out" >&2
    local titles
    titles=$(xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null |
        while read -r w; do printf '"%s" ' "$(title "$w")"; done || true)
    fail "no window titled \"$1\" (the app's visible windows: ${titles:-none}; called from line ${BASH_LINENO[0]})"
}
# Waits until no window is titled $1.
gone() {
    for _ in $(seq 200); do [[ -z $(titled_window "$1") ]] && return 0; sleep 0.05; done
    fail "the window \"$1\" is still on screen"
}
