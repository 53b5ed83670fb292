#!/usr/bin/env bash
# GIVEN the real program on a private X server with a window manager, its chat service a loopback fake
# WHEN the user presses Super+2, drags a box, and clicks Explain
# THEN the chat request carries the Explain instruction and the boxed picture, and an answer window opens
# WHEN a second capture is opened and Escape is pressed
# THEN the capture window goes, and Escape is no longer taken from other programs
set -euo pipefail
binary=$1
fakechat=$2
for tool in Xvfb xdotool openbox /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is not installed"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output"; cat "$work/brivane.out" 2>/dev/null || true
  echo "--- chat fake output"; cat "$work/chat.out" 2>/dev/null || true
  exit 1
}
# wait_until SECONDS COMMAND...: runs the command every 50 ms until it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# A private X server on an unused display, with openbox.
display=0
for ((n = 300 + $$ % 200; n < 700; n++)); do
  if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=$n; break; fi
done
((display)) || fail "no free display number"
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
pids+=($!)
wait_until 10 test -e "/tmp/.X11-unix/X$display" || fail "Xvfb did not start"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
openbox >"$work/openbox.out" 2>&1 &
pids+=($!)
sleep 0.5

# Mapped top-level windows of a size, counted through the X server: "WxH" exactly, or "WxH+" for
# that width and at least that height.
mapped() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import display, X
spec = sys.argv[1]
at_least = spec.endswith("+")
w, h = (int(v) for v in spec.rstrip("+").split("x"))
d = display.Display()
count = 0
def walk(window, depth):
    global count
    for child in window.query_tree().children:
        try:
            attributes = child.get_attributes()
            geometry = child.get_geometry()
        except Exception:
            continue
        tall_enough = geometry.height >= h if at_least else geometry.height == h
        if attributes.map_state == X.IsViewable and geometry.width == w and tall_enough:
            count += 1
        if depth < 2:
            walk(child, depth + 1)
walk(d.screen().root, 0)
print(count)
PY
}
has_window() { (($(mapped "$1") > 0)); }
no_window() { (($(mapped "$1") == 0)); }
count_lines() { grep -c -F -- "$1" "$work/brivane.out" || true; }

# The chat fake and the program, with fresh settings and data folders.
mkdir -p "$work/requests" "$work/config/Brivane" "$work/data"
"$fakechat" --dump "$work/requests" >"$work/chat.out" 2>&1 &
pids+=($!)
wait_until 10 grep -q '^BRIVANE_OPENAI_BASE_URL=' "$work/chat.out" || fail "the chat fake did not start"
printf '[General]\nSettingsShowOnboarding=false\n' >"$work/config/Brivane/Brivane.conf"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export BRIVANE_OPENAI_BASE_URL=$(sed -n 's/^BRIVANE_OPENAI_BASE_URL=//p' "$work/chat.out")
export OPENAI_API_KEY=e2e-placeholder-key
# No session bus: the key comes from the environment and nothing waits on a keyring prompt.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
"$binary" >"$work/brivane.out" 2>&1 &
brivane=$!
pids+=($brivane)

# WHEN Super+2 is pressed (again until start-up has bound it)
started() { (($(count_lines "showGettingImageWindows call") >= $1)); }
press_hot_key() {
  local deadline=$((SECONDS + 30))
  until started "$1"; do
    ((SECONDS < deadline)) || return 1
    kill -0 "$brivane" 2>/dev/null || return 1
    xdotool key super+2
    wait_until 1 started "$1" || true
  done
}
press_hot_key 1 || fail "the hot key never started a capture"
# THEN a capture window covers the screen
wait_until 5 has_window 1280x800 || fail "no capture window covers the screen"
sleep 0.3

# WHEN a box is dragged
xdotool mousemove 300 300 mousedown 1 mousemove 500 400 mousemove 700 500 mouseup 1
wait_until 5 grep -q -F "Screenshot area rect: (300.0, 300.0, 400.0, 200.0)" "$work/brivane.out" \
  || fail "the box was not reported"
# THEN the action bar shows above it
wait_until 5 has_window 350x45 || fail "the action bar did not show"

# WHEN Explain, the bar's first button, is clicked (the bar is centred 5 points above the box)
xdotool mousemove 425 272
sleep 0.4
xdotool click 1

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
has_answer_window() { has_window 400x150+; }
wait_until 10 has_answer_window || fail "no answer window opened"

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
kill -0 "$brivane" 2>/dev/null || fail "the program stopped"
if grep -q -E "AddressSanitizer|runtime error:" "$work/brivane.out"; then fail "the sanitizers reported an error"; fi
echo "capture to answer passed"
