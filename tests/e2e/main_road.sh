#!/usr/bin/env bash
# The main road of the real program, end to end, on a private X desktop (Xvfb, openbox, picom,
# trayer) with an unlocked keyring, the hosted backend and the chat service faked on loopback.
#
# GIVEN fresh settings, data and runtime folders and a backend that knows one user
# WHEN the program starts for the first time
# THEN onboarding shows; after it, the login window (there is no session)
# WHEN the user signs in, presses Super+2, drags a box and clicks Explain
# THEN the answer streams into an answer window, the backend gets the history row and the picture
#      under the user's upper-case id, and the log file holds "Save prompt entry id: "
# WHEN Copy is clicked
# THEN the answer is on the clipboard
# WHEN a second capture is opened and Escape pressed
# THEN the capture ends
# WHEN "Quit" is chosen in the tray menu
# THEN the program ends normally with its last log lines on disk
# WHEN the program starts again with the same folders
# THEN it is signed in at once (the session came back from the keyring): no login window
#
#   main_road.sh BRIVANE FAKE_BACKEND FAKE_CHAT SCREENSHOT_FOLDER
# A screenshot of every step goes to SCREENSHOT_FOLDER (emptied first), with the program's
# output and log files once the run is over.
set -euo pipefail
binary=$1
fakebackend=$2
fakechat=$3
shots=$4

source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox picom trayer xclip import curl jq dbus-run-session gnome-keyring-daemon python3-xlib
# A session bus with an unlocked keyring whose files live in the data folder.
in_private_session --keyring "${BASH_SOURCE[0]}" "$@"

