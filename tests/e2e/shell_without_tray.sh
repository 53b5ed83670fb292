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

source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox trayer import dbus-run-session python3-xlib
# A session bus without a notification server (notifications must fail quietly), and a keyring
# whose files live in the work folder.
in_private_session --keyring "${BASH_SOURCE[0]}" "$@"

screenshot_run

# ---- The desktop: X server and window manager; no tray ----
fresh_folders
export BRIVANE_SUPABASE_URL= OPENAI_API_KEY=
start_desktop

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
wm_close "$onboarding"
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
