#!/usr/bin/env bash
# A second start of the real program, inside a private session bus whose notification calls are
# watched (there is no notification server: the calls are seen on the bus all the same).
#
# GIVEN the program running
# WHEN it is started again
# THEN the second copy exits at once, saying on standard error and in a desktop notification that
#      it is already running and how to reach it (the hot key, the tray)
# GIVEN a folder, a symbolic link, or a plain file where the lock or its data folder would be
# WHEN the program starts
# THEN it does not run: it says why on standard error and in a notification, follows no link,
#      and writes no log line
#
#   second_start.sh BRIVANE
set -euo pipefail
binary=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [[ -z ${BRIVANE_E2E_WORK:-} ]]; then
  for tool in dbus-run-session dbus-monitor; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  BRIVANE_E2E_WORK=$work dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@" || status=$?
  exit $status
fi

# ---- Inside the session bus ----
work=$BRIVANE_E2E_WORK
pids=()
first=
cleanup() {
  [[ -n $first ]] && kill "$first" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
source "$here/e2e_helpers.sh"
fail() {
  echo "FAIL: $*"
  for out in "$work"/*.out; do echo "--- $out"; cat "$out"; done
  echo "--- notifications"; grep -A6 "member=Notify" "$work/bus.log" || true
  exit 1
}

export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Brivane" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[General]\nSettingsShowOnboarding=false\nKeyboardShortcuts_captureScreen=Meta+3\n' >"$XDG_CONFIG_HOME/Brivane/Brivane.conf"
export BRIVANE_SUPABASE_URL= BRIVANE_ANALYTICS_APP_ID= BRIVANE_UPDATE_FEED_URL= BRIVANE_WEB_APP_URL=
dbus-monitor --session "type=method_call,interface=org.freedesktop.Notifications,member=Notify" >"$work/bus.log" 2>&1 &
pids+=($!)
sleep 0.3

# notified SUMMARY TEXT: a notification with that summary whose body holds TEXT was sent.
notified() {
  /usr/bin/python3 - "$work/bus.log" "$1" "$2" <<'PY'
import re, sys
log, summary, text = open(sys.argv[1], encoding="utf-8", errors="replace").read(), sys.argv[2], sys.argv[3]
for call in log.split("method call")[1:]:
    strings = re.findall(r'^\s+string "(.*)"$', call, re.M)
    # app name, icon, summary, body
    if len(strings) >= 4 and strings[2] == summary and text in strings[3]:
        sys.exit(0)
sys.exit(1)
PY
}
# start_second NAME: a start that must end by itself, non-zero, within 15 s.
start_second() {
  local status=0
  timeout 15 "$binary" >"$work/$1.out" 2>&1 || status=$?
  ((status != 0 && status != 124)) || fail "$1: the start ended with status $status (124: it kept running)"
}
# Launches recorded in the log of the real data folder.
launches() { cat "$work"/data/Brivane/Documents/logs/*.log 2>/dev/null | grep -c -F "NSApplication: DidFinishLaunching" || true; }

# ================= A second start while the first runs =================
"$binary" >"$work/first.out" 2>&1 &
first=$!
wait_until 30 log_has "NSApplication: DidFinishLaunching" || fail "the first copy did not finish launching"
start_second second
grep -q -F "Brivane is already running (process $first)." "$work/second.out" || fail "the second copy did not say that one runs"
wait_until 5 notified "Brivane is already running" "Super+3" || fail "no notification told how to reach the running copy"
notified "Brivane is already running" "tray" || fail "the notification does not mention the tray"
kill -0 "$first" || fail "the first copy stopped"
kill -TERM "$first"
wait "$first" || fail "the first copy did not end cleanly"
first=

# ================= Locks that cannot be used =================
lock=$XDG_DATA_HOME/Brivane/instance.lock
before=$(launches)
printf 'precious\n' >"$work/victim"
chmod 644 "$work/victim"
check_refused() {
  local name=$1 why=$2
  start_second "$name"
  grep -q -F "Brivane does not start: its single-instance lock $3 $why" "$work/$name.out" \
    || fail "$name: standard error does not say why"
  wait_until 5 notified "Brivane did not start" "$why" || fail "$name: no notification said why"
  (($(launches) == before)) || fail "$name: the program ran"
}
rm -f "$lock"; mkdir -p "$lock"
check_refused lock-folder "is a folder" "$lock"
rmdir "$lock"; ln -s "$work/victim" "$lock"
check_refused lock-link "is a symbolic link" "$lock"
[[ $(cat "$work/victim") == precious && $(stat -c %a "$work/victim") == 644 ]] || fail "the link's target was touched"
rm "$lock"; ln -s "$work/nowhere" "$lock"
check_refused lock-dangling-link "is a symbolic link" "$lock"
[[ ! -e $work/nowhere ]] || fail "the dangling link's target was made"
rm "$lock"
# A data folder that cannot be made: a plain file in its place.
printf 'x' >"$work/plain"
XDG_DATA_HOME=$work/plain/data check_refused data-folder "cannot be made" "$work/plain/data/Brivane/instance.lock"

if grep -E "AddressSanitizer|runtime error:" "$work"/*.out; then fail "the sanitizers reported an error"; fi
echo "second start passed"
