#!/usr/bin/env bash
# GIVEN the real program on a private X server with a window manager, its chat service a loopback fake
# WHEN the user presses Super+2, drags a box, and clicks Explain
# THEN the chat request carries the Explain instruction and the boxed picture, and an answer window opens
# WHEN a second capture is opened and Escape is pressed
# THEN the capture window goes, and Escape is no longer taken from other programs
set -euo pipefail
binary=$1
fakechat=$2
source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox python3-xlib

work=$(mktemp -d)
pids=()
brivane=
cleanup() { stop_processes; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"; cat "$work/brivane.out" 2>/dev/null || true
  echo "--- chat fake output"; cat "$work/chat.out" 2>/dev/null || true
  exit 1
}

fresh_folders
start_desktop

# The chat fake and the program, with fresh settings and data folders.
mkdir -p "$work/requests"
start_chat_fake --dump "$work/requests"
export BRIVANE_SUPABASE_URL=
# No session bus: the key comes from the environment and nothing waits on a keyring prompt.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
onboarding_seen
program_out=$work/brivane.out
"$binary" >"$program_out" 2>&1 &
brivane=$!

# WHEN Super+2 is pressed (again until start-up has bound it)
press_hot_key 1 || fail "the hot key never started a capture"
# THEN a capture window covers the screen
wait_until 5 has_window 1280x800 || fail "no capture window covers the screen"
sleep 0.3

# WHEN a box is dragged
drag_box 300
wait_until 5 output_has "Screenshot area rect: (300.0, 300.0, 400.0, 200.0)" || fail "the box was not reported"
# THEN the action bar shows above it; WHEN Explain, its first button, is clicked
click_explain 300

# THEN the chat fake gets the Explain instruction with the picture, and an answer window opens
wait_until 10 test -s "$work/requests/request-1.json" || fail "no chat request arrived"
sleep 0.2
/usr/bin/python3 - "$work/requests/request-1.json" <<'PY' || fail "the chat request is not an Explain request with a picture"
import json, sys
body = json.load(open(sys.argv[1]))
assert body["stream"] is True, body.keys()
parts = [part for message in body["messages"] if isinstance(message["content"], list) for part in message["content"]]
texts = [part["text"] for part in parts if part.get("type") == "text"]
images = [part["image_url"]["url"] for part in parts if part.get("type") == "image_url"]
assert any(text.startswith("Explain this briefly and clearly") for text in texts), texts
assert len(images) == 1 and images[0].startswith("data:image/jpeg;base64,"), len(images)
PY
wait_until 5 no_window 1280x800 || fail "the capture window stayed after Explain"
wait_until 10 has_window 400x150+ || fail "no answer window opened"

# WHEN a second capture is opened and Escape pressed
press_hot_key 2 || fail "the hot key did not start a second capture"
wait_until 5 has_window 1280x800 || fail "no second capture window"
sleep 0.3
xdotool key Escape
# THEN the capture window goes
wait_until 5 no_window 1280x800 || fail "Escape did not end the capture"

# AND with no capture open, Escape reaches other programs again (the program holds no grab on it)
grab_free=$(/usr/bin/python3 - <<'PY'
from Xlib import display, X, XK
d = display.Display()
root = d.screen().root
code = d.keysym_to_keycode(XK.string_to_keysym("Escape"))
errors = []
root.grab_key(code, 0, True, X.GrabModeAsync, X.GrabModeAsync, onerror=lambda *a: errors.append(a))
d.sync()
print("free" if not errors else "taken")
PY
)
[[ $grab_free == free ]] || fail "Escape is still grabbed after the capture ended"
alive || fail "the program stopped"
no_sanitizer_report "$work/brivane.out" || fail "the sanitizers reported an error"
echo "capture to answer passed"
