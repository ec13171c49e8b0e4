#!/usr/bin/env bash
# Starts the stand-in mail server with demo data and Zem Mail signed in to a demo account.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
if [ ! -x build/release/desktop/main/zem-mail ]; then
  echo "make run: the zem-mail program is not built yet; it arrives with the service work." >&2
  exit 1
fi
