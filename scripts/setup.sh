#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages that are missing.
# Quiet and quick when everything is already there: one dpkg query, no apt.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wanted=$(sed -e 's/#.*//' "$here/packages" | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
# Names that an installed package provides count as installed: a Node.js build that carries
# its own npm provides "npm", and installing Debian's npm beside it would replace it.
provided=$(dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^ii/ && $2 != "" {print $2}' | tr ',' '\n' |
    sed -e 's/([^)]*)//g' -e 's/[[:space:]]//g' -e 's/:.*//' | grep -v '^$' | sort -u || true)
missing=()
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] && continue
    grep -qxF "$pkg" <<<"$provided" && continue
    missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Run this command as root, or install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
