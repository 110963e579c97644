#!/usr/bin/env bash
# Installs the package that scripts/package.sh built for this machine, with apt-get, which also
# installs what it depends on: as root directly, through sudo where there is sudo, else through
# su, which asks for root's password.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/deps.sh"
debs=("$root"/build/package/quillfen_*_"$(dpkg --print-architecture)".deb)
if [ ! -f "${debs[0]}" ]; then
  echo "No package in $root/build/package: scripts/package.sh builds it" >&2
  exit 1
fi
install=(apt-get -o DPkg::Lock::Timeout=900 install "${debs[0]}")
if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
  echo "Installing as root (su asks for root's password): ${install[*]}" >&2
  exec su root -c "${install[*]@Q}"
fi
as_root "" "${install[@]}"
