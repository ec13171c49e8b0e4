#!/usr/bin/env bash
# `make windows`: the Windows build, cross-compiled from Linux and tested under Wine.
#   1. the MinGW-w64 cross compilers and Wine (scripts/windows/setup.sh), the interface's npm modules;
#   2. the dependencies from Debian's source packages, cached outside the tree (scripts/windows/deps.sh);
#   3. the windows-cross preset: zem-mail.exe (serve mode), zem-devserver.exe and the C++ suites;
#   4. every suite under Wine, in a Wine prefix of the build folder's own;
#   5. zem-devserver.exe --demo and zem-mail.exe --serve under Wine, and a few browser tests against them.
# Prints each step's time, the test counts, and the total.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo="$(pwd)"

started=$SECONDS
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
step() {
  local name=$1 t=$SECONDS
  shift
  echo "== windows: $name"
  "$@"
  echo "== windows: $name: $(elapsed $((SECONDS - t)))"
}

build=build/windows-cross
logs=$build/logs
export WINEPREFIX="$repo/$build/wine"
export WINEDEBUG=-all
jobs="${ZEM_BUILD_JOBS:-$(nproc)}"

step setup bash -c 'scripts/windows/setup.sh && scripts/setup.sh'
deps_out="$(mktemp)"
step dependencies bash -c "set -o pipefail; scripts/windows/deps.sh | tee '$deps_out'"
ZEM_WINDOWS_DEPS="$(tail -1 "$deps_out")"
rm -f "$deps_out"
export ZEM_WINDOWS_DEPS
step configure cmake --preset windows-cross -DZEM_WINDOWS_DEPS="$ZEM_WINDOWS_DEPS" >/dev/null
mkdir -p "$logs"

# One Wine server for every program below, so each process start does not pay for a new one; ended at exit.
# The server starts first: wineboot would start one of its own, and a second would not start beside it.
# wineboot makes the prefix the first time and starts Wine's services: started here, they do not inherit
# the output pipes of the first suite, which ctest would otherwise wait on until the server ends.
wine_up() {
  mkdir -p "$WINEPREFIX"
  wineserver -p
  DISPLAY='' WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
}
trap 'wineserver -k 2>/dev/null || true' EXIT
step "wine prefix" wine_up
step build cmake --build --preset windows-cross -j "$jobs"

suites() {
  local status=0
  ctest --preset windows-cross -j 2 >"$logs/ctest.log" 2>&1 || status=$?
  # gtest's own counts from each suite's output.
  awk '/Start +[0-9]+: / {sub(/.*Start +/, ""); split($0, p, ": "); name[p[1]] = p[2]}
       /^[0-9]+: \[  PASSED  \] [0-9]+ test/ {n = $5; total += n; split($0, p, ":"); printf "  %-36s %5d passed\n", name[p[1]], n}
       /^[0-9]+: \[  FAILED  \] [0-9]+ test/ {split($0, p, ":"); printf "  %-36s %5d FAILED\n", name[p[1]], $5}
       END {printf "  %-36s %5d passed\n", "all suites", total}' "$logs/ctest.log"
  grep -E '^(100%|[0-9]+% tests passed)|tests failed' "$logs/ctest.log" || true
  if [ "$status" -ne 0 ]; then
    grep -E '\[  FAILED  \]|Failure|error' "$logs/ctest.log" | head -60
    echo "== windows: suites FAILED (full output: $logs/ctest.log)"
  fi
  return "$status"
}
step "C++ suites under Wine" suites

# The programs the browser tests start are the Windows ones, through Wine. SIGTERM ends the Wine process.
cat >"$build/zem-devserver-wine" <<EOS
#!/bin/sh
exec "$repo/scripts/windows/wine-run.sh" "$repo/$build/devserver/zem-devserver.exe" "\$@"
EOS
cat >"$build/zem-mail-wine" <<EOS
#!/bin/sh
exec "$repo/scripts/windows/wine-run.sh" "$repo/$build/desktop/main/zem-mail.exe" "\$@"
EOS
chmod +x "$build/zem-devserver-wine" "$build/zem-mail-wine"
browser() {
  cd desktop/frontend
  ZEM_DEVSERVER="$repo/$build/zem-devserver-wine" ZEM_MAIL="$repo/$build/zem-mail-wine" \
    ZEM_E2E_START_TIMEOUT_MS=120000 npm run --silent test:e2e -- \
    --grep "wrong password|signing in with a verification code|a conversation opens its unread|j and k move|actions on the current conversation|an attachment opens and saves" \
    2>&1 | tee "$repo/$logs/browser.log"
  local status=${PIPESTATUS[0]}
  if grep -q 'browser tests skipped' "$repo/$logs/browser.log"; then return 1; fi
  return "$status"
}
step "browser tests against the Windows programs" browser

echo "== windows: all passed in $(elapsed $((SECONDS - started)))"
