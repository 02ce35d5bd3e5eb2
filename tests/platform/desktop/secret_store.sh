#!/usr/bin/env bash
# Runs the secret store's tests against a real one: a session bus and a keyring of their own (an empty password,
# unlocked), so that the user's own keyring is never touched. tests/platform/desktop/secret_store.sh KT_TESTS
# Exits 77 (skipped) with the reason when no store can run here.
set -uo pipefail
tests=$1
for tool in dbus-run-session dbus-daemon gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (scripts/setup --tests installs dbus and gnome-keyring)"; exit 77; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# Nothing is started on demand: a store that went away stays away.
cat >"$home/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
CONF
export HOME=$home XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings" && chmod 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings"
# The default keyring, with the empty password: stored unencrypted, so it is written here as the daemon would.
printf '[keyring]\ndisplay-name=Login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n' \
  >"$XDG_DATA_HOME/keyrings/login.keyring"
printf 'login' >"$XDG_DATA_HOME/keyrings/default"
exec dbus-run-session --config-file="$home/bus.conf" -- bash -c '
  printf "" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
  pid=$!
  up=0
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && { up=1; break; }
    sleep 0.1
  done
  [ "$up" -eq 1 ] || { echo "skipped: gnome-keyring-daemon did not start:"; cat "$HOME/keyring.log"; exit 77; }
  KT_SECRET_STORE_PID=$pid "$0" --gtest_filter="SecretServiceCredentials*"
  status=$?
  kill "$pid" 2>/dev/null
  exit $status
' "$tests"
