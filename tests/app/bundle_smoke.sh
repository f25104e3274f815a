#!/usr/bin/env bash
# Lays out the bundle from a finished build into a temporary folder, checks its contents,
# starts the app from it with no display and fresh config and data folders, sees it keep
# running, then stops it.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bundle=$tmp/Vellicor
cmake --install "$build" --prefix "$bundle" >/dev/null
[[ -x $bundle/vellicor ]] || fail "no vellicor in the bundle"
[[ -s $bundle/vellicor.png ]] || fail "no app icon in the bundle"
for licence in bootstrap-icons inter; do
    [[ -s $bundle/licenses/$licence.txt ]] || fail "no $licence licence in the bundle"
done
for program in tavry-cli tavry-mcp; do
    [[ -x $bundle/$program ]] || fail "no $program in the bundle"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
for key in CFBundleShortVersionString CFBundleVersion; do
    grep -q "\"$key\": \"$version\"" "$bundle/Info.json" || fail "Info.json lacks $key $version"
done

# A runtime folder of its own: another running copy of the app is none of its business.
mkdir -m 700 "$tmp/run"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run" \
    "$bundle/vellicor" </dev/null >"$tmp/out" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$tmp/out" >&2; fail "vellicor stopped on its own"; }
grep -q "running without windows" "$tmp/out" || fail "no note about running without a display"
# Registered defaults are never written, so a first launch leaves no settings file.
[[ ! -e $tmp/config/Vellicor/settings.json ]] || fail "a first launch wrote settings"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "bundle laid out and app ran headless"
