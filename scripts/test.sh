#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration (AddressSanitizer, UBSan) and runs every
# test through CTest, inside a private session bus with an unlocked keyring. Then builds every target
# of the release configuration as well: its layers are static libraries, so a target that links only
# one way fails here.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh --tests
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake --preset debug -DBRIVANE_WERROR="$werror" >/dev/null
cmake --build --preset debug
status=0
dbus-run-session -- bash scripts/with-keyring.sh ctest --preset debug -j "$(nproc)" "$@" || status=$?
cmake --preset release -DBRIVANE_WERROR="$werror" >/dev/null
cmake --build --preset release || status=$?
exit "$status"
