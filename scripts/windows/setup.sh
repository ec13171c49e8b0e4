#!/usr/bin/env bash
# Installs what the Windows cross build needs beyond scripts/setup.sh: the MinGW-w64 cross compilers, Wine,
# and apt source entries so the dependencies can be built from Debian's own source packages.
# Only `make windows` runs it, so a machine that never builds for Windows never pays for it.
set -euo pipefail

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 dpkg-dev xz-utils tcl
  # RE2's generated tables, which Debian's sources leave out
  unicode-data python3-six perl
)

# `apt-get source` needs deb-src entries; they mirror the binary entries of Debian's own sources file, with the
# same keyring, and are written once.
sources=/etc/apt/sources.list.d/debian.sources
src_list=/etc/apt/sources.list.d/zem-debian-src.sources
added_sources=0
if [ -f "$sources" ] && [ ! -f "$src_list" ] && ! grep -qE '^Types:.*deb-src' "$sources"; then
  echo "windows setup: adding deb-src entries ($src_list)"
  sed -e 's/^Types: deb$/Types: deb-src/' "$sources" | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  added_sources=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ] || [ "$added_sources" -eq 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
