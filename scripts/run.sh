#!/usr/bin/env bash
# The run command: installs what is missing, builds, installs the bundle into
# ~/Applications/Vellicor with its launcher entry and icon (scripts/install.sh) and starts the
# app from there, in the foreground (Ctrl-C stops it). With no display the app runs without
# windows.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/build.sh"
bash "$top/scripts/install.sh" "$top/build"

dest=${HOME:?}/Applications/Vellicor
echo "Starting it (Ctrl-C stops it)."
exec "$dest/vellicor"
