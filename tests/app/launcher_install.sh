#!/usr/bin/env bash
# Installs a finished build with the run command's install step into fresh home folders (one
# plain, one whose path needs quoting in Exec) and checks what the desktop reads: the launcher
# entry validates, starts the installed program, carries the app's identifier, and its icon
# resolves through the hicolor theme as the icon theme rules look it up.
set -euo pipefail
build=$1
source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The identifier the app gives its window and its autostart entry.
id=$(sed -n 's/.*bundleIdentifier = "\(.*\)";/\1/p' "$source/platform/BundleIdentity.h")
[[ $id == dev.vellicor.Vellicor ]] || fail "unexpected bundle identifier '$id'"

# The folders the theme's index names, as "SIZE SUBDIR" lines.
index=/usr/share/icons/hicolor/index.theme
[[ -r $index ]] || fail "no hicolor index at $index"
listed=$(sed -n 's/^Directories=//p' "$index" | tr ',' '\n')

check_home() {
    local home=$1
    mkdir -p "$home"
    env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" \
        bash "$source/scripts/install.sh" "$build" >"$tmp/out" 2>&1 ||
        { cat "$tmp/out" >&2; fail "install step failed for $home"; }

    local entry=$home/.local/share/applications/$id.desktop
    [[ -f $entry ]] || fail "no launcher entry at $entry"
    desktop-file-validate "$entry" >"$tmp/validate" 2>&1 || true
    [[ ! -s $tmp/validate ]] || { cat "$tmp/validate" >&2; fail "entry does not validate"; }
    grep -qx 'Categories=System;Monitor;' "$entry" || fail "categories are not System;Monitor;"
    grep -qx "Icon=$id" "$entry" || fail "icon is not named by the identifier"
    # The class X11 windows of the app carry (Qt: the application name), for desktops that
    # match windows to entries by it.
    grep -qx "StartupWMClass=Vellicor" "$entry" || fail "no StartupWMClass=Vellicor"

    # Exec, read back as a desktop reads it (string escapes, then the Exec quoting), is the
    # installed program, runnable.
    local exec program
    exec=$(sed -n 's/^Exec=//p' "$entry")
    program=$(printf '%s' "$exec" | sed -e 's/\\\\/\\/g' -e 's/%%/%/g')
    if [[ $program == \"*\" ]]; then
        program=${program:1:-1}
        program=$(printf '%s' "$program" | sed -e 's/\\\(["`$\\]\)/\1/g')
    fi
    [[ $program == "$home/Applications/Vellicor/vellicor" ]] ||
        fail "Exec names '$program', not the installed program"
    [[ -x $program ]] || fail "the installed program is not executable"

    # The icon lookup: in hicolor under the user's data folder, in a folder the theme's index
    # lists, a PNG of that folder's size.
    local found=0 icon folder side
    for icon in "$home"/.local/share/icons/hicolor/*/apps/"$id".png; do
        [[ -f $icon ]] || continue
        folder=${icon#"$home/.local/share/icons/hicolor/"}
        folder=${folder%/*}
        grep -qxF "$folder" <<<"$listed" || fail "$folder is not a folder of the hicolor theme"
        side=${folder%%x*}
        [[ $(identify -format '%wx%h' "$icon") == "${side}x${side}" ]] ||
            fail "$icon is not ${side}x${side}"
        found=$((found + 1))
    done
    ((found >= 2)) || fail "the icon resolves in $found sizes"
    [[ -f $home/.local/share/icons/hicolor/48x48/apps/$id.png ]] || fail "no 48 pixel icon"
}

check_home "$tmp/plain"
check_home "$tmp/with blank & \$sign"
# A second install over the first replaces it in place.
check_home "$tmp/plain"
echo "launcher entry validates and its icon resolves"
