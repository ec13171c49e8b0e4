#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite. This is `make test` and what CI runs.
#
# The release build holds what ships (and the benchmarks, so they keep compiling); the C++ suites are built
# and run once, under AddressSanitizer and UBSan; the suites that run threads are built and run again under
# ThreadSanitizer. Steps that mostly wait (the C++ suites' loopback servers)
# run beside the interface's checks, so the two cores stay busy. Each step prints how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
logs=build/test-logs
declare -A pids=()

elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

step() {
  local name=$1
  shift
  local t=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name: $(elapsed $((SECONDS - t)))"
}

# Starts a step in the background with its output in a log, printed when the step is awaited.
begin() {
  local name=$1
  shift
  mkdir -p "$logs"
  echo "== $name (started)"
  (
    t=$SECONDS
    "$@"
    echo "== $name: $(elapsed $((SECONDS - t)))"
  ) >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
}

await() {
  local name=$1 status=0
  wait "${pids[$name]}" || status=$?
  cat "$logs/$name.log"
  if [ "$status" -ne 0 ]; then
    echo "== $name FAILED (status $status)"
    return "$status"
  fi
}

interface_checks() {
  cd desktop/frontend
  npm run --silent lint
  npm test --silent
}

step setup scripts/setup.sh
step "build (release)" scripts/build.sh release
step "build (asan)" scripts/build.sh asan
# Only the suites that run threads are built under ThreadSanitizer (the preset names them).
step "build (tsan)" scripts/build.sh tsan

# Each waits on the other's account only for the cores; neither reads what the other writes.
begin "C++ tests (asan)" ctest --preset asan -j "$(($(nproc) * 2))"
begin "interface lint and tests" interface_checks
failed=0
await "C++ tests (asan)" || failed=1
await "interface lint and tests" || failed=1
if [ "$failed" -ne 0 ]; then exit 1; fi

step "C++ thread tests (tsan)" ctest --preset tsan -j "$(nproc)"

# From the release build: under the sanitizers they would mostly measure the sanitizers. The server's
# run lasts its full 30 s, since what goes wrong under load shows only after connections have churned.
# The bridge's check runs once more with a deliberate leak, to show that it still catches one.
step "load checks" bash -c 'build/release/bench/load/zem_load_bridge &&
  bench/load/bridge_leak_caught.sh build/release/bench/load/zem_load_bridge &&
  build/release/bench/load/zem_load_devserver'

step "browser tests" bash -c 'cd desktop/frontend && npm run --silent test:e2e'

# Faults injected between serve mode and the stand-in server, against the release programs.
step "fault tests" bash -c 'cd desktop/frontend && node e2e/faults/run.mjs'

echo "== all suites passed in $(elapsed $((SECONDS - started)))"
