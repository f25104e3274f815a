#!/usr/bin/env bash
# Installs the official MCP TypeScript SDK into a folder of this test's own, exactly as
# sdk-client/package-lock.json pins it and its dependencies (`npm ci`, again only when the lock
# file changed), and runs sdk_client.cjs against tavry-mcp. Every step is bounded in time, so
# a registry that does not answer fails the test instead of hanging it.
#   run_sdk_client.sh SDK_FOLDER TAVRY_MCP
set -euo pipefail
sdk_folder=$(realpath -m "$1")
server=$(realpath -m "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pinned=$here/sdk-client

for tool in node npm; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (scripts/packages lists nodejs)" >&2
        exit 1
    fi
done

# The install is current when it was made from this very lock file and is still there.
if ! cmp -s "$pinned/package-lock.json" "$sdk_folder/package-lock.json" ||
    [[ ! -f $sdk_folder/node_modules/@modelcontextprotocol/sdk/package.json ]]; then
    rm -rf "$sdk_folder"
    mkdir -p "$sdk_folder"
    cp "$pinned/package.json" "$pinned/package-lock.json" "$sdk_folder/"
    echo "Installing the pinned MCP SDK into $sdk_folder"
    if ! (cd "$sdk_folder" && timeout 300 npm ci --no-audit --no-fund --loglevel=error \
            >npm-install.log 2>&1); then
        echo "FAIL: npm could not install the pinned MCP SDK:" >&2
        tail -n 30 "$sdk_folder/npm-install.log" >&2
        rm -f "$sdk_folder/package-lock.json" # try again next time
        exit 1
    fi
fi

exec timeout 60 node "$here/sdk_client.cjs" "$sdk_folder" "$server" "$here/../fixtures/tavry"
