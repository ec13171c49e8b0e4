#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the Wine prefix of the Windows build folder
# (build/windows-cross/wine unless WINEPREFIX is set), so nothing touches the user's own ~/.wine.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$here/build/windows-cross/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win64
# No display: Wine must not try to open windows or ask to install Mono or Gecko.
export DISPLAY=
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
fi
exec wine "$@"
