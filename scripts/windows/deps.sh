#!/usr/bin/env bash
# Builds the C++ dependencies of the Windows cross build from Debian's own source packages, for
# x86_64-w64-mingw32, as static libraries, into a cache outside the tree:
#   ${ZEM_WINDOWS_DEPS_CACHE:-~/.cache/zem-mail/windows-deps}/<key>
# The key hashes the source package versions, the cross compiler's version and this script, so a second run
# with nothing changed builds nothing. Prints the prefix on its last line.
set -euo pipefail

here="$(cd "$(dirname "$0")/../.." && pwd)"
target=x86_64-w64-mingw32
jobs="${ZEM_BUILD_JOBS:-2}"
nice_cmd=(nice -n "${ZEM_NICE:-15}")
cache_root="${ZEM_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zem-mail/windows-deps}"
started=$SECONDS

# Source package of each dependency, in build order (later ones find the earlier in the prefix).
sources=(zlib openssl curl abseil re2 googletest sqlite3 nlohmann-json3 cpp-httplib)

log() { echo "windows deps: $*" >&2; }
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

cc="$target-gcc-posix"
cxx="$target-g++-posix"
for tool in "$cc" "$cxx" "$target-ar" "$target-ranlib" apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { log "missing $tool (run scripts/windows/setup.sh)"; exit 1; }
done

# Every version of each source package the archive lists: the one used is the newest that downloads (the
# security archive may list a version whose files it no longer carries), so this list settles the choice.
candidates() { apt-cache showsrc "$1" | awk '/^Version:/{print $2}' | sort -urV; }
versions="$(for s in "${sources[@]}"; do
  v="$(candidates "$s" | tr '\n' ' ')"
  [ -n "$v" ] || { log "no source package $s (deb-src entries missing?)"; exit 1; }
  echo "$s $v"
done)"
key="$(
  {
    echo "$versions"
    "$cxx" --version | head -1
    cat "$0"
  } | sha256sum | cut -c1-16
)"
prefix="$cache_root/$key"
if [ -f "$prefix/.complete" ]; then
  log "cached at $prefix ($(elapsed $((SECONDS - started))))"
  echo "$prefix"
  exit 0
fi

log "building into $prefix"
mkdir -p "$cache_root"
work="$(mktemp -d "$cache_root/build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/prefix"
mkdir -p "$stage/include" "$stage/lib/pkgconfig" "$work/src"

# Fetches and unpacks the newest version of one source package that downloads, into a folder of its own;
# prints the unpacked tree.
fetch() {
  local pkg=$1 version
  mkdir -p "$work/src/$pkg"
  for version in $(candidates "$pkg"); do
    if (cd "$work/src/$pkg" && apt-get source -qq "$pkg=$version" >"$work/fetch.log" 2>&1); then
      echo "$pkg $version" >>"$work/fetched"
      find "$work/src/$pkg" -mindepth 1 -maxdepth 1 -type d -print -quit
      return 0
    fi
    log "$pkg $version did not download; trying an older one"
  done
  tail -5 "$work/fetch.log" >&2
  log "apt-get source $pkg failed"
  exit 1
}

toolchain="$work/toolchain.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $target-windres)
set(CMAKE_FIND_ROOT_PATH $stage /usr/$target)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

cmake_build() {
  local src=$1
  shift
  "${nice_cmd[@]}" cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$work/cmake.log" 2>&1 || {
    tail -30 "$work/cmake.log" >&2
    exit 1
  }
  "${nice_cmd[@]}" cmake --build "$src/_build" -j "$jobs" >"$work/build.log" 2>&1 || {
    tail -40 "$work/build.log" >&2
    exit 1
  }
  cmake --install "$src/_build" >/dev/null
}

step() {
  local name=$1 t=$SECONDS
  shift
  log "$name ..."
  "$@"
  log "$name: $(elapsed $((SECONDS - t)))"
}

