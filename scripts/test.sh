#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite. This is `make test` and what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

for preset in release asan; do
  echo "== build ($preset)"
  scripts/build.sh "$preset"
  echo "== C++ tests ($preset)"
  ctest --preset "$preset" -j "$(nproc)"
done

if [ -f desktop/frontend/package.json ]; then
  echo "== interface tests"
  (cd desktop/frontend && npm test --silent)
  if grep -q '"test:e2e"' desktop/frontend/package.json; then
    echo "== browser tests"
    (cd desktop/frontend && npm run --silent test:e2e)
  fi
fi

echo "== all suites passed"
