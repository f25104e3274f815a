#!/usr/bin/env bash
# Installs the official MCP TypeScript SDK into a folder of this test's own (once per build
# folder) and runs sdk_client.cjs against tavry-mcp. Every step is bounded in time, so a
# registry that does not answer fails the test instead of hanging it.
#   run_sdk_client.sh SDK_FOLDER TAVRY_MCP
set -euo pipefail
sdk_folder=$(realpath -m "$1")
server=$(realpath -m "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
version=1.32.2

for tool in node npm; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (scripts/packages lists nodejs)" >&2
        exit 1
    fi
done

installed=$(node -p "try { require('$sdk_folder/node_modules/@modelcontextprotocol/sdk/package.json').version } catch { '' }" 2>/dev/null || true)
if [[ "$installed" != "$version" ]]; then
    mkdir -p "$sdk_folder"
    echo "Installing @modelcontextprotocol/sdk@$version into $sdk_folder"
    if ! timeout 300 npm install --prefix "$sdk_folder" --no-audit --no-fund --no-save \
            --loglevel=error "@modelcontextprotocol/sdk@$version" >"$sdk_folder/npm-install.log" 2>&1; then
        echo "FAIL: npm could not install @modelcontextprotocol/sdk@$version:" >&2
        tail -n 30 "$sdk_folder/npm-install.log" >&2
        exit 1
    fi
fi

exec timeout 60 node "$here/sdk_client.cjs" "$sdk_folder" "$server" "$here/../fixtures/tavry"
