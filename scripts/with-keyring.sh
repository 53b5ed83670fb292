#!/usr/bin/env bash
# Runs a command with an unlocked Secret Service keyring on the current session bus
# (start it inside dbus-run-session). The keyring daemon of this bus is stopped afterwards.
set -uo pipefail
export XDG_DATA_HOME="${BRIVANE_KEYRING_HOME:-$(mktemp -d)}"
eval "$(printf 'brivane' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL 2>/dev/null || true
"$@"
status=$?
for pid in $(pgrep -f gnome-keyring-daemon); do
  if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; then
    kill "$pid" 2>/dev/null
  fi
done
exit $status
