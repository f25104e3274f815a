#!/usr/bin/env bash
# The built app on a real X server with a tray host (trayer, an XEmbed panel at the top right)
# and no window manager, driven the way a user drives it: one icon per chosen metric in the
# panel, in the setting's order; a click on each opens that metric's popover under its icon,
# a second click on the same icon closes it, a click on another icon switches to that one's,
# a click elsewhere closes it.
#   bash tests/app/tray_under_xvfb.sh VELLICOR [THEME] [SHOTS]
# THEME is the "theme" setting (default: system). With SHOTS, a picture of the panel and of
# every metric's popover is saved there as THEME-panel.png and THEME-popover-METRIC.png.
set -euo pipefail
app=$1
theme=${2:-system}
shots=${3:-}
for tool in Xvfb trayer xdotool xwininfo xprop; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/packages)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb_session.sh"
start_xvfb 1280x800x24
start_trayer

metrics=(cpu memory gpu network disk battery temperature fans)
titles=("CPU" "Memory" "GPU" "Network" "Disk" "Battery & Power" "Temperature" "Fans")
mkdir -p "$tmp/config/Vellicor"
# Onboarding done and no update check: neither is what this checks.
printf '{"theme": "%s", "onboarded": true, "autoCheckUpdates": false, "menuMetrics": ["%s"]}\n' "$theme" \
    "$(IFS=,; echo "${metrics[*]}" | sed 's/,/", "/g')" >"$tmp/config/Vellicor/settings.json"
# A home and runtime folder of its own: another instance elsewhere must not answer for it.
start_app "$app"

# The app's icons: windows named "Vellicor" inside trayer's panel, left to right, as
# "x y width height id".
icons() {
    xwininfo -root -tree 2>/dev/null | awk '
        /"panel": \("panel" "trayer"\)/ { inpanel = 1; depth = index($0, "0x"); next }
        inpanel && index($0, "0x") > 0 && index($0, "0x") <= depth { inpanel = 0 }
        inpanel && /"Vellicor": \("vellicor"/ {
            split($0, parts, " ")
            for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) size = $i
            for (i = 1; i <= NF; i++) if ($i ~ /^\+-?[0-9]+\+-?[0-9]+$/) abs = $i
            split(size, wh, /[x+]/); split(abs, xy, "+")
            print xy[2], xy[3], wh[1], wh[2], $1
        }' | sort -n
}
# Up to 30 seconds: a loaded machine may take long to dock eight icons. The panel grows to the
# left with each icon it docks, moving those already there, so the places are taken once
# three readings a tenth of a second apart agree.
placed=()
last=
same=0
for _ in $(seq 300); do
    now=$(icons)
    if [[ -n $now && $now == "$last" ]]; then same=$((same + 1)); else same=0; fi
    last=$now
    mapfile -t placed <<<"$now"
    [[ -n $now && ${#placed[@]} -eq ${#metrics[@]} && $same -ge 2 ]] && break
    kill -0 "$pid" 2>/dev/null || { cat "$tmp/out" >&2; fail "the app stopped"; }
    sleep 0.1
done
[[ -n $last ]] || placed=()
[[ ${#placed[@]} -eq ${#metrics[@]} ]] ||
    { cat "$tmp/trayer" "$tmp/out" >&2; fail "${#placed[@]} icons in the panel, expected ${#metrics[@]}"; }

# The main window opens at launch; closed, the app stays in the panel.
main=
for _ in $(seq 200); do
    main=$(xdotool search --onlyvisible --name '^Overview' 2>/dev/null | head -1 || true)
    [[ -n $main ]] && break
    sleep 0.05
done
[[ -n $main ]] || fail "no main window at launch"
xdotool mousemove --window "$main" 600 400
xdotool key --clearmodifiers ctrl+w
for _ in $(seq 200); do
    [[ -z $(xdotool search --onlyvisible --name '^Overview' 2>/dev/null || true) ]] && break
    sleep 0.05
done
# No check below needs a sample; pictures are worth taking once a sample or two are in.
[[ -z $shots ]] || sleep 1.5

# The open popover: the app's visible window named for a metric (the main window is closed),
# as "id title".
popover() {
    local id name
    for id in $(xdotool search --onlyvisible --classname '^vellicor$' 2>/dev/null); do
        name=$(xprop -id "$id" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME(STRING) = "\(.*\)"$/\1/p')
        for t in "${titles[@]}"; do
            [[ $name == "$t" ]] && { echo "$id $name"; return 0; }
        done
    done
    return 0
}
expect_popover() { # TITLE, or "" for none; waits up to 10 seconds (a loaded machine)
    local now=
    for _ in $(seq 200); do
        now=$(popover)
        [[ ${now#* } == "$1" || (-z $1 && -z $now) ]] && return 0
        sleep 0.05
    done
    fail "popover \"${now#* }\", expected \"$1\""
}
click_icon() {
    read -r x y w h _ <<<"${placed[$1]}"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
shot() {
    [[ -z $shots ]] && return 0
    mkdir -p "$shots"
    import -window root -crop "$2" +repage "$shots/$theme-$1.png"
}

read -r x0 _ _ _ _ <<<"${placed[0]}"
read -r xl yl wl hl _ <<<"${placed[-1]}"
shot panel "$((xl + wl - x0 + 8))x$((yl + hl + 2))+$((x0 - 4))+0"

for i in "${!metrics[@]}"; do
    click_icon "$i"
    expect_popover "${titles[i]}"
    id=$(popover)
    id=${id%% *}
    geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
    read -r ix iy iw ih _ <<<"${placed[i]}"
    top=${geometry##*+}
    (( top >= iy + ih && top <= iy + ih + 8 )) || fail "the ${metrics[i]} popover at $geometry, not under its icon"
    sleep 0.3
    shot "popover-${metrics[i]}" "$geometry"
    # A second click on the same icon only closes it.
    click_icon "$i"
    expect_popover ""
    # The panel may still report that press; the app takes a report within 400 ms as the same
    # click. A person's next click comes later than that.
    sleep 0.6
done

# A click on another icon switches; a click elsewhere closes.
click_icon 0
expect_popover "${titles[0]}"
click_icon 3
expect_popover "${titles[3]}"
xdotool mousemove 300 500 click 1
expect_popover ""
kill -0 "$pid" 2>/dev/null || fail "the app quit"
echo "tray under Xvfb ($theme): ${#metrics[@]} icons in order, each opens and closes its popover, clicks switch"
