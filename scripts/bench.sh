#!/usr/bin/env bash
# Builds the release preset and prints every benchmark's figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
shopt -s nullglob
for b in build/release/bench/zem_bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done

for b in build/release/bench/load/zem_load_*; do
  echo "== $(basename "$b")"
  "$b"
done

if [ -x build/release/bench/window/zem_window_bench ]; then
  echo "== desktop window"
  bench/window/window_bench.sh build/release/bench/window/zem_window_bench
fi

if [ -f desktop/frontend/scripts/bench.mjs ]; then
  echo "== web interface"
  (cd desktop/frontend && node scripts/bench.mjs)
fi
