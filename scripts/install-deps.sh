#!/usr/bin/env bash
# Installs the Debian packages that are not installed yet: those of scripts/packages.txt (building
# and running), and with --tests also those of scripts/packages-test.txt (tests and benchmarks).
# Idempotent: a machine that has them all runs no apt command at all.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lists=("$here/packages.txt")
if [ "${1:-}" = "--tests" ]; then
  lists+=("$here/packages-test.txt")
elif [ $# -gt 0 ]; then
  echo "usage: install-deps.sh [--tests]" >&2
  exit 2
fi
mapfile -t wanted < <(cat "${lists[@]}" | grep -vE '^\s*(#|$)')
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
