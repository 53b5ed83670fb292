#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration (AddressSanitizer, UBSan) and every target of
# the release configuration (its layers are static libraries, so a target that links only one way fails
# here), then runs every test of the debug build through CTest, inside a private session bus with an
# unlocked keyring.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh --tests
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake --preset debug -DBRIVANE_WERROR="$werror" >/dev/null
cmake --build --preset debug
cmake --preset release -DBRIVANE_WERROR="$werror" >/dev/null
cmake --build --preset release
exec dbus-run-session -- bash scripts/with-keyring.sh ctest --preset debug -j "$(nproc)" "$@"
