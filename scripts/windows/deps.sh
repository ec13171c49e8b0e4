#!/usr/bin/env bash
# Builds the C++ dependencies of the Windows cross build from Debian's own source packages, for
# x86_64-w64-mingw32, as static libraries, into a cache outside the tree:
#   ${ZEM_WINDOWS_DEPS_CACHE:-~/.cache/zem-mail/windows-deps}/<key>
# Each library is built once into a part of its own (parts/<package>-<key>), keyed by the versions of its
# source package the archive lists, the cross compiler, its own build steps and the parts it builds on; the
# prefix joins the parts. A run with nothing changed builds nothing; a change to one library's steps, or a
# run that failed half way, builds only the parts still missing. Downloaded sources are kept in sources/.
# Prints progress and times on stderr, and the prefix on the last line of stdout. The caller sets the
# priority (make windows runs under the caller's nice); ZEM_BUILD_JOBS sets the parallel jobs (2).
set -euo pipefail

target=x86_64-w64-mingw32
jobs="${ZEM_BUILD_JOBS:-2}"
cache_root="${ZEM_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zem-mail/windows-deps}"
parts="$cache_root/parts"
downloads="$cache_root/sources"
started=$SECONDS

# Each dependency: its source package, then the packages whose parts its build finds (their headers and
# libraries), in build order.
dependencies=(
  "zlib"
  "openssl"
  "curl zlib"
  "abseil"
  "re2"
  "googletest"
  "sqlite3"
  "nlohmann-json3"
  "cpp-httplib"
)

log() { echo "windows deps: $*" >&2; }
elapsed() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

cc="$target-gcc-posix"
cxx="$target-g++-posix"
for tool in "$cc" "$cxx" "$target-ar" "$target-ranlib" apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { log "missing $tool (run scripts/windows/setup.sh)"; exit 1; }
done

# Every version of a source package the archive lists, newest first: the one used is the newest that
# downloads (the security archive may list a version whose files it no longer carries).
candidates() { apt-cache showsrc "$1" | awk '/^Version:/{print $2}' | sort -urV; }

# --- Building one part -------------------------------------------------------------------------------------
# A build function installs into $dest; it finds the parts it builds on through the toolchain file.

