#!/usr/bin/env bash
# The real program against a loopback backend that hands back what it should not, on a private X
# server with openbox (no session bus: sessions last for one run).
#
# GIVEN a backend key that holds CR LF and a header of its own
# WHEN the user signs in
# THEN "Failed to sign in." with a log line naming the key, and no request reaches the backend
# GIVEN a backend that hands out a user id with a forged log record and terminal escapes
# WHEN that user signs in
# THEN the sign-in fails, and neither the output nor the log holds the forged record or an escape
# GIVEN a signed-in user and a backend that answers the history row with a forged entry id
# WHEN an answer finishes
# THEN the save is logged as failed, without the forged text, and no picture is uploaded
# GIVEN a renewed session whose access token holds CR LF
# WHEN the next answer finishes
# THEN the save fails here with a message, and no request with it reaches the backend
#
#   hostile_backend.sh BRIVANE FAKE_BACKEND FAKE_CHAT
set -euo pipefail
binary=$1
fakebackend=$2
fakechat=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox curl jq python3-xlib

work=$(mktemp -d)
pids=()
brivane=
run=none
backend_url=
cleanup() { stop_processes; rm -rf "$work"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- program output (last 40 lines)"; tail -n 40 "$work/brivane-$run.out" 2>/dev/null | cat -v || true
  echo "--- log file (last 20 lines)"; [[ -n ${XDG_DATA_HOME:-} ]] && tail -n 20 "$(log_file)" 2>/dev/null | cat -v || true
  echo "--- backend fake: requests"; curl -s "$backend_url/__fake/state" 2>/dev/null | jq -c '.requests[] | [.method, .path, .query]' || true
  echo
  exit 1
}
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

# ---- A private X server with openbox ----
start_desktop

# ---- The fakes: the backend renews sessions on every lookup (they live 10 s, inside the client's
# 30 s margin), so a renewal can be scripted later ----
mallory_id=$'5f2b1c3e\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record\e[2J'
ada_id=3f2a1b4c-5d6e-4f70-8a9b-0c1d2e3f4a5b
start_backend_fake --token-lifetime 10 --user "$mallory_id,mallory@example.com,mallory-pw" \
  --user "$ada_id,ada@example.com,ada-pw"
anon_key=$BRIVANE_SUPABASE_ANON_KEY
mkdir -p "$work/requests"
start_chat_fake --dump "$work/requests"
export BRIVANE_ANALYTICS_APP_ID= BRIVANE_ANALYTICS_API_SECRET= BRIVANE_UPDATE_FEED_URL= BRIVANE_WEB_APP_URL=
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

script_next() { curl -sf -X POST -H "Content-Type: application/json" --data-binary "$(jq -n --arg r "$1" --argjson s "$2" --arg b "$3" '{route: $r, status: $s, body: $b}')" "$backend_url/__fake/script" >/dev/null; }
# Nothing the backend made up reaches the output or the log: no forged record, no escape character.
nothing_forged() {
  local where
  for where in "$work/brivane-$run.out" "$(log_file)"; do
    if grep -q -F "Forged" "$where"; then fail "run $run: the forged text reached $where"; fi
    if grep -q $'\e' "$where"; then fail "run $run: an escape character reached $where"; fi
  done
}

