#!/usr/bin/env bash
# The test command: installs what is missing, builds, runs every test, then runs the tests of
# the libraries without widgets once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/build.sh"
cd "$top/build"
ctest --output-on-failure -j"$(nproc)"
bash "$top/scripts/sanitize.sh"
