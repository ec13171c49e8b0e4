#!/usr/bin/env bash
# Runs the window bench on a display and a session bus of its own, with an unlocked throwaway keyring as a
# signed-in desktop has (without one, storing the session waits on a keyring prompt no one answers).
# Usage: window_bench.sh PATH/TO/zem_window_bench [ARGS...]
set -euo pipefail
for tool in xvfb-run dbus-run-session gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "window bench skipped: $tool is not installed"; exit 0; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/zem-window-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# The bus starts helpers that print on the same output; the bench's own lines all start with "window".
# The display's and the bus's chatter is shown only when the bench itself fails.
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- sh -c '
  echo -n throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"
' sh "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
grep '^window' "$work/stdout" || true
if [ "$status" -ne 0 ]; then cat "$work/stdout" "$work/stderr" >&2; fi
exit "$status"
