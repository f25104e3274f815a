#!/usr/bin/env bash
# The built app's first run on a real X server with no tray host and no window manager, driven
# the way a user drives it: the first-run sheet opens over the main window; a box ticked there
# takes effect at once; Return finishes it (onboarding saved, the login item made). Then Ctrl+,
# opens the settings window, one at most, 560 × 470, titled with its tab; a click on a tab
# changes the title, a click on a toggle saves at once; Ctrl+W closes it.
#   bash tests/app/settings_under_xvfb.sh VELLICOR [THEME] [SHOTS]
# THEME is the "theme" setting (default: system). With SHOTS, pictures of the sheet and of each
# tab are saved there as THEME-onboarding.png and THEME-settings-TAB.png.
set -euo pipefail
app=$1
theme=${2:-system}
shots=${3:-}

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
start_xvfb 1400x1000x24

settings=$tmp/config/Vellicor/settings.json
mkdir -p "$tmp/config/Vellicor"
# A first run ("onboarded" unset); no update check, which is not what this checks.
printf '{"theme": "%s", "autoCheckUpdates": false}\n' "$theme" >"$settings"
start_app "$app"

size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Waits until window $1 has kept its place and size for a few polls: a window placed over
# another may move once more after it is mapped, and a click aimed before that goes astray.
settle() {
    local last= now= same=0
    for _ in $(seq 200); do
        now=$(xwininfo -id "$1" | awk '/Absolute upper-left [XY]:|Width:|Height:/ {printf "%s ", $NF}')
        if [[ $now == "$last" ]]; then ((++same >= 3)) && return 0; else same=0; fi
        last=$now
        sleep 0.1
    done
}
# Waits up to 10 seconds for the jq test $1 to hold of the settings file.
saved() {
    for _ in $(seq 200); do jq -e "$1" "$settings" >/dev/null 2>&1 && return 0; sleep 0.05; done
    fail "the settings do not hold $1: $(cat "$settings")"
}
shot() {
    [[ -z $shots ]] && return 0
    sleep 0.4
    mkdir -p "$shots"
    import -window "$1" "$shots/$theme-$2.png"
}

main=$(await "Overview — Vellicor")
sheet=$(await "Vellicor")
settle "$sheet"
[[ $(size "$sheet") == 540x* ]] || fail "the first-run sheet is $(size "$sheet"), not 540 wide"
shot "$sheet" onboarding
# With no window manager the keyboard and clicks go to the window under the pointer. The GPU
# box is the first of the second row of metric boxes.
xdotool mousemove --window "$sheet" 48 333 click 1
saved '.menuMetrics == ["cpu", "memory", "network", "gpu"]'
xdotool mousemove --window "$sheet" 270 560
xdotool key --clearmodifiers Return
gone "Vellicor"
saved '.onboarded == true'
[[ -f $tmp/config/autostart/dev.vellicor.Vellicor.desktop ]] || fail "no autostart entry"

# The sheet had the keyboard; with no window manager to hand it on, the main window takes it.
xdotool mousemove --window "$main" 600 400
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+comma
window=$(await "General — Vellicor")
[[ $(size "$window") == 560x470 ]] || fail "the settings window is $(size "$window")"
shot "$window" settings-general
# Asked again from the main window, the same window comes forward.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+comma
sleep 0.3
titled() { xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null |
    while read -r w; do title "$w"; done | grep -c -- "$1" || true; }
[[ $(titled ' — Vellicor$') -eq 2 ]] || fail "a second settings window opened"

# The tabs, left to right, at their places in the window.
tabs=("Panel" "Alerts" "Integrations")
names=(menu-bar alerts integrations)
tabX=(150 243 343)
for i in 0 1 2; do
    xdotool mousemove --window "$window" "${tabX[i]}" 22 click 1
    await "${tabs[i]} — Vellicor" >/dev/null
    shot "$window" "settings-${names[i]}"
    if [[ ${names[i]} == menu-bar ]]; then
        # Disk's toggle, the fifth: saved at once, appended to the list.
        xdotool mousemove --window "$window" 47 236 click 1
        saved '.menuMetrics == ["cpu", "memory", "network", "gpu", "disk"]'
    fi
done

xdotool key --clearmodifiers ctrl+w
gone "Integrations — Vellicor"
kill -0 "$pid" 2>/dev/null || fail "the app quit when its settings window closed"
echo "settings under Xvfb ($theme): first-run sheet finished by Return, settings window with four tabs, toggles saved"