mkdir -p "$shots"
rm -rf "$shots"/*.png "$shots"/*.out "$shots/logs"
pids=()
brivane=
step=0
run=none
backend_url=

cleanup() {
  stop_processes
  cp "$work"/brivane-*.out "$work"/chat.out "$work"/backend.out "$shots/" 2>/dev/null || true
  cp -r "$XDG_DATA_HOME/Brivane/Documents/logs" "$shots/logs" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  shot "failure" || true
  echo "--- program output (last 60 lines)"; tail -n 60 "$work/brivane-$run.out" 2>/dev/null || true
  echo "--- log file (last 30 lines)"; tail -n 30 "$(log_file)" 2>/dev/null || true
  echo "--- chat fake"; cat "$work/chat.out" 2>/dev/null || true
  echo "--- backend fake state"; curl -s "$backend_url/__fake/state" 2>/dev/null | head -c 3000 || true
  echo
  echo "Screenshots and output: $shots"
  exit 1
}

# Any other command that fails ends the run with its line, not silently.
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

# geometry ID: sets X Y WIDTH HEIGHT of the window.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }

# ---- The desktop: X server, window manager, compositor, tray ----
fresh_folders
start_desktop 1920x1080
picom --config /dev/null --backend xrender --no-vsync >"$work/picom.out" 2>&1 &
pids+=($!)
wait_until 10 selection_owned _NET_WM_CM_S0 || fail "picom did not start: $(cat "$work/picom.out")"
# At the bottom edge, so the answer windows (top right) never cover the tray item.
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true --SetPartialStrut true \
  --transparent false --tint 0x404040 >"$work/trayer.out" 2>&1 &
pids+=($!)
wait_until 10 selection_owned _NET_SYSTEM_TRAY_S0 || fail "trayer did not start: $(cat "$work/trayer.out")"

# ---- The fakes ----
user_id=3f2a1b4c-5d6e-4f70-8a9b-0c1d2e3f4a5b
user_id_upper=${user_id^^}
email=ada@example.com
password='correct horse battery'
run=fakes
start_backend_fake --user "$user_id,$email,$password"
mkdir -p "$work/requests"
# Each piece of the answer comes 1.5 s after the one before, so the answer is seen streaming in.
pause_ms=1500
start_chat_fake --dump "$work/requests" --pause-ms "$pause_ms"
shot "desktop"

# start_program RUN: the real program, its output in brivane-RUN.out.
start_program() {
  run=$1
  program_out=$work/brivane-$run.out
  "$binary" >"$program_out" 2>&1 &
  brivane=$!
  wait_until 30 log_has "NSApplication: DidFinishLaunching" || fail "run $run: the program did not finish launching"
}

# =============================== First run ===============================
start_program first

# THEN onboarding shows on the first run
wait_until 20 has_window 500x400 || fail "the onboarding window (500x400) did not appear"
onboarding=$(windows_sized 500x400 | head -n 1)
sleep 0.5
shot "onboarding"

# WHEN the user continues
# The button "I get it. Let's go!" sits centred in the lower part of the window; it is the
# window's only control, so it also takes the keyboard once the window is active.
xdotool windowactivate --sync "$onboarding" 2>/dev/null || true
xdotool key --clearmodifiers space
wait_until 10 no_window 500x400 || fail "the onboarding window did not close on its button"
grep -q '^SettingsShowOnboarding=false$' "$XDG_CONFIG_HOME/Brivane/Brivane.conf" \
  || fail "onboarding was not recorded as seen (SettingsShowOnboarding)"

# THEN the login window shows, as there is no session yet
wait_until 20 has_window 348x592 || fail "the login window (348x592) did not appear after onboarding"
login=$(windows_sized 348x592 | head -n 1)
sleep 0.5
shot "login-window"

# WHEN the user types the e-mail and password and signs in (the e-mail field has the focus;
# Return in the password field signs in)
xdotool windowactivate --sync "$login" 2>/dev/null || true
xdotool type --delay 20 "$email"
xdotool key Tab
xdotool type --delay 20 "$password"
sleep 0.2
shot "login-filled"
xdotool key Return

# THEN the program signs in: the login window closes and the user's upper-case id is printed
wait_until 20 output_has "User id: $user_id_upper" || fail "the sign-in did not finish with the user's id"
wait_until 10 no_window 348x592 || fail "the login window stayed open after signing in"
shot "signed-in"

# WHEN the user presses Super+2
press_hot_key 1 || fail "Super+2 never started a capture"
# THEN a capture window covers the screen
wait_until 10 has_window 1920x1080 || fail "no capture window covers the screen"
sleep 0.4
shot "capture-started"

# WHEN a box is dragged
xdotool mousemove 600 400 mousedown 1 mousemove 700 450 mousemove 900 550 mousemove 1000 600 mouseup 1
wait_until 10 output_has "Screenshot area rect: (600.0, 400.0, 400.0, 200.0)" \
  || fail "the dragged box was not reported (Screenshot area rect)"
# THEN the action bar shows by it
wait_until 10 has_window 350x45 || fail "the action bar (350x45) did not show"
bar=$(windows_sized 350x45 | head -n 1)
sleep 0.4
shot "box-and-action-bar"

# WHEN Explain, the bar's first button, is clicked
geometry "$bar"
xdotool mousemove $((X + 100)) $((Y + HEIGHT / 2))
sleep 0.3
xdotool click 1

# THEN the chat fake gets the Explain request with the picture
wait_until 15 test -s "$work/requests/request-1.json" || fail "no chat request arrived after Explain"
requested_ms=$(($(date +%s%N) / 1000000))
sleep 0.2
jq -e '.stream == true
       and ([.messages[].content | arrays | .[] | select(.type == "text") | .text
             | startswith("Explain this briefly and clearly")] | any)
       and ([.messages[].content | arrays | .[] | select(.type == "image_url") | .image_url.url
             | startswith("data:image/jpeg;base64,")] | length == 1)' \
  "$work/requests/request-1.json" >/dev/null || fail "the chat request is not an Explain request with one picture"
wait_until 10 no_window 1920x1080 || fail "the capture window stayed after Explain"

# THEN the answer streams into an answer window
wait_until 15 has_window 400x150+ || fail "no answer window (400 wide) opened"
answer=$(answer_windows | head -n 1)
answer_text="The picture shows a test pattern."
# Between the first piece and the second, the window holds "The picture " only.
mid_stream_ms=$((requested_ms + pause_ms + pause_ms / 2))
now_ms=$(($(date +%s%N) / 1000000))
if ((now_ms < mid_stream_ms)); then
  sleep "$(printf '%d.%03d' $(((mid_stream_ms - now_ms) / 1000)) $(((mid_stream_ms - now_ms) % 1000)))"
fi
shot "answer-streaming"

# THEN the backend receives the history row with the whole answer, and the picture under the
# user's upper-case id
row_stored() {
  backend_state | jq -e --arg uid "$user_id_upper" --arg text "$answer_text" \
    '[.rows[] | select(.user_id == $uid and .result == $text and .prompt_type != null)] | length == 1' >/dev/null
}
wait_until 20 row_stored || fail "the backend has no history row with the answer under $user_id_upper"
picture_stored() {
  backend_state | jq -e --arg uid "$user_id_upper" \
    '[.objects[] | select((.key | test("^assets/" + $uid + "/[^/]+/picture\\.jpg$")) and .contentType == "image/jpeg"
                          and .size > 0)] | length == 1' >/dev/null
}
wait_until 20 picture_stored || fail "the backend has no picture at assets/$user_id_upper/<entry>/picture.jpg"
entry_id=$(backend_state | jq -r '.objects[0].key | split("/")[2]')

# THEN the log file holds the entry's id
wait_until 20 log_has "Save prompt entry id: " || fail "the log file lacks \"Save prompt entry id: \""
grep -q -E "\[DEBUG [^]]*\] .*Save prompt entry id: $entry_id\$" "$(log_file)" \
  || fail "the log file has no debug line \"Save prompt entry id: $entry_id\" (the stored entry)"
sleep 0.5
shot "answer-streamed"

# WHEN Copy, the answer window's first bottom button, is clicked
geometry "$answer"
xdotool mousemove $((X + 24)) $((Y + HEIGHT - 22))
sleep 0.3
xdotool click 1
# THEN the answer is on the clipboard
clipboard_has_answer() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "$answer_text" ]]; }
wait_until 10 clipboard_has_answer || fail "Copy did not put the answer on the clipboard (got: $(xclip -o -selection clipboard 2>&1 | head -c 200))"
sleep 0.3
shot "answer-copied"

# WHEN a second capture is opened and Escape pressed
press_hot_key 2 || fail "Super+2 did not start a second capture"
wait_until 10 has_window 1920x1080 || fail "no second capture window"
sleep 0.4
shot "second-capture"
xdotool key Escape
# THEN the capture ends, and the answer window stays
wait_until 10 no_window 1920x1080 || fail "Escape did not end the second capture"
has_window 400x150+ || fail "the answer window went with the cancelled capture"
sleep 0.3
shot "second-capture-cancelled"
alive || fail "the program stopped during the first run"

# WHEN "Quit" is chosen from the tray item's menu
wait_until 10 tray_icon >/dev/null || fail "no tray item in the tray host"
click_tray_icon || fail "the tray item could not be clicked"
wait_until 10 tray_menu >/dev/null || fail "the tray item's menu did not open on a click"
menu=$(tray_menu)
sleep 0.3
shot "tray-menu"
# "Quit" is the last entry.
geometry "$menu"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 14))
sleep 0.3
shot "tray-menu-quit"
xdotool click 1

# THEN the program ends normally, with its last lines on disk
first=$brivane
ended() { ! alive; }
wait_until 20 ended || fail "the program did not end after Quit"
quit_status=0
wait "$first" || quit_status=$?
brivane=
((quit_status == 0)) || fail "the program ended with status $quit_status after Quit"
grep -q -F "NSApplication: WillTerminate" "$(log_file)" || fail "the log file lacks the quit line (WillTerminate)"
tail -n 3 "$(log_file)" | grep -q -F "NSApplication: WillTerminate" \
  || fail "the quit line is not among the last lines of the log file"
shot "quit"

# =============================== Second run ===============================
# WHEN the program starts again with the same folders
tokens_before=$(count_requests POST /auth/v1/token)
start_program second
brivane_second=$brivane
# THEN neither onboarding nor the login window shows
if wait_until 5 has_window 348x592; then fail "run 2: the login window appeared although a session was stored"; fi
no_window 500x400 || fail "run 2: onboarding showed again"
shot "second-run-started"
# WHEN the user captures and explains again
press_hot_key 1 || fail "run 2: Super+2 never started a capture"
wait_until 10 has_window 1920x1080 || fail "run 2: no capture window covers the screen"
sleep 0.4
xdotool mousemove 300 600 mousedown 1 mousemove 400 650 mousemove 600 700 mouseup 1
wait_until 10 has_window 350x45 || fail "run 2: the action bar did not show"
bar=$(windows_sized 350x45 | head -n 1)
geometry "$bar"
xdotool mousemove $((X + 100)) $((Y + HEIGHT / 2))
sleep 0.3
xdotool click 1
# THEN the answer is stored under the same user with the session from the keyring: no sign-in
two_rows() {
  backend_state | jq -e --arg uid "$user_id_upper" '[.rows[] | select(.user_id == $uid)] | length == 2' >/dev/null
}
wait_until 20 two_rows || fail "run 2: the second answer was not stored under $user_id_upper (no session?)"
(($(count_requests POST /auth/v1/token) == tokens_before)) \
  || fail "run 2: the program signed in again instead of using the stored session"
no_window 348x592 || fail "run 2: the login window appeared"
wait_until 15 has_window 400x150+ || fail "run 2: no answer window opened"
sleep 0.5
shot "second-run-answer"

# The program handles SIGTERM as a normal quit.
kill -TERM "$brivane_second"
wait_until 20 ended || fail "run 2: the program did not end on SIGTERM"
second_status=0
wait "$brivane_second" || second_status=$?
brivane=
((second_status == 0)) || fail "run 2: the program ended with status $second_status"
tail -n 3 "$(log_file)" | grep -q -F "NSApplication: WillTerminate" || fail "run 2: the quit line is not at the end of the log file"

no_sanitizer_report "$work"/brivane-*.out || fail "the sanitizers reported an error (above)"

# The session lives in the keyring only: no token or password in a plain file, log or output.
refresh_token_pattern='refresh-[0-9a-f]{8}-'
if grep -r -l -E -e "$refresh_token_pattern" -e "$password" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/Brivane" "$work"/brivane-*.out; then
  fail "a token or the password is in a plain file, log or output (above)"
fi
echo "main road passed; screenshots in $shots"