# Fetches the newest version of a source package that downloads (kept in $downloads) and unpacks it into the
# step's work folder; prints the unpacked tree.
fetch() {
  local pkg=$1 version kept
  for version in $(candidates "$pkg"); do
    kept="$downloads/${pkg}_${version}"
    if [ ! -f "$kept/.complete" ]; then
      rm -rf "$kept.partial" && mkdir -p "$kept.partial"
      if ! (cd "$kept.partial" && apt-get source --download-only -qq "$pkg=$version") >"$work/fetch.log" 2>&1; then
        rm -rf "$kept.partial"
        log "$pkg $version did not download; trying an older one"
        continue
      fi
      touch "$kept.partial/.complete"
      rm -rf "$kept" && mv "$kept.partial" "$kept"
    fi
    echo "$pkg $version" >"$dest/.source"
    dpkg-source --no-check -x "$kept"/*.dsc "$work/src" >"$work/fetch.log" 2>&1 || {
      tail -5 "$work/fetch.log" >&2
      log "unpacking $pkg $version failed"
      exit 1
    }
    echo "$work/src"
    return 0
  done
  tail -5 "$work/fetch.log" >&2
  log "apt-get source $pkg failed"
  exit 1
}

# A CMake toolchain that finds only what $dest and the given parts hold, then the cross compiler's own files.
write_toolchain() {
  local roots="\"$dest\"" root
  for root in "$@"; do roots+=" \"$root\""; done
  cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER $target-windres)
set(CMAKE_FIND_ROOT_PATH $roots /usr/$target)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

cmake_build() {
  local src=$1
  shift
  cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$work/cmake.log" 2>&1 || {
    tail -30 "$work/cmake.log" >&2
    exit 1
  }
  cmake --build "$src/_build" -j "$jobs" >"$work/build.log" 2>&1 || {
    tail -40 "$work/build.log" >&2
    exit 1
  }
  cmake --install "$src/_build" >/dev/null
}

# The upstream version of the part's source package (without Debian's epoch and revision).
upstream_version() {
  local v
  v="$(cut -d' ' -f2 "$dest/.source")"
  v="${v#*:}"
  echo "${v%-*}"
}

# A pkg-config file for a library whose build installs none (or none for this target).
write_pc() {
  local name=$1 description=$2 version=$3 libs=$4
  cat >"$dest/lib/pkgconfig/$name.pc" <<EOF
prefix=$dest
Name: $name
Description: $description
Version: $version
Cflags: -I\${prefix}/include
Libs: $libs
EOF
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
      "$cc" -O2 -c "$f.c" -o "_build/$f.o"
    done
    "$target-ar" rcs "$dest/lib/libz.a" _build/*.o
  )
  cp "$src/zlib.h" "$src/zconf.h" "$dest/include/"
}

# libcrypto only, without the algorithms nothing here uses: hashes, HMAC, PBKDF2, Base64 and the random
# source are what the programs need; TLS is Schannel's.
build_openssl() {
  local src
  src="$(fetch openssl)"
  (
    cd "$src"
    ./Configure mingw64 no-shared no-tests no-module no-engine no-dso no-comp no-idea no-mdc2 \
      no-rc2 no-rc4 no-rc5 no-bf no-cast no-camellia no-seed no-aria no-sm2 no-sm3 no-sm4 no-whirlpool no-srp \
      no-ct no-ocsp no-cms no-ts no-rfc3779 no-ec2m no-gost no-siv no-des no-md4 no-scrypt no-ssl no-tls no-dtls \
      --cross-compile-prefix="$target-" --prefix="$dest" --libdir=lib >/dev/null
    # Configure picks gcc; the posix flavour matches the rest.
    { make -j "$jobs" CC="$cc" build_generated && make -j "$jobs" CC="$cc" libcrypto.a; } \
      >"$work/openssl.log" 2>&1 || {
      tail -30 "$work/openssl.log" >&2
      exit 1
    }
    mkdir -p "$dest/include/openssl"
    cp include/openssl/*.h "$dest/include/openssl/"
    cp libcrypto.a "$dest/lib/"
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
  # Debian's sources drop the generated Unicode and Perl class tables; they are made from unicode-data.
  (
    cd "$src"
    perl re2/make_perl_groups.pl >re2/perl_groups.cc
    /usr/bin/python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc
    /usr/bin/python3 re2/make_unicode_groups.py >re2/unicode_groups.cc
  )
  cmake_build "$src" -DRE2_BUILD_TESTING=OFF -DCMAKE_CXX_STANDARD=20
  write_pc re2 "RE2 regular expressions" "$(upstream_version)" "-L\${prefix}/lib -lre2"
}

build_googletest() {
  local src
  src="$(fetch googletest)"
  cmake_build "$src" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
}

# The amalgamation is generated with this machine's own compiler and tclsh (the configure script mixes host and
# target when cross-compiling); only the library is cross-compiled, with FTS5 and JSON for the stand-in server.
build_sqlite3() {
  local src
  src="$(fetch sqlite3)"
  (
    cd "$src"
    mkdir -p _build && cd _build
    {
      ../configure --disable-tcl --disable-readline && make sqlite3.c &&
        "$cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_FTS4 -DSQLITE_OMIT_LOAD_EXTENSION \
          -c sqlite3.c -o sqlite3.o
    } >"$work/sqlite.log" 2>&1 || {
      tail -30 "$work/sqlite.log" >&2
      exit 1
    }
    "$target-ar" rcs "$dest/lib/libsqlite3.a" sqlite3.o
    cp sqlite3.h "$dest/include/"
  )
  write_pc sqlite3 "SQL database engine" "$(upstream_version)" "-L\${prefix}/lib -lsqlite3"
}

build_nlohmann_json3() {
  local src
  src="$(fetch nlohmann-json3)"
  cmake_build "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

# The single header of the upstream sources (Debian's binary package splits it into a compiled library).
build_cpp_httplib() {
  local src
  src="$(fetch cpp-httplib)"
  cp "$src/httplib.h" "$dest/include/"
  write_pc cpp-httplib "A C++ HTTP server and client library" \
    "$(sed -n 's/^#define CPPHTTPLIB_VERSION "\(.*\)"/\1/p' "$src/httplib.h")" "-lws2_32"
}

# --- Keys ----------------------------------------------------------------------------------------------------
# What every part shares: the cross tools' versions and the helpers above.
shared_key="$(
  {
    dpkg-query -W g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
      binutils-mingw-w64-x86-64 2>/dev/null || true
    "$cxx" --version | head -1
    declare -f fetch write_toolchain cmake_build upstream_version write_pc
  } | sha256sum | cut -c1-16
)"

declare -A key
all_keys=""
for entry in "${dependencies[@]}"; do
  read -r pkg needs <<<"$entry"
  listed="$(candidates "$pkg" | tr '\n' ' ')"
  [ -n "$listed" ] || { log "no source package $pkg (deb-src entries missing?)"; exit 1; }
  key[$pkg]="$(
    {
      echo "$shared_key $pkg $listed"
      declare -f "build_${pkg//-/_}"
      for need in $needs; do echo "${key[$need]}"; done
    } | sha256sum | cut -c1-16
  )"
  all_keys+="${key[$pkg]} "
done
prefix="$cache_root/$(echo "$all_keys" | sha256sum | cut -c1-16)"
if [ -f "$prefix/.complete" ]; then
  log "cached at $prefix ($(elapsed $((SECONDS - started))))"
  echo "$prefix"
  exit 0
fi

# --- Build the missing parts, then join them ----------------------------------------------------------------
mkdir -p "$parts" "$downloads"
work=""
dest=""
trap 'rm -rf "$work"; [ -z "$dest" ] || rm -rf "$dest"' EXIT

for entry in "${dependencies[@]}"; do
  read -r pkg needs <<<"$entry"
  part="$parts/$pkg-${key[$pkg]}"
  if [ -f "$part/.complete" ]; then
    log "$pkg: built before"
    continue
  fi
  t=$SECONDS
  log "$pkg ..."
  work="$(mktemp -d "$cache_root/build.XXXXXX")"
  dest="$(mktemp -d "$part.XXXXXX")"
  mkdir -p "$dest/include" "$dest/lib/pkgconfig"
  roots=()
  for need in $needs; do roots+=("$parts/$need-${key[$need]}"); done
  write_toolchain "${roots[@]}"
  "build_${pkg//-/_}"
  # Where the part was installed, so its recorded paths can be pointed at the prefix.
  echo "$dest" >"$dest/.built-at"
  touch "$dest/.complete"
  if mv -T "$dest" "$part" 2>/dev/null; then
    # Earlier builds of the same library are superseded.
    for old in "$parts/$pkg-"*; do
      if [[ "${old##*/}" =~ ^$pkg-[0-9a-f]{16}$ ]] && [ "$old" != "$part" ]; then rm -rf "$old"; fi
    done
  fi
  rm -rf "$work" "$dest"
  work="" dest=""
  log "$pkg: $(elapsed $((SECONDS - t)))"
done

dest="$(mktemp -d "$prefix.XXXXXX")"
recorded=()
for entry in "${dependencies[@]}"; do
  read -r pkg _ <<<"$entry"
  part="$parts/$pkg-${key[$pkg]}"
  cp -a "$part/." "$dest/"
  cat "$part/.source" >>"$dest/.sources"
  recorded+=("$(cat "$part/.built-at")" "$part")
done
# Package files record the folder each part was installed to, and the parts' own places (libcurl's names
# zlib's). Libraries are left alone: a path inside an object file cannot change length.
for path in "${recorded[@]}"; do
  { grep -rlIF "$path" "$dest" || true; } | while read -r f; do sed -i "s|$path|$prefix|g" "$f"; done
done
rm -f "$dest/.source" "$dest/.built-at"
touch "$dest/.complete"
rm -rf "$prefix"
mv -T "$dest" "$prefix"
dest=""
log "built in $(elapsed $((SECONDS - started)))"
echo "$prefix"
