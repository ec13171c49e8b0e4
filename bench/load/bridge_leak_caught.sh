#!/usr/bin/env bash
# The bridge load check must fail on a real leak: run it with a deliberate one (a few dozen bytes a call)
# and pass only when it says so. Usage: bridge_leak_caught.sh path/to/zem_load_bridge
set -uo pipefail
out=$("$1" --rounds 6 --leak 48)
status=$?
echo "$out" | tail -n 3
if [ "$status" -ne 1 ] || ! grep -q "FAILED: live memory grew" <<<"$out"; then
  echo "FAILED: the bridge load check did not catch a leak of 48 bytes a call (status $status)"
  exit 1
fi
echo "checks passed: the bridge load check caught a deliberate leak"
