#!/usr/bin/env bash
# Starts the stand-in mail server with demo data on a free loopback port, and Zem Mail signed in to a
# demo account through ZEM_DEV_LOGIN: its window when there is a display, else serve mode, printing the
# address to open. Ctrl+C (or closing the window) stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

devserver=build/release/devserver/zem-devserver
mail=build/release/desktop/main/zem-mail
for program in "$devserver" "$mail"; do
  if [ ! -x "$program" ]; then
    echo "make run: $program was not built" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zem-run-XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until the file holds a line matching the pattern and prints that line.
wait_for_line() {
  local file="$1" pattern="$2" pid="$3"
  for _ in $(seq 1 300); do
    if grep -m1 -E "$pattern" "$file" 2>/dev/null; then return 0; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "make run: no line matching '$pattern' from $pid:" >&2
  cat "$file" >&2
  return 1
}

"$devserver" --demo --db "$work/devserver.db" --addr 127.0.0.1:0 >"$work/devserver.out" 2>"$work/devserver.err" &
pids+=("$!")
listening="$(wait_for_line "$work/devserver.out" '^zem-devserver listening on http://' "${pids[0]}")"
server="${listening##* }"

# A demo account that signs in without a verification code.
account="$(grep -m1 '^demo account: ' "$work/devserver.out" | grep -v ' totp: ' || true)"
if [ -z "$account" ]; then
  account="$(grep '^demo account: ' "$work/devserver.out" | grep -v ' totp: ' | head -n1 || true)"
fi
if [ -z "$account" ]; then
  echo "make run: the devserver offered no demo account without a verification code" >&2
  exit 1
fi
email="$(sed -E 's/^demo account: ([^ ]+) password: .*/\1/' <<<"$account")"
password="$(sed -E 's/^demo account: [^ ]+ password: ([^ ]+).*/\1/' <<<"$account")"

echo "Mail server: $server (demo account $email, password $password)"
export ZEM_MAIL_DATA_DIR="$work/data" ZEM_API_URL="$server" ZEM_DEV_LOGIN="$email:$password@$server"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${ZEM_RUN_SERVE:-}" ]; then
  echo "Zem Mail opens in its own window; close it or press Ctrl+C to stop both."
  "$mail" &
  pids+=("$!")
  wait -n "${pids[@]}"
  exit 0
fi

"$mail" --serve --addr "127.0.0.1:${ZEM_RUN_PORT:-0}" >"$work/mail.out" &
pids+=("$!")
serving="$(wait_for_line "$work/mail.out" '^Zem Mail is serving at ' "${pids[1]}")"

echo "Open Zem Mail at: ${serving#Zem Mail is serving at }"
echo "Press Ctrl+C to stop both."
wait -n "${pids[@]}"
