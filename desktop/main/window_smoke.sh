#!/usr/bin/env bash
# Runs the window's smoke test: zem-devserver with demo data on a free loopback port, and the test on
# a display and session bus of its own. Usage: window_smoke.sh DEVSERVER TEST-PROGRAM SCREENSHOT
set -euo pipefail
devserver="$1" program="$2" screenshot="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/zem-window-smoke-XXXXXX")"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$devserver" --demo --db "$work/devserver.db" --addr 127.0.0.1:0 >"$work/devserver.out" 2>"$work/devserver.err" &
server_pid=$!
server=""
for _ in $(seq 1 600); do
  server="$(sed -n 's/^zem-devserver listening on //p' "$work/devserver.out")"
  if [ -n "$server" ] && grep -q '^admin token: ' "$work/devserver.out"; then break; fi
  kill -0 "$server_pid" || { cat "$work/devserver.err" >&2; exit 1; }
  sleep 0.1
done
[ -n "$server" ] || { echo "window smoke: the devserver never listened" >&2; exit 1; }

export ZEM_SMOKE_SERVER="$server"
export ZEM_SMOKE_ADMIN_TOKEN="$(sed -n 's/^admin token: //p' "$work/devserver.out")"
export ZEM_SMOKE_SCREENSHOT="$screenshot"
export ZEM_DEV_LOGIN="mara@zem.example:mara-demo-pass@$server" ZEM_API_URL="$server"
export ZEM_MAIL_DATA_DIR="$work/data" XDG_DATA_HOME="$work/xdg-data" XDG_CACHE_HOME="$work/xdg-cache"
export XDG_CONFIG_HOME="$work/xdg-config" HOME="$work"
unset WAYLAND_DISPLAY
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$program"
