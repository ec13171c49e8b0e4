#!/usr/bin/env bash
# Runs the real Secret Service test: a private session bus with a throwaway, unlocked keyring, so
# the developer's own keyring is never touched. Usage: keyring-test.sh PATH/TO/zem_platform_tests
set -euo pipefail

bin="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/zem-keyring-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export ZEM_REAL_KEYRING=1
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# The daemon lives on the private bus and ends with it.
dbus-run-session -- sh -c '
  echo -n throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0" --gtest_filter="SecretServiceRealKeyring.*"
' "$bin" | tee "$work/log"

# A filter that matches nothing would pass silently; insist that the test ran and passed.
grep -q '^\[  PASSED  \] 1 test' "$work/log"
