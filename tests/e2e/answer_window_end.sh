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
source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox python3-xlib

work=$(mktemp -d)
pids=()
brivane=
cleanup() { stop_processes; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output (last 60 lines)"; tail -n 60 "$work/brivane.out" 2>/dev/null || true
  echo "--- chat fake output"; cat "$work/chat.out" 2>/dev/null || true
  exit 1
}
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

answer_count_is() { (($(answer_windows | wc -l) == $1)); }

# ---- The desktop ----
fresh_folders
mkdir -p "$work/requests"
start_desktop

# ---- The chat fake: forty lines, a quarter of a second apart ----
for ((n = 1; n <= 40; n++)); do echo "Line $n of an answer that takes its time."; done >"$work/answer.md"
start_chat_fake --dump "$work/requests" --pause-ms 250 --answer-file "$work/answer.md"
export BRIVANE_SUPABASE_URL=
# No session bus: the key comes from the environment and nothing waits on a keyring prompt.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Leaks count here: a request left behind at exit is what this test looks for.
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=report_objects=1
onboarding_seen

program_out=$work/brivane.out
"$binary" >"$work/brivane.out" 2>&1 &
brivane=$!

# open_answer N: the Nth capture (Super+2, a box, Explain) and its answer window, streaming.
open_answer() {
  press_hot_key "$1" || fail "the hot key never started capture $1"
  sleep 0.4
  drag_box 300
  click_explain 300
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
wm_close "$window"
# THEN the window goes, and it and its glow are destroyed while the answer still streams
wait_until 5 answer_count_is 0 || fail "the window manager's close left the answer window on screen"
wait_until 5 exactly 1 destroyed_windows || fail "the closed answer window was never destroyed"
wait_until 5 exactly 1 destroyed_glows || fail "the closed window's glow was never destroyed"
alive || fail "the program ended"

# WHEN a second answer window is closed with Alt+F4
open_answer 2
window=$(answer_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers alt+F4
# THEN it goes the same way
wait_until 5 answer_count_is 0 || fail "Alt+F4 left the answer window on screen"
wait_until 5 exactly 2 destroyed_windows || fail "the window closed with Alt+F4 was never destroyed"
wait_until 5 exactly 2 destroyed_glows || fail "the glow of the window closed with Alt+F4 was never destroyed"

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
no_sanitizer_report "$work/brivane.out" || fail "the sanitizers reported an error at quit"
((status == 0)) || fail "the program (pid $pid) exited with status $status after SIGTERM"
# AND the requests still streaming were stopped, not left waiting (all three: closed windows' too)
(($(grep -c -F "The request was stopped: the program quits." "$(log_file)") == 3)) \
  || fail "the log does not say that the three streaming requests were stopped: $(grep -F stopped "$(log_file)")"
echo "answer window end passed"