build_zlib() {
  local src
  src="$(fetch zlib)"
  # Debian's sources leave out zlib's Windows makefiles; the library is its top-level C files.
  (
    cd "$src"
    mkdir -p _build
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
      trees uncompr zutil; do
      "${nice_cmd[@]}" "$cc" -O2 -c "$f.c" -o "_build/$f.o"
    done
    "$target-ar" rcs "$stage/lib/libz.a" _build/*.o
  )
  cp "$src/zlib.h" "$src/zconf.h" "$stage/include/"
}

# libcrypto only, without the algorithms nothing here uses: hashes, HMAC, PBKDF2, Base64 and the random
# source are what the programs need; TLS is Schannel's.
build_openssl() {
  local src
  src="$(fetch openssl)"
  (
    cd "$src"
    "${nice_cmd[@]}" ./Configure mingw64 no-shared no-tests no-module no-engine no-dso no-comp no-idea no-mdc2 \
      no-rc2 no-rc4 no-rc5 no-bf no-cast no-camellia no-seed no-aria no-sm2 no-sm3 no-sm4 no-whirlpool no-srp \
      no-ct no-ocsp no-cms no-ts no-rfc3779 no-ec2m no-gost no-siv no-des no-md4 no-scrypt no-ssl no-tls no-dtls \
      --cross-compile-prefix="$target-" --prefix="$stage" --libdir=lib >/dev/null
    # Configure picks gcc; the posix flavour matches the rest.
    { "${nice_cmd[@]}" make -j "$jobs" CC="$cc" build_generated && "${nice_cmd[@]}" make -j "$jobs" CC="$cc" libcrypto.a; } \
      >"$work/openssl.log" 2>&1 || {
      tail -30 "$work/openssl.log" >&2
      exit 1
    }
    mkdir -p "$stage/include/openssl"
    cp include/openssl/*.h "$stage/include/openssl/"
    cp libcrypto.a "$stage/lib/"
  )
}

build_curl() {
  local src
  src="$(fetch curl)"
  cmake_build "$src" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF \
    -DCURL_ZSTD=OFF -DCURL_ZLIB=ON -DENABLE_MANUAL=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_UNIX_SOCKETS=OFF
}

build_abseil() {
  local src
  src="$(fetch abseil)"
  cmake_build "$src" -DCMAKE_CXX_STANDARD=20 -DABSL_PROPAGATE_CXX_STD=ON -DBUILD_TESTING=OFF \
    -DABSL_BUILD_TESTING=OFF
}

build_re2() {
  local src
  src="$(fetch re2)"
  cmake_build "$src" -DRE2_BUILD_TESTING=OFF -DCMAKE_CXX_STANDARD=20
  cat >"$stage/lib/pkgconfig/re2.pc" <<EOF
prefix=$prefix
Name: re2
Description: RE2 regular expressions
Version: ${src##*-}
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lre2
EOF
}

build_googletest() {
  local src
  src="$(fetch googletest)"
  cmake_build "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
}

build_sqlite3() {
  local src
  src="$(fetch sqlite3)"
  (
    cd "$src"
    mkdir -p _build && cd _build
    # The amalgamation and lemon are made with the host's compiler and tclsh.
    "${nice_cmd[@]}" ../configure --host="$target" CC="$cc" BCC=gcc --prefix="$stage" --disable-shared \
      --enable-static --disable-tcl --disable-readline --disable-load-extension --enable-threadsafe \
      >"$work/sqlite.log" 2>&1
    "${nice_cmd[@]}" make -j "$jobs" libsqlite3.la >>"$work/sqlite.log" 2>&1 || {
      tail -30 "$work/sqlite.log" >&2
      exit 1
    }
    cp sqlite3.h "$stage/include/"
    cp ../src/sqlite3ext.h "$stage/include/" 2>/dev/null || true
    cp .libs/libsqlite3.a "$stage/lib/"
  )
  cat >"$stage/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
Name: SQLite
Description: SQL database engine
Version: ${src##*-}
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lsqlite3
EOF
}

build_nlohmann() {
  local src
  src="$(fetch nlohmann-json3)"
  cmake_build "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

# The single header of the upstream sources (Debian's binary package splits it into a compiled library).
build_httplib() {
  local src
  src="$(fetch cpp-httplib)"
  cp "$src/httplib.h" "$stage/include/"
  cat >"$stage/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$prefix
Name: cpp-httplib
Description: A C++ HTTP server and client library
Version: $(sed -n 's/^#define CPPHTTPLIB_VERSION "\(.*\)"/\1/p' "$src/httplib.h")
Cflags: -I\${prefix}/include
Libs: -lws2_32
EOF
}

step zlib build_zlib
step "openssl (libcrypto)" build_openssl
step "curl (Schannel)" build_curl
step abseil build_abseil
step re2 build_re2
step googletest build_googletest
step sqlite3 build_sqlite3
step nlohmann-json build_nlohmann
step cpp-httplib build_httplib

# CMake package files record the prefix they were installed to; point them at the final place.
grep -rlF "$stage" "$stage" 2>/dev/null | while read -r f; do sed -i "s|$stage|$prefix|g" "$f"; done
cp "$work/fetched" "$stage/.sources"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
log "built in $(elapsed $((SECONDS - started)))"
echo "$prefix"
