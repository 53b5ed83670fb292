#!/usr/bin/env bash
# The shell on a private X desktop (Xvfb, openbox) that has no tray yet and where another program
# holds Super+2.
#
# GIVEN fresh settings, no system tray and Super+2 grabbed by another client
# WHEN the program starts for the first time
# THEN it logs the missing tray and sends desktop notifications saying how to reach it and that
#      Super+2 does not start a capture; the onboarding window says so too, with no frame of the
#      window manager's (no button that would do nothing)
# WHEN the onboarding window's background is dragged
# THEN it moves
# WHEN the window manager is asked to close it
# THEN it stays open (only its continue button ends it)
# WHEN a tray starts
# THEN the program's tray icon appears in it
#
#   shell_without_tray.sh BRIVANE SCREENSHOT_FOLDER
set -euo pipefail
binary=$1
shots=$2

if [[ -z ${BRIVANE_E2E_WORK:-} ]]; then
  for tool in Xvfb xdotool openbox trayer import dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (bash scripts/install-deps.sh --tests)"; exit 77; }
  done
  /usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is not installed"; exit 77; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  status=0
  mkdir -p "$work/data"
  # A session bus without a notification server (notifications must fail quietly), and a keyring
  # whose files live in the work folder.
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  BRIVANE_E2E_WORK=$work BRIVANE_KEYRING_HOME=$work/data \
    dbus-run-session -- bash "$here/../../scripts/with-keyring.sh" bash "${BASH_SOURCE[0]}" "$@" || status=$?
  exit $status
fi

work=$BRIVANE_E2E_WORK
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots"/*.out
pids=()
brivane=
step=0

cleanup() {
  [[ -n $brivane ]] && kill "$brivane" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  cp "$work"/*.out "$shots/" 2>/dev/null || true
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"

fail() {
  echo "FAIL: $*"
  shot failure || true
  echo "--- program output (last 40 lines)"; tail -n 40 "$work/brivane.out" 2>/dev/null || true
  exit 1
}
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

# ---- The desktop: X server and window manager; no tray ----
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.out" 2>&1 &
pids+=($!)
wait_until 15 test -s "$work/xvfb.display" || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/xvfb.display")" QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export BRIVANE_ANALYTICS_APP_ID= BRIVANE_ANALYTICS_API_SECRET= BRIVANE_UPDATE_FEED_URL= BRIVANE_WEB_APP_URL=
export BRIVANE_SUPABASE_URL= OPENAI_API_KEY=
openbox >"$work/openbox.out" 2>&1 &
pids+=($!)
wait_until 10 selection_owned WM_S0 || fail "openbox did not start"

# ---- Another program holds Super+2 (every lock-key variant) ----
/usr/bin/python3 - >"$work/holder.out" 2>&1 <<'PY' &
import time
from Xlib import display, X, XK
d = display.Display()
root = d.screen().root
code = d.keysym_to_keycode(XK.string_to_keysym("2"))
for extra in (0, X.LockMask, X.Mod2Mask, X.LockMask | X.Mod2Mask):
    root.grab_key(code, X.Mod4Mask | extra, True, X.GrabModeAsync, X.GrabModeAsync)
d.sync()
print("holding", flush=True)
while True:
    time.sleep(1)
PY
pids+=($!)
wait_until 10 grep -q holding "$work/holder.out" || fail "the other program could not grab Super+2"

# =============================== Start ===============================
"$binary" >"$work/brivane.out" 2>&1 &
brivane=$!
wait_until 30 log_has "NSApplication: DidFinishLaunching" || fail "the program did not finish launching"

# THEN the missing tray and the taken hot key are logged and notified
# (start-up waits a few seconds for a tray to appear before it tells)
wait_until 20 log_has "No system tray" || fail "the missing tray was not logged"
wait_until 10 log_has "Desktop notification: Brivane is running without a tray icon" \
  || fail "no notification about the missing tray"
wait_until 10 log_has "Desktop notification: Brivane: Super+2 does not start a capture" \
  || fail "no notification about the taken hot key"
# (no notification server runs here: the failure is a log line, and the program goes on)
wait_until 10 log_has "The desktop notification was not shown" || fail "the failed notification was not logged"

# THEN onboarding shows, naming Super+2 and why it does not work
wait_until 20 has_window 500x400 || fail "the onboarding window (500x400) did not appear"
onboarding=$(windows_sized 500x400 | head -n 1)
sleep 0.5
shot onboarding

# THEN the window manager drew no frame, so none of its buttons (openbox draws close, maximise and
# iconify whatever a window asks for) sits there doing nothing
extents=$(xprop -id "$onboarding" _NET_FRAME_EXTENTS | sed 's/^[^=]*= *//')
[[ $extents == "0, 0, 0, 0" ]] || fail "the window manager framed onboarding ($extents): its buttons would do nothing"

# WHEN its background is dragged THEN it moves with the pointer
before=$(xwininfo -id "$onboarding" | awk '/Absolute upper-left [XY]/ { printf "%s ", $4 }')
read -r left top <<<"$before"
xdotool mousemove $((left + 20)) $((top + 20))
sleep 0.2
xdotool mousedown 1
sleep 0.3
for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove_relative -- -6 8; sleep 0.05; done
xdotool mouseup 1
sleep 0.5
after=$(xwininfo -id "$onboarding" | awk '/Absolute upper-left [XY]/ { printf "%s ", $4 }')
[[ $after != "$before" ]] || fail "dragging the onboarding window's background did not move it ($before)"

# WHEN the window manager is asked to close it (as Alt+F4 does)
/usr/bin/python3 - "$onboarding" <<'PY'
import sys
from Xlib import display, X
from Xlib.protocol import event
d = display.Display()
root = d.screen().root
window = d.create_resource_object("window", int(sys.argv[1]))
# The client window's frame is its parent under openbox; _NET_CLOSE_WINDOW names the client.
close = event.ClientMessage(window=window, client_type=d.intern_atom("_NET_CLOSE_WINDOW"),
                            data=(32, [X.CurrentTime, 2, 0, 0, 0]))
root.send_event(close, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
d.sync()
PY
sleep 1.5
# THEN it is still there and the program runs on
has_window 500x400 || fail "the onboarding window closed on the window manager's request"
kill -0 "$brivane" || fail "the program ended"
grep -q '^SettingsShowOnboarding=false$' "$XDG_CONFIG_HOME/Brivane/Brivane.conf" 2>/dev/null \
  && fail "onboarding was recorded as seen without its button"

# WHEN a tray starts
[[ -z $(windows_sized small) ]] || fail "a tray icon exists without a tray"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
  --transparent false --tint 0x404040 >"$work/trayer.out" 2>&1 &
pids+=($!)
# THEN the program's icon docks in it
wait_until 20 has_window small || fail "the tray icon did not appear once a tray ran"
sleep 0.5
shot tray-appeared
echo "shell without tray: all checks passed"
