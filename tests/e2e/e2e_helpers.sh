# Shared helpers of the end-to-end scripts that drive the program on a private X desktop.
# Sourced. A script defines fail MESSAGE (report and exit 1) and sets, as it goes: $work (its
# scratch folder), $pids (helper processes, stopped in reverse order at the end), $shots and $step
# (screenshots), $brivane (the program's pid), $program_out (the file its output goes to),
# $fakechat and $fakebackend (the fake services' programs).
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ---- Set-up -------------------------------------------------------------------------------------

# require_tools TOOL...: skips the test (status 77) unless every tool is installed; the name
# python3-xlib stands for the X library of the system's Python.
require_tools() {
  local tool
  for tool in "$@"; do
    if [[ $tool == python3-xlib ]]; then
      /usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is not installed"; exit 77; }
    else
      command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (bash scripts/install-deps.sh --tests)"; exit 77; }
    fi
  done
}

# in_private_session [--keyring] SCRIPT ARGS...: unless it runs inside already, runs the script again
# inside a private session bus (with --keyring: and an unlocked keyring whose files live in
# $work/data) with a fresh $work of its own, and exits with its status. Inside, it sets $work.
in_private_session() {
  local keyring=false
  if [[ $1 == --keyring ]]; then
    keyring=true
    shift
  fi
  if [[ -n ${BRIVANE_E2E_WORK:-} ]]; then
    work=$BRIVANE_E2E_WORK
    return 0
  fi
  local status=0
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/data"
  if $keyring; then
    BRIVANE_E2E_WORK=$work BRIVANE_KEYRING_HOME=$work/data \
      dbus-run-session -- bash "$e2e_dir/../../scripts/with-keyring.sh" bash "$@" || status=$?
  else
    BRIVANE_E2E_WORK=$work dbus-run-session -- bash "$@" || status=$?
  fi
  exit $status
}

