#!/usr/bin/env bash
# Runs a command with an unlocked Secret Service keyring on the current session bus
# (start it inside dbus-run-session). The keyring daemon of this bus is stopped afterwards, and the
# keyring folder is removed unless the caller gave its own in BRIVANE_KEYRING_HOME.
set -uo pipefail
own_folder=
if [[ -z ${BRIVANE_KEYRING_HOME:-} ]]; then
  own_folder=$(mktemp -d)
fi
export XDG_DATA_HOME="${BRIVANE_KEYRING_HOME:-$own_folder}"

# The keyring daemons started for this bus (they outlive the command otherwise).
bus_daemons() {
  local pid
  for pid in $(pgrep -f gnome-keyring-daemon); do
    if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; then
      echo "$pid"
    fi
  done
}

cleanup() {
  local pids
  pids=$(bus_daemons)
  if [[ -n $pids ]]; then
    kill $pids 2>/dev/null
    # The folder goes only once nothing writes into it any more.
    for _ in $(seq 1 50); do
      [[ -z $(bus_daemons) ]] && break
      sleep 0.1
    done
  fi
  [[ -n $own_folder ]] && rm -rf "$own_folder"
}
trap cleanup EXIT

eval "$(printf 'brivane' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL 2>/dev/null || true
# The daemon forks before it owns the Secret Service name: a command that asked earlier would have
# the bus start a second, locked daemon.
for _ in $(seq 1 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done
"$@"
exit $?
