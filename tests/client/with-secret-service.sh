#!/bin/sh
# Runs a command in a D-Bus session of its own with an unlocked Secret Service whose
# keyrings live in a temporary folder, so that a test never sees a person's keychain.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
mkdir -m 700 "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
# The daemon takes its name on the bus a moment after "--unlock" returns.
dbus-run-session -- sh -c '
  printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && exec "$@"
    sleep 0.1
  done
  echo "with-secret-service: the Secret Service did not start" >&2
  exit 1' secret-service "$@"
