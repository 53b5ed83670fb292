#!/usr/bin/env bash
# GIVEN fresh settings and data folders
# WHEN the program starts and registers its sinks
# THEN the start-up line reaches the first log file and standard output, and the ring is stored.
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
output=$("$binary" 2>&1)
log="$XDG_DATA_HOME/Brivane/Documents/logs/0.log"
fail() { echo "FAIL: $*"; echo "--- output"; echo "$output"; exit 1; }
[ -f "$log" ] || fail "no log file at $log"
grep -qE '^\[Selvo-Logger\] \[INFO [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\] main\.cpp - .* - line [0-9]+: Brivane started$' "$log" \
  || fail "start-up line missing from $log: $(cat "$log")"
echo "$output" | grep -q "File log directory: file://$XDG_DATA_HOME/Brivane/Documents/logs/." || fail "log folder not printed"
echo "$output" | grep -qE '^\[INFO .*\] main\.cpp - .*Brivane started$' || fail "console line missing"
conf="$XDG_CONFIG_HOME/Brivane/Brivane.conf"
grep -q '^numOfLogFiles=4$' "$conf" || fail "numOfLogFiles not stored in $conf"
grep -q '^currentLogFileNumber=0$' "$conf" || fail "currentLogFileNumber not stored"
grep -q '^dateOfLastLog=' "$conf" || fail "dateOfLastLog not stored"
echo "startup log check passed"
