#!/usr/bin/env bash
# How an answer window and its request end, in the real program on a private X desktop (Xvfb,
# openbox) with the chat service a loopback fake that streams its answer slowly.
#
# GIVEN an answer window whose answer is still streaming in
# THEN its glow changes colour on the X server
# WHEN the window manager closes it (_NET_CLOSE_WINDOW, as a taskbar asks; then Alt+F4 on a second one)
# THEN the window goes and is destroyed with its glow (their destruction lines are printed), and
#      the program runs on and opens the next answer window as before
# WHEN the program is told to quit (SIGTERM, the same way as "Quit") while answers still stream in
# THEN it exits with status 0 under the sanitizers with leak detection on: no request is left behind
#
#   answer_window_end.sh BRIVANE FAKE_CHAT
set -euo pipefail
binary=$1
fakechat=$2
for tool in Xvfb xdotool openbox /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is not installed"; exit 77; }

work=$(mktemp -d)
pids=()
brivane=
cleanup() {
  [[ -n $brivane ]] && kill "$brivane" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"

fail() {
  echo "FAIL: $*"
  echo "--- program output (last 60 lines)"; tail -n 60 "$work/brivane.out" 2>/dev/null || true
  echo "--- chat fake output"; cat "$work/chat.out" 2>/dev/null || true
  exit 1
}
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

output_count() { grep -c -F -- "$1" "$work/brivane.out" || true; }
alive() { kill -0 "$brivane" 2>/dev/null; }
# Answer windows are 400 wide and at least 150 high (ids, one a line).
answer_windows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$brivane" 2>/dev/null || true); do
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    ((WIDTH == 400 && HEIGHT >= 150)) && echo "$id"
  done
  return 0
}
answer_count_is() { (($(answer_windows | wc -l) == $1)); }

# ---- The desktop ----
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.out" 2>&1 &
pids+=($!)
wait_until 15 test -s "$work/xvfb.display" || fail "Xvfb did not start"
export DISPLAY=":$(tr -d '[:space:]' <"$work/xvfb.display")" QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Brivane" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$work/requests"
openbox >"$work/openbox.out" 2>&1 &
pids+=($!)
wait_until 10 selection_owned WM_S0 || fail "openbox did not start"

# ---- The chat fake: forty lines, a quarter of a second apart ----
for ((n = 1; n <= 40; n++)); do echo "Line $n of an answer that takes its time."; done >"$work/answer.md"
"$fakechat" --dump "$work/requests" --pause-ms 250 --answer-file "$work/answer.md" >"$work/chat.out" 2>&1 &
pids+=($!)
wait_until 15 grep -q '^BRIVANE_OPENAI_BASE_URL=' "$work/chat.out" || fail "the chat fake did not start"
export BRIVANE_OPENAI_BASE_URL=$(sed -n 's/^BRIVANE_OPENAI_BASE_URL=//p' "$work/chat.out")
export OPENAI_API_KEY=e2e-placeholder-key
export BRIVANE_SUPABASE_URL= BRIVANE_ANALYTICS_APP_ID= BRIVANE_ANALYTICS_API_SECRET= BRIVANE_UPDATE_FEED_URL=
# No session bus: the key comes from the environment and nothing waits on a keyring prompt.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Leaks count here: a request left behind at exit is what this test looks for.
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=report_objects=1
printf '[General]\nSettingsShowOnboarding=false\n' >"$XDG_CONFIG_HOME/Brivane/Brivane.conf"

"$binary" >"$work/brivane.out" 2>&1 &
brivane=$!

