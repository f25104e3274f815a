#!/usr/bin/env bash
# Installs a finished build for this user: the bundle as ~/Applications/Vellicor, a launcher
# entry in the desktop's app menu ($XDG_DATA_HOME/applications, else ~/.local/share/...) that
# starts the installed program, and the app icon in the user's hicolor theme. The run command
# calls it after building; `bash scripts/install.sh [BUILD-FOLDER]` does it alone.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build}
# The app's identifier: the launcher entry, the autostart entry and the window's desktop file
# name all carry it, so the desktop knows the running window for the app of the menu.
id=dev.vellicor.Vellicor

dest=${HOME:?}/Applications/Vellicor
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
stage=$staging/Vellicor
cmake --install "$build" --prefix "$stage" >/dev/null

# Each item is copied beside its old self and renamed over it, so a copy of the app that is
# still running keeps its own executable and nothing is ever half written. A folder (the
# licences, the icons) cannot be renamed over an old folder: the old one goes first.
mkdir -p "$dest"
for item in "$stage"/*; do
    name=$(basename "$item")
    rm -rf "$dest/.$name.new"
    cp -pR "$item" "$dest/.$name.new"
    if [[ -d $item || -d $dest/$name ]]; then rm -rf "${dest:?}/$name"; fi
    mv -fT "$dest/.$name.new" "$dest/$name"
done

# The same rule as the app's for its data folder: XDG_DATA_HOME when it is an absolute path.
data=$HOME/.local/share
if [[ ${XDG_DATA_HOME:-} == /* ]]; then data=$XDG_DATA_HOME; fi

# The icon, under the identifier, in every size the bundle carries.
for icon in "$dest"/icons/hicolor/*/apps/"$id".png; do
    folder=$data/icons/hicolor/$(basename "$(dirname "$(dirname "$icon")")")/apps
    mkdir -p "$folder"
    cp -f "$icon" "$folder/.$id.png.new"
    mv -f "$folder/.$id.png.new" "$folder/$id.png"
done
# A changed theme folder tells icon caches to look again.
touch "$data/icons/hicolor"

# The Exec value of a program path: quoted when it holds a reserved character (`"`, backquote,
# `$` and `\` escaped inside), a percent sign doubled, then the escapes of every string value.
exec_value() {
    local path=$1 reserved=$' \t\n"\'\\><~|&;$*?#()`' quote=0 arg= value= c i
    for ((i = 0; i < ${#path}; i++)); do
        [[ $reserved == *"${path:i:1}"* ]] && quote=1
    done
    ((quote)) && arg='"'
    for ((i = 0; i < ${#path}; i++)); do
        c=${path:i:1}
        if ((quote)) && [[ $c == '"' || $c == '`' || $c == '$' || $c == '\' ]]; then arg+='\'; fi
        arg+=$c
        [[ $c == % ]] && arg+=%
    done
    ((quote)) && arg+='"'
    for ((i = 0; i < ${#arg}; i++)); do
        c=${arg:i:1}
        case $c in
        '\') value+='\\' ;;
        $'\n') value+='\n' ;;
        $'\t') value+='\t' ;;
        $'\r') value+='\r' ;;
        *) value+=$c ;;
        esac
    done
    printf '%s' "$value"
}

applications=$data/applications
mkdir -p "$applications"
entry=$applications/$id.desktop
cat >"$entry.new" <<EOF
[Desktop Entry]
Type=Application
Name=Vellicor
GenericName=System Monitor
Comment=See what each app uses of the processor, memory, disk, network and battery
Exec=$(exec_value "$dest/vellicor")
Icon=$id
Terminal=false
Categories=System;Monitor;
Keywords=cpu;memory;process;task;monitor;ports;
StartupWMClass=Vellicor
EOF
mv -f "$entry.new" "$entry"
# Menus read the folder again when its database changes; without the tool they look by themselves.
if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$applications" || true
fi

echo "Vellicor installed in $dest, with its launcher entry $entry."
