#!/usr/bin/env bash
# The run command: installs what is missing, builds, installs the bundle into
# ~/Applications/Vellicor and starts the app from there, in the foreground (Ctrl-C stops it).
# With no display the app runs without windows.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/build.sh"

dest=${HOME:?}/Applications/Vellicor
stage=$top/build/bundle/Vellicor
rm -rf "$stage"
cmake --install "$top/build" --prefix "$stage" >/dev/null

# Each item is copied beside its old self and renamed over it, so a copy of the app that is
# still running keeps its own executable and nothing is ever half written. A folder (the
# licences) cannot be renamed over an old folder: the old one goes first.
mkdir -p "$dest"
for item in "$stage"/*; do
    name=$(basename "$item")
    rm -rf "$dest/.$name.new"
    cp -pR "$item" "$dest/.$name.new"
    if [[ -d $item || -d $dest/$name ]]; then rm -rf "${dest:?}/$name"; fi
    mv -fT "$dest/.$name.new" "$dest/$name"
done

echo "Vellicor installed in $dest; starting it (Ctrl-C stops it)."
exec "$dest/vellicor"
