#!/usr/bin/env bash
# GIVEN an empty temporary folder
# WHEN scripts/with-keyring.sh runs a command that succeeds, one that fails, and one that is killed
# THEN the command saw an unlocked keyring, its exit status comes back, and the temporary folder is
#      empty again each time (no keyring folder, no running keyring daemon left behind)
set -euo pipefail
helper=${1:?usage: with_keyring_test.sh <with-keyring.sh>}
for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; ls -la "$tmp"; exit 1; }

# run STATUS COMMAND...: the helper inside a bus of its own, with $tmp as the temporary folder.
run() {
  local expected=$1 status=0
  shift
  TMPDIR=$tmp BRIVANE_KEYRING_HOME= dbus-run-session -- bash "$helper" "$@" || status=$?
  ((status == expected)) || fail "\"$*\" ended with $status instead of $expected"
  [[ -z $(ls -A "$tmp") ]] || fail "\"$*\" left this behind in the temporary folder: $(ls -A "$tmp")"
}

store_and_read='printf secret | secret-tool store --label=probe app probe && [[ $(secret-tool lookup app probe) == secret ]]'
run 0 bash -c "$store_and_read"
run 3 bash -c 'exit 3'
run 143 bash -c 'kill -TERM $$'
echo "with-keyring leaves nothing behind"
