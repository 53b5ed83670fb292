#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts Brivane.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset release -DBRIVANE_BUILD_TESTS=OFF -DBRIVANE_BUILD_BENCH=OFF >/dev/null
cmake --build --preset release --target brivane
exec build/release/brivane "$@"
