#!/usr/bin/env bash
# The shell on a private X desktop (Xvfb, openbox, trayer) while the user works in the program's own
# windows and leaves a message open.
#
# GIVEN a start without a stored session (the login window, which stays on top, shows)
# WHEN the user clicks into onboarding, into the settings window and into the login window, and
#      presses Super+2 each time
# THEN each press starts a capture
# WHEN a message opens (the archive is not configured) while the login window is up
# THEN it shows above the login window
# WHEN another program's window covers the message
# THEN Super+2 opens a capture in which a box can be drawn, and a click on the tray item opens its menu
#
#   shell_focus_and_messages.sh BRIVANE SCREENSHOT_FOLDER
set -euo pipefail
binary=$1
shots=$2

source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox trayer import xprop dbus-run-session gnome-keyring-daemon python3-xlib
in_private_session --keyring "${BASH_SOURCE[0]}" "$@"

screenshot_run

geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
# The program's largest visible window titled exactly NAME (a window's own widgets may carry the
# title too).
window_named() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$brivane" --name "^$1\$" 2>/dev/null || true); do
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$((WIDTH * HEIGHT)) $id"
  done | sort -n | tail -n 1 | cut -d' ' -f2
}
has_window_named() { [[ -n $(window_named "$1") ]]; }
is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The place of a client window in the window manager's stacking order (0 at the bottom; -1 when
# the window manager does not list it).
stacking_place() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import display, X
d = display.Display()
stack = d.screen().root.get_full_property(d.intern_atom("_NET_CLIENT_LIST_STACKING"), X.AnyPropertyType)
ids = list(stack.value) if stack else []
wanted = int(sys.argv[1])
print(ids.index(wanted) if wanted in ids else -1)
PY
}

