#!/usr/bin/env bash
# GIVEN fresh settings and data folders
# WHEN the program starts, finishes launching and is asked to terminate
# THEN the launch and quit lines reach the first log file and standard output, the ring and the
#      start-up defaults are stored, and a second copy refuses to start while the first runs.
# AND WHEN it is started again and the terminal it was started from closes (SIGHUP)
# THEN it ends the same orderly way: status 0 and its quit line in the log.
set -euo pipefail
binary=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log="$XDG_DATA_HOME/Brivane/Documents/logs/0.log"
fail() { echo "FAIL: $*"; echo "--- output"; cat "$work/out" || true; echo "--- log"; cat "$log" 2>/dev/null || true; exit 1; }
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

"$binary" >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 1 200); do
  grep -q "NSApplication: DidFinishLaunching" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -qE '^\[Selvo-Logger\] \[DEBUG [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\] NSApplication: DidFinishLaunching$' "$log" \
  || fail "launch line missing from the log"

if "$binary" >"$work/second" 2>&1; then fail "a second copy started"; fi
grep -q "already running" "$work/second" || fail "the second copy did not say why it stopped: $(cat "$work/second")"

kill -TERM $pid
wait $pid || fail "the program did not end cleanly on SIGTERM"
grep -q "NSApplication: WillTerminate" "$log" || fail "quit line missing from the log"
grep -q "File log directory: file://$XDG_DATA_HOME/Brivane/Documents/logs/." "$work/out" || fail "log folder not printed"
grep -qE '^\[DEBUG .*\] NSApplication: DidFinishLaunching$' "$work/out" || fail "console line missing"
conf="$XDG_CONFIG_HOME/Brivane/Brivane.conf"
grep -q '^numOfLogFiles=4$' "$conf" || fail "numOfLogFiles not stored in $conf"
grep -q '^currentLogFileNumber=0$' "$conf" || fail "currentLogFileNumber not stored"
grep -q '^dateOfLastLog=' "$conf" || fail "dateOfLastLog not stored"
grep -q '^FirebaseDebugEnabled=false$' "$conf" || fail "FirebaseDebugEnabled not written false"

# The terminal closing: SIGHUP ends the program as SIGTERM does, through the logger's drain.
"$binary" >"$work/out-hup" 2>&1 &
pid=$!
for _ in $(seq 1 200); do
  [ "$(grep -c "NSApplication: DidFinishLaunching" "$log" 2>/dev/null)" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c "NSApplication: DidFinishLaunching" "$log")" -ge 2 ] || fail "the second start did not finish launching"
kill -HUP $pid
status=0
wait $pid || status=$?
[ "$status" -eq 0 ] || fail "the program did not end cleanly on SIGHUP (status $status)"
[ "$(grep -c "NSApplication: WillTerminate" "$log")" -eq 2 ] || fail "quit line after SIGHUP missing from the log"
echo "startup log check passed"
