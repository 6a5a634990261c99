#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tessaly need, skipping those already present.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libpcre2-dev libcurl4-openssl-dev
          libssl-dev libxxhash-dev libgpgme-dev gnupg libgtest-dev libgmock-dev libbenchmark-dev "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