# keyboard_free: no client holds the keyboard grabbed (the window manager does while it moves a
# window, and then takes every key).
keyboard_free() {
  /usr/bin/python3 - <<'PY'
import sys
from Xlib import display, X
d = display.Display()
status = d.screen().root.grab_keyboard(True, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
d.ungrab_keyboard(X.CurrentTime)
d.sync()
sys.exit(0 if status == X.GrabSuccess else 1)
PY
}

# click_into WINDOW NAME: a click on the window's background near its top-left corner; the window then
# has the keyboard, and nothing else holds it.
click_into() {
  geometry "$1"
  xdotool mousemove $((X + 24)) $((Y + 24))
  sleep 0.2
  xdotool click 1
  wait_until 5 is_active "$1" || fail "$2 did not get the keyboard on a click (active: $(xdotool getactivewindow getwindowname), $(xdotool getactivewindow); wanted $1 among $(xdotool search --onlyvisible --pid "$brivane" | tr '\n' ' '))"
  sleep 0.5
  keyboard_free || fail "after a click into $2, another client holds the keyboard"
}

# choose_from_tray KEYS...: opens the tray item's menu and picks an entry with the keyboard.
choose_from_tray() {
  click_tray_icon || fail "the tray item could not be clicked"
  wait_until 10 tray_menu >/dev/null || fail "the tray item's menu did not open on a click"
  sleep 0.3
  xdotool key "$@" Return
}

captures=0
# capture_and_cancel WHAT: Super+2 starts one more capture, and Escape ends it.
capture_and_cancel() {
  captures=$((captures + 1))
  press_hot_key "$captures" || fail "Super+2 did not start a capture with $1"
  wait_until 5 has_window 1280x800 || fail "no capture window covers the screen ($1)"
  # one press, one capture: the key went to the grab alone
  wait_until 5 exactly "$captures" output_count "showGettingImageWindows call" || fail "more captures than presses ($1)"
  sleep 0.3
  xdotool key Escape
  wait_until 5 no_window 1280x800 || fail "Escape did not end the capture ($1)"
}

# ---- The desktop: X server, window manager, tray ----
fresh_folders
export BRIVANE_SUPABASE_URL= OPENAI_API_KEY=
start_desktop 1280x800
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true --SetPartialStrut true \
  --transparent false --tint 0x404040 >"$work/trayer.out" 2>&1 &
pids+=($!)
wait_until 10 selection_owned _NET_SYSTEM_TRAY_S0 || fail "trayer did not start: $(cat "$work/trayer.out")"

# =============================== Start ===============================
onboarding_seen
program_out=$work/brivane.out
"$binary" >"$program_out" 2>&1 &
brivane=$!
wait_until 30 log_has "NSApplication: DidFinishLaunching" || fail "the program did not finish launching"
# No stored session: the login window shows (above other windows)
wait_until 20 has_window 348x592 || fail "the login window (348x592) did not appear"
login=$(windows_sized 348x592 | head -n 1)
wait_until 10 tray_icon >/dev/null || fail "no tray item in the tray host"

# ---- The hot key with one of the program's windows focused ----
# WHEN onboarding is opened from the tray ("How it works", the first entry) and clicked into
choose_from_tray Down
wait_until 10 has_window 500x400 || fail "the onboarding window did not open"
onboarding=$(windows_sized 500x400 | head -n 1)
click_into "$onboarding" onboarding
shot onboarding-focused
# THEN Super+2 starts a capture
capture_and_cancel "onboarding focused"

# WHEN the settings window is opened ("Settings", the entry above "Quit") and clicked into
choose_from_tray Up Up
wait_until 10 has_window_named General || fail "the settings window did not open"
settings=$(window_named General)
click_into "$settings" "the settings window"
shot settings-focused
capture_and_cancel "the settings window focused"

# WHEN the login window is clicked into
click_into "$login" "the login window"
capture_and_cancel "the login window focused"

# ---- A message left open ----
# WHEN "Visit archive" (the third entry) is chosen without a configured web application
choose_from_tray Down Down Down
wait_until 10 has_window_named "The archive cannot be opened" || fail "no message said the archive cannot be opened"
message=$(window_named "The archive cannot be opened")
sleep 0.5
# THEN the message shows above the login window, which stays on top
(($(stacking_place "$message") > $(stacking_place "$login"))) \
  || fail "the message opened under the login window ($message at $(stacking_place "$message"), $login at $(stacking_place "$login"): $(xprop -root _NET_CLIENT_LIST_STACKING))"
shot message-above-login

# WHEN another program's window (one that stays on top too) covers the message
geometry "$message"
/usr/bin/python3 - "$X" "$Y" >"$work/cover.out" 2>&1 <<'PY' &
import sys, time
from Xlib import display, X, Xatom
d = display.Display()
screen = d.screen()
left, top = int(sys.argv[1]) - 60, int(sys.argv[2]) - 60
window = screen.root.create_window(left, top, 640, 420, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                   background_pixel=0x3a6ea5)
window.set_wm_name("Another program")
window.change_property(d.intern_atom("_NET_WM_STATE"), Xatom.ATOM, 32, [d.intern_atom("_NET_WM_STATE_ABOVE")])
window.map()
d.sync()
print("covering", window.id, flush=True)
while True:
    time.sleep(1)
PY
pids+=($!)
wait_until 10 grep -q covering "$work/cover.out" || fail "the covering window did not open: $(cat "$work/cover.out")"
cover=$(awk '/covering/ { print $2 }' "$work/cover.out")
wait_until 5 test "$(stacking_place "$cover")" -gt "$(stacking_place "$message")" \
  || fail "the other program's window is not above the message"
has_window_named "The archive cannot be opened" || fail "the message went"

# THEN Super+2 opens a capture in which a box can be drawn
captures=$((captures + 1))
press_hot_key "$captures" || fail "Super+2 did not start a capture while a message was open"
wait_until 5 has_window 1280x800 || fail "no capture window covers the screen while a message is open"
sleep 0.4
drag_box 300
wait_until 5 output_has "Screenshot area rect: (300.0, 300.0, 400.0, 200.0)" \
  || fail "no box could be drawn while a message was open"
wait_until 10 has_window 350x45 || fail "the action bar did not show by the box"
sleep 0.3
shot covered-message-capture
xdotool key Escape
wait_until 5 no_window 1280x800 || fail "Escape did not end the capture"

# AND a click on the tray item opens its menu
click_tray_icon || fail "the tray item could not be clicked"
wait_until 10 tray_menu >/dev/null || fail "the tray item's menu did not open while a message was open"
sleep 0.3
shot covered-message-tray-menu
xdotool key Escape

# AND the message is still there, and the program runs on
has_window_named "The archive cannot be opened" || fail "the message went"
alive || fail "the program stopped"
no_sanitizer_report "$work/brivane.out" || fail "the sanitizers reported an error"
echo "shell focus and messages: all checks passed"
