#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (preset "fuzz") and runs each for FUZZ_SECONDS
# (default 60): scripts/fuzz.sh [target...]
#
# Each run starts from the target's seed corpus and kept crash inputs (fuzz/corpus/<target>,
# fuzz/regressions/<target>) and writes what it discovers to build/fuzz/runs/<target>, so the
# repository's corpus changes only by hand. A crash leaves its input in build/fuzz/runs/<target>/;
# fix the parser and keep the input in fuzz/regressions/<target>/ so `make test` replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
jobs="${ZEM_BUILD_JOBS:-$(nproc)}"
if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: libFuzzer comes with clang; install the Debian package clang" >&2
  exit 1
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}"

failed=()
for t in "${targets[@]}"; do
  runs="build/fuzz/runs/$t"
  mkdir -p "$runs/corpus"
  seeds=("fuzz/corpus/$t")
  if [ -d "fuzz/regressions/$t" ]; then seeds+=("fuzz/regressions/$t"); fi
  echo "== fuzz $t (${seconds}s)"
  if ! "build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$runs/" "$runs/corpus" "${seeds[@]}" >"$runs/log" 2>&1; then
    failed+=("$t")
    tail -n 40 "$runs/log"
    echo "== fuzz $t FAILED; the input is in $runs/ (see $runs/log)"
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$runs/log" | sed "s/^/   /"
  fi
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "== fuzzing found faults in: ${failed[*]}"
  exit 1
fi
echo "== every target ran ${seconds}s clean"
