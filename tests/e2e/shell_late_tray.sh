#!/usr/bin/env bash
# The program at login on a private X desktop (Xvfb, openbox): the panel with its tray (trayer)
# starts a second after the program, as it usually does when "Open on startup" is on.
#
# GIVEN fresh settings and no tray yet
# WHEN the program starts and a dark tray (0x222222, the look of most Linux panels) comes a second later
# THEN the icon docks in it, and even after start-up's grace period no "no tray" notice or log line came
# AND the icon stands out from the dark panel
# WHEN the dark tray gives way to a light one (0xeeeeee)
# THEN the icon docks there too and stands out from the light panel
#
#   shell_late_tray.sh BRIVANE SCREENSHOT_FOLDER
set -euo pipefail
binary=$1
shots=$2

source "$(dirname "${BASH_SOURCE[0]}")/e2e_helpers.sh"
require_tools Xvfb xdotool openbox trayer import convert dbus-run-session python3-xlib
in_private_session --keyring "${BASH_SOURCE[0]}" "$@"

mkdir -p "$shots"
rm -f "$shots"/*.png "$shots"/*.out
pids=()
brivane=
tray=
step=0

cleanup() {
  [[ -n $tray ]] && kill "$tray" 2>/dev/null || true
  stop_processes
  cp "$work"/*.out "$shots/" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  shot failure || true
  echo "--- program output (last 40 lines)"; tail -n 40 "$work/brivane.out" 2>/dev/null || true
  exit 1
}
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

# start_tray TINT: a tray at the bottom right whose panel is the colour TINT.
start_tray() {
  trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
    --transparent true --alpha 0 --tint "$1" >"$work/trayer-$1.out" 2>&1 &
  tray=$!
  wait_until 10 selection_owned _NET_SYSTEM_TRAY_S0 || fail "the tray ($1) did not start"
}

stop_tray() {
  kill "$tray"
  wait "$tray" 2>/dev/null || true
  tray=
  wait_until 10 selection_free _NET_SYSTEM_TRAY_S0 || fail "the tray did not go"
}

# icon_stands_out NAME PANEL: crops the docked icon from the screen into NAME.png and checks that
# at least a fifth of it differs clearly (over 25 %) from the panel colour PANEL ("#222222").
icon_stands_out() {
  local id WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
  id=$(windows_sized small | head -n 1)
  [[ -n $id ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  step=$((step + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")
  # the icon with a few pixels of panel around it, for the eye
  import -window root -crop "$((WIDTH + 16))x$((HEIGHT + 8))+$((X - 8))+$((Y - 4))" +repage "$file"
  local share
  share=$(import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage png:- |
    convert png:- -fuzz 25% -fill white -opaque "$2" -fill black +opaque white -colorspace Gray \
      -format '%[fx:1-mean]' info:)
  echo "icon on $2: ${share} of it stands out"
  awk -v s="$share" 'BEGIN { exit !(s >= 0.2) }'
}

# ---- The desktop: X server and window manager; the panel is not up yet ----
fresh_folders
export BRIVANE_SUPABASE_URL= OPENAI_API_KEY=
start_desktop

# =============================== Login ===============================
"$binary" >"$work/brivane.out" 2>&1 &
brivane=$!
started=$SECONDS
wait_until 30 log_has "NSApplication: DidFinishLaunching" || fail "the program did not finish launching"
sleep 1
start_tray 0x222222

# THEN the icon docks
wait_until 20 has_window small || fail "the tray icon did not dock in the late tray"
sleep 0.5
icon_stands_out tray-dark '#222222' || fail "the icon does not stand out from a dark panel"
shot late-tray-dark

# AND after start-up's grace period (8 s) nothing spoke of a missing tray
while ((SECONDS - started < 12)); do sleep 0.5; done
log_has "No system tray" && fail "a missing tray was logged although the tray came"
log_has "running without a tray icon" && fail "a no-tray notice was sent although the tray came"
kill -0 "$brivane" || fail "the program ended"

# WHEN the dark tray gives way to a light one
stop_tray
start_tray 0xeeeeee
wait_until 20 has_window small || fail "the tray icon did not dock in the light tray"
sleep 0.5
icon_stands_out tray-light '#eeeeee' || fail "the icon does not stand out from a light panel"
shot late-tray-light
echo "shell with a late tray: all checks passed"
