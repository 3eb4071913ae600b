#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the demo and the packaging need, when they
# are missing (dpkg-dev and file for the packages' dependencies, desktop-file-utils to check the
# desktop entry).
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-multimedia-dev libsqlite3-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-wqy-microhei xvfb xauth libgl-dev
          dpkg-dev file desktop-file-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
