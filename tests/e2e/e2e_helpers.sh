# Shared helpers of the end-to-end scripts that drive the program on a private X desktop.
# Sourced; the script sets $shots, $step, $brivane (the program's pid) and $XDG_DATA_HOME.

# wait_until SECONDS COMMAND...: runs the command every 100 ms until it succeeds, at most SECONDS.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# shot NAME: the whole screen, numbered in the order of the steps.
shot() {
  step=$((step + 1))
  import -window root "$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")"
}

# The program's visible windows whose size is WxH, or "small" for at most 64x64 (ids, one a line).
windows_sized() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$brivane" 2>/dev/null || true); do
    local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    if [[ $1 == small ]]; then
      ((WIDTH <= 64 && HEIGHT <= 64)) && echo "$id"
    elif [[ "${WIDTH}x${HEIGHT}" == "$1" ]]; then
      echo "$id"
    fi
  done
  return 0
}
has_window() { [[ -n $(windows_sized "$1") ]]; }
no_window() { [[ -z $(windows_sized "$1") ]]; }

# The log file written last (a new day starts the next file of the ring).
log_file() {
  local newest
  newest=$(ls -t "$XDG_DATA_HOME"/Brivane/Documents/logs/*.log 2>/dev/null | head -n 1) || true
  echo "${newest:-$XDG_DATA_HOME/Brivane/Documents/logs/0.log}"
}
log_has() { grep -q -F -- "$1" "$(log_file)" 2>/dev/null; }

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
