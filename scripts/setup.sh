#!/usr/bin/env bash
# Installs the Debian packages and npm modules the build and tests need.
# Idempotent: asks apt only for what is missing, runs apt-get update at most once.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config clang-format ccache
  libcurl4-openssl-dev nlohmann-json3-dev libre2-dev libabsl-dev libssl-dev
  libcpp-httplib-dev libsqlite3-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsecret-1-dev libnotify-dev libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  tzdata dbus dbus-x11 gnome-keyring libsecret-tools
  xvfb xauth dunst python3-gi libxtst-dev
  nodejs npm chromium-headless-shell
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node and npm may come from outside Debian; a working toolchain counts as present.
filtered=()
for p in "${missing[@]}"; do
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  filtered+=("$p")
done
missing=("${filtered[@]+"${filtered[@]}"}")

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

frontend="$here/desktop/frontend"
if [ -f "$frontend/package-lock.json" ]; then
  stamp="$frontend/node_modules/.zem-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$frontend/package-lock.json" "$stamp"; then
    echo "setup: npm ci in desktop/frontend"
    (cd "$frontend" && npm ci --no-audit --no-fund)
    cp "$frontend/package-lock.json" "$stamp"
  fi
fi