# start_program RUN: the real program with fresh settings and data (onboarding already seen).
start_program() {
  run=$1
  program_out=$work/brivane-$run.out
  export HOME=$work/$run XDG_CONFIG_HOME=$work/$run/config XDG_DATA_HOME=$work/$run/data
  mkdir -p "$XDG_CONFIG_HOME/Brivane" "$XDG_DATA_HOME"
  onboarding_seen
  "$binary" >"$program_out" 2>&1 &
  brivane=$!
  wait_until 30 log_has "NSApplication: DidFinishLaunching" || fail "run $run: the program did not finish launching"
}
stop_program() {
  kill -TERM "$brivane"
  local status=0
  wait "$brivane" || status=$?
  brivane=
  ((status == 0)) || fail "run $run: the program ended with status $status"
  no_sanitizer_report "$program_out" || fail "run $run: the sanitizers reported an error"
}
# sign_in EMAIL PASSWORD: types into the login window (the e-mail field has the focus).
sign_in() {
  wait_until 20 has_window 348x592 || fail "run $run: the login window did not appear"
  xdotool windowactivate --sync "$(windows_sized 348x592 | head -n 1)" 2>/dev/null || true
  sleep 0.3
  xdotool type --delay 10 "$1"
  xdotool key Tab
  xdotool type --delay 10 "$2"
  xdotool key Return
}
# capture_and_explain N TOP: the Nth capture; a box from (300, TOP) to (700, TOP + 200), then Explain.
capture_and_explain() {
  press_hot_key "$1" || fail "run $run: the hot key never started capture $1"
  wait_until 10 has_window 1280x800 || fail "run $run: no capture window covers the screen"
  sleep 0.3
  drag_box "$2"
  click_explain "$2"
  wait_until 10 no_window 1280x800 || fail "run $run: the capture window stayed after Explain"
}

# =================== A backend key that would add a header ===================
export BRIVANE_SUPABASE_ANON_KEY=$anon_key$'\r\nX-Injected: from-the-key'
start_program key
sign_in ada@example.com ada-pw
wait_until 20 log_has "Failed to sign in: The hosted backend key (BRIVANE_SUPABASE_ANON_KEY)" \
  || fail "the sign-in with a broken key did not fail with a message naming the key"
has_window 348x592 || fail "the login window closed after a failed sign-in"
[[ $(backend_requests | jq length) == 0 ]] || fail "a request reached the backend with the broken key"
stop_program
export BRIVANE_SUPABASE_ANON_KEY=$anon_key

# =================== A user id with a forged record and escapes ===================
start_program forged-user
sign_in mallory@example.com mallory-pw
wait_until 20 log_has "Failed to sign in: Sign-in got a user id that is not a UUID" \
  || fail "the sign-in with a forged user id did not fail"
(($(count_requests POST /auth/v1/token) == 1)) || fail "the sign-in did not reach the backend"
output_has "User id: " && fail "a forged user id was printed as signed in"
has_window 348x592 || fail "the login window closed after a forged user id"
nothing_forged
stop_program

# =================== A forged entry id, then a token that would add a header ===================
start_program forged-entry
sign_in ada@example.com ada-pw
wait_until 20 output_has "User id: ${ada_id^^}" || fail "ada did not sign in"
script_next "POST /rest/v1/user_entries" 201 '{"id":"7b0e5c1a\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged entry\u001b[2J"}'
capture_and_explain 1 300
wait_until 30 log_has 'Failed to save prompt entry into db: The saved history entry'"'"'s "id" is not a UUID.' \
  || fail "the forged entry id was not a failed save"
(($(count_requests POST /rest/v1/user_entries) == 1)) || fail "the history row was not sent"
(($(count_requests POST /storage/v1/object) == 0)) || fail "a picture was uploaded under a forged entry id"
log_has "Save prompt entry id: " && fail "a forged entry id was logged as saved"
nothing_forged

expires=$(($(date +%s) + 3600))
script_next "POST /auth/v1/token" 200 "$(jq -nc --arg id "$ada_id" --argjson e "$expires" \
  '{access_token: "token\r\nX-Injected: from-the-token", refresh_token: "refresh", expires_at: $e,
    user: {id: $id, email: "ada@example.com"}}')"
capture_and_explain 2 450
wait_until 30 at_least 2 log_count "Failed to save prompt entry into db: " \
  || fail "the save with a broken token did not fail"
log_has "access token contains characters that cannot be sent" || fail "the failed save does not say why"
(($(count_requests POST /rest/v1/user_entries) == 1)) || fail "a history row was sent with the broken token"
backend_requests | jq -e 'all(.[]; .headers | map(ascii_downcase) | index("x-injected") == null)' >/dev/null \
  || fail "the backend received an injected header"
nothing_forged
stop_program
echo "hostile backend passed"
