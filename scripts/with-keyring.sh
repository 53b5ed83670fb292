#!/usr/bin/env bash
# Runs a command with an unlocked Secret Service keyring on the current session bus.
set -euo pipefail
export XDG_DATA_HOME="${BRIVANE_KEYRING_HOME:-$(mktemp -d)}"
eval "$(printf 'brivane' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
"$@"
status=$?
pkill -u "$(id -u)" -f "gnome-keyring-daemon --unlock" 2>/dev/null || true
exit $status