# open_answer N: the Nth capture (Super+2, a box, Explain) and its answer window, streaming.
open_answer() {
  local deadline=$((SECONDS + 30))
  until (($(output_count "showGettingImageWindows call") >= $1)); do
    ((SECONDS < deadline)) && alive || fail "the hot key never started capture $1"
    xdotool key super+2
    wait_until 1 test "$(output_count "showGettingImageWindows call")" -ge "$1" || true
  done
  sleep 0.4
  xdotool mousemove 300 300 mousedown 1 mousemove 500 400 mousemove 700 500 mouseup 1
  wait_until 5 has_window 350x45 || fail "capture $1: the action bar did not show"
  # Explain, the bar's first button (the bar is centred 5 points above the box)
  xdotool mousemove 425 272
  sleep 0.4
  xdotool click 1
  wait_until 10 test -s "$work/requests/request-$1.json" || fail "capture $1: no chat request arrived"
  wait_until 10 answer_count_is 1 || fail "capture $1: no answer window opened"
  xdotool mousemove 10 790
}

destroyed_windows() { output_count "####### FloatingResultWindow deinit call"; }
destroyed_glows() { output_count "👽 Glow deinit call"; }

# ================ A close from the window manager ================
# WHEN an answer streams in and a taskbar asks the window manager to close its window
open_answer 1
window=$(answer_windows | head -n 1)
sleep 1
# THEN its glow changes colour on the screen: the top edge differs from itself 0.7 s later
top_edge() {
  local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
  eval "$(xdotool getwindowgeometry --shell "$window")"
  /usr/bin/python3 - "$X" "$Y" <<'PY'
import sys
from Xlib import display, X
d = display.Display()
x, y = int(sys.argv[1]), int(sys.argv[2])
print(d.screen().root.get_image(x + 20, y + 1, 360, 1, X.ZPixmap, 0xFFFFFFFF).data.hex())
PY
}
before=$(top_edge)
sleep 0.7
[[ $(top_edge) != "$before" ]] || fail "the answer window's glow did not change colour"
/usr/bin/python3 - "$window" <<'PY'
import sys
from Xlib import display, X
from Xlib.protocol import event
d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
close = event.ClientMessage(window=window, client_type=d.intern_atom("_NET_CLOSE_WINDOW"),
                            data=(32, [X.CurrentTime, 2, 0, 0, 0]))
d.screen().root.send_event(close, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
d.sync()
PY
# THEN the window goes, and it and its glow are destroyed while the answer still streams
wait_until 5 answer_count_is 0 || fail "the window manager's close left the answer window on screen"
wait_until 5 test "$(destroyed_windows)" -eq 1 || fail "the closed answer window was never destroyed"
wait_until 5 test "$(destroyed_glows)" -eq 1 || fail "the closed window's glow was never destroyed"
alive || fail "the program ended"

# WHEN a second answer window is closed with Alt+F4
open_answer 2
window=$(answer_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+F4
# THEN it goes the same way
wait_until 5 answer_count_is 0 || fail "Alt+F4 left the answer window on screen"
wait_until 5 test "$(destroyed_windows)" -eq 2 || fail "the window closed with Alt+F4 was never destroyed"
wait_until 5 test "$(destroyed_glows)" -eq 2 || fail "the glow of the window closed with Alt+F4 was never destroyed"

# ================ Quit while answers stream in ================
# WHEN a third answer streams in (the two closed windows' requests still run) and the program is told to quit
open_answer 3
sleep 1
(($(output_count "Stream finished with reason") == 0)) || fail "an answer finished before the quit; the fake streams too fast"
kill -TERM "$brivane"
status=0
wait "$brivane" || status=$?
pid=$brivane
brivane=
# THEN it ends with status 0, and the sanitizers found nothing, leaks included
if grep -q -E "LeakSanitizer|AddressSanitizer|runtime error:" "$work/brivane.out"; then
  fail "the sanitizers reported an error at quit"
fi
((status == 0)) || fail "the program (pid $pid) exited with status $status after SIGTERM"
# AND the requests still streaming were stopped, not left waiting (all three: closed windows' too)
(($(grep -c -F "The request was stopped: the program quits." "$(log_file)") == 3)) \
  || fail "the log does not say that the three streaming requests were stopped: $(grep -F stopped "$(log_file)")"
echo "answer window end passed"