# screenshot_run: the set-up of a script whose screenshots and outputs go to $shots: the folder
# emptied, no processes yet, the helper processes stopped and the outputs copied there at the end,
# and a failure (also of any command) that takes a screenshot and shows the program's last lines.
screenshot_run() {
  mkdir -p "$shots"
  rm -f "$shots"/*.png "$shots"/*.out
  pids=()
  brivane=
  step=0
  trap screenshot_run_end EXIT
  trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR
}
screenshot_run_end() {
  stop_processes
  cp "$work"/*.out "$shots/" 2>/dev/null || true
}
fail() {
  echo "FAIL: $*"
  shot failure || true
  echo "--- program output (last 40 lines)"; tail -n 40 "$work/brivane.out" 2>/dev/null || true
  exit 1
}

# fresh_folders: the home and XDG folders of a first start, under $work (the runtime folder
# private), and no analytics, update feed or web application that would leave this machine.
fresh_folders() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
  export XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/Brivane" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  export BRIVANE_ANALYTICS_APP_ID= BRIVANE_ANALYTICS_API_SECRET= BRIVANE_UPDATE_FEED_URL= BRIVANE_WEB_APP_URL=
}

# onboarding_seen [LINE...]: user defaults in which onboarding was seen, with the given lines too.
onboarding_seen() {
  printf '[General]\nSettingsShowOnboarding=false\n' >"$XDG_CONFIG_HOME/Brivane/Brivane.conf"
  local line
  for line in "$@"; do echo "$line" >>"$XDG_CONFIG_HOME/Brivane/Brivane.conf"; done
}

# start_desktop [WxH]: a private X server (1280x800 unless given; Xvfb picks a free display and
# writes its number once it takes clients) with openbox, for Qt's xcb platform.
start_desktop() {
  Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp 3>"$work/xvfb.display" >"$work/xvfb.out" 2>&1 &
  pids+=($!)
  wait_until 15 test -s "$work/xvfb.display" || fail "Xvfb did not start: $(cat "$work/xvfb.out")"
  export DISPLAY=":$(tr -d '[:space:]' <"$work/xvfb.display")" QT_QPA_PLATFORM=xcb
  unset QT_QPA_PLATFORMTHEME
  openbox >"$work/openbox.out" 2>&1 &
  pids+=($!)
  wait_until 10 selection_owned WM_S0 || fail "openbox did not start: $(cat "$work/openbox.out")"
}

# start_chat_fake ARGS...: the loopback chat service ($fakechat ARGS), its output in
# $work/chat.out; the program will talk to it with a placeholder key.
start_chat_fake() {
  "$fakechat" "$@" >"$work/chat.out" 2>&1 &
  pids+=($!)
  wait_until 15 grep -q '^BRIVANE_OPENAI_BASE_URL=' "$work/chat.out" || fail "the chat fake did not start"
  BRIVANE_OPENAI_BASE_URL=$(sed -n 's/^BRIVANE_OPENAI_BASE_URL=//p' "$work/chat.out")
  export BRIVANE_OPENAI_BASE_URL OPENAI_API_KEY=e2e-placeholder-key
}

# start_backend_fake ARGS...: the loopback backend ($fakebackend ARGS), its output in
# $work/backend.out; sets $backend_url and the program's backend address and key.
start_backend_fake() {
  "$fakebackend" "$@" >"$work/backend.out" 2>&1 &
  pids+=($!)
  wait_until 15 grep -q '^BRIVANE_SUPABASE_ANON_KEY=' "$work/backend.out" || fail "the backend fake did not start"
  backend_url=$(sed -n 's/^BRIVANE_SUPABASE_URL=//p' "$work/backend.out")
  BRIVANE_SUPABASE_ANON_KEY=$(sed -n 's/^BRIVANE_SUPABASE_ANON_KEY=//p' "$work/backend.out")
  export BRIVANE_SUPABASE_URL=$backend_url BRIVANE_SUPABASE_ANON_KEY
}

# stop_processes: ends the program ($brivane, when it runs) and the helper processes ($pids, the
# last started first) and waits for them; each script's exit handler calls it first.
stop_processes() {
  [[ -n ${brivane:-} ]] && kill "$brivane" 2>/dev/null || true
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# ---- Waiting and counting -----------------------------------------------------------------------

# wait_until SECONDS COMMAND...: runs the command every 100 ms until it succeeds, at most SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# at_least N COMMAND..., exactly N COMMAND...: the count the command prints is at least (exactly)
# N, the command run anew on each call (so `wait_until 5 exactly 2 output_count TEXT` waits, where
# `wait_until 5 test "$(output_count TEXT)" -eq 2` would count only once).
at_least() {
  local want=$1
  shift
  (($("$@") >= want))
}
exactly() {
  local want=$1
  shift
  (($("$@") == want))
}

alive() { kill -0 "$brivane" 2>/dev/null; }
output_has() { grep -q -F -- "$1" "$program_out"; }
output_count() { grep -c -F -- "$1" "$program_out" || true; }

# no_sanitizer_report FILE...: none of the files holds a sanitizer's report (those found are shown).
no_sanitizer_report() { ! grep -E "AddressSanitizer|LeakSanitizer|runtime error:" "$@"; }

# The log file written last (a new day starts the next file of the ring).
log_file() {
  local newest
  newest=$(ls -t "$XDG_DATA_HOME"/Brivane/Documents/logs/*.log 2>/dev/null | head -n 1) || true
  echo "${newest:-$XDG_DATA_HOME/Brivane/Documents/logs/0.log}"
}
log_has() { grep -q -F -- "$1" "$(log_file)" 2>/dev/null; }
log_count() { grep -c -F -- "$1" "$(log_file)" 2>/dev/null || true; }

# The backend fake's rows, objects and requests, and the requests but for the scripts' own look-ups.
backend_state() { curl -sf "$backend_url/__fake/state"; }
backend_requests() { backend_state | jq '[.requests[] | select(.path | startswith("/__fake") | not)]'; }
# count_requests METHOD PATH: how many requests the backend has seen whose path starts with PATH.
count_requests() {
  backend_requests | jq --arg m "$1" --arg p "$2" '[.[] | select(.method == $m and (.path | startswith($p)))] | length'
}

# ---- The screen -----------------------------------------------------------------------------------

# shot NAME: the whole screen, numbered in the order of the steps.
shot() {
  step=$((step + 1))
  import -window root "$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")"
}

# The program's visible windows whose size is WxH, "WxH+" for that width and at least that height,
# or "small" for at most 64x64 (ids, one a line).
windows_sized() {
  local id wanted=$1 at_least=false
  if [[ $wanted == *+ ]]; then
    at_least=true
    wanted=${wanted%+}
  fi
  for id in $(xdotool search --onlyvisible --pid "$brivane" 2>/dev/null || true); do
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    if [[ $wanted == small ]]; then
      ((WIDTH <= 64 && HEIGHT <= 64)) && echo "$id"
    elif $at_least; then
      ((WIDTH == ${wanted%x*} && HEIGHT >= ${wanted#*x})) && echo "$id"
    elif [[ "${WIDTH}x${HEIGHT}" == "$wanted" ]]; then
      echo "$id"
    fi
  done
  return 0
}
has_window() { [[ -n $(windows_sized "$1") ]]; }
no_window() { [[ -z $(windows_sized "$1") ]]; }
# Answer windows are 400 wide and at least 150 high; they grow with their text.
answer_windows() { windows_sized 400x150+; }

# selection_owned NAME: some client owns the X selection (the window manager, compositor and tray
# host announce themselves so).
selection_owned() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import display, X
d = display.Display()
sys.exit(0 if d.get_selection_owner(d.intern_atom(sys.argv[1])) != X.NONE else 1)
PY
}
selection_free() { ! selection_owned "$1"; }

# wm_close WINDOW: asks the window manager to close the window, as a taskbar does (_NET_CLOSE_WINDOW
# names the client window; under openbox its frame is its parent).
wm_close() {
  /usr/bin/python3 - "$1" <<'PY'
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
}

# ---- The tray ------------------------------------------------------------------------------------

# first_window_where TEST: the first of the program's visible windows whose geometry passes the
# arithmetic TEST over WIDTH, HEIGHT, X, Y and bottom (the screen's height).
first_window_where() {
  local id bottom
  bottom=$(xdotool getdisplaygeometry | cut -d' ' -f2)
  for id in $(xdotool search --onlyvisible --pid "$brivane" 2>/dev/null || true); do
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    if (($1)); then echo "$id"; return 0; fi
  done
  return 1
}

# tray_icon: the program's tray item, its small window inside the tray host at the bottom edge.
tray_icon() { first_window_where 'WIDTH <= 64 && HEIGHT <= 64 && Y > bottom - 64'; }

# tray_menu: the tray item's open menu (six entries and three separators: taller than it is
# wide, above the tray item).
tray_menu() { first_window_where 'HEIGHT > 120 && HEIGHT < 400 && WIDTH > 60 && WIDTH < 400 && Y + HEIGHT > bottom - 100'; }

# click_tray_icon: a left click on the middle of the tray item.
click_tray_icon() {
  local icon WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
  icon=$(tray_icon) || return 1
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.2
  xdotool click 1
}

# ---- A capture ------------------------------------------------------------------------------------

# press_hot_key N: Super+2 again and again until the program has started its Nth capture (start-up
# binds the hot key a moment after the launch); fails after 30 s or once the program has ended.
press_hot_key() {
  local deadline=$((SECONDS + 30))
  until at_least "$1" output_count "showGettingImageWindows call"; do
    ((SECONDS < deadline)) && alive || return 1
    xdotool key super+2
    wait_until 1 at_least "$1" output_count "showGettingImageWindows call" || true
  done
}

# drag_box TOP: drags a 400 x 200 box from (300, TOP) on the capture window.
drag_box() {
  xdotool mousemove 300 "$1" mousedown 1 mousemove 500 $(($1 + 100)) mousemove 700 $(($1 + 200)) mouseup 1
}

# click_explain TOP: once the action bar shows by the box drag_box TOP made, clicks Explain, its
# first button (the bar is centred 5 points above the box).
click_explain() {
  wait_until 10 has_window 350x45 || fail "the action bar did not show"
  xdotool mousemove 425 $(($1 - 28))
  sleep 0.4
  xdotool click 1
}
