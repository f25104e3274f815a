#!/usr/bin/env bash
# The run command: installs what is missing, builds, and starts the app.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/build.sh"
echo "The app is not there yet: this build has the readings model and its tests only."
