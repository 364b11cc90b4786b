#!/usr/bin/env bash
# Cross-builds for Windows, with MinGW-w64, the libraries Folioscope needs that Debian does not
# package for MinGW, from Debian's own sources (`apt-get source`, which needs a deb-src entry):
#   libjpeg-turbo (static, for qpdf), qpdf, libdeflate, libxlsxwriter, GoogleTest (static, for
#   the tests) and
#   Qt 6.4 base with Core, Gui, Widgets and Test only, release, against the host's Qt tools.
# Usage: dist/windows/build-deps.sh CACHE [STEP...]
#   CACHE/src      downloaded and unpacked sources
#   CACHE/build    build folders, removed once their step is installed
#   CACHE/prefix   the install prefix that cmake/mingw-w64.cmake points at
#   CACHE/logs     one log per step, and times.txt with each step's wall and CPU time
# A step whose stamp (CACHE/prefix/.done-STEP) exists is skipped, so a second run costs nothing.
set -euo pipefail

cache=$(realpath -m "$1"); shift
steps=("$@")
[ ${#steps[@]} -gt 0 ] || steps=(jpeg qpdf deflate xlsxwriter googletest qt)
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(realpath "$here/../../cmake/mingw-w64.cmake")
prefix=$cache/prefix
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$cache/src" "$cache/build" "$prefix" "$cache/logs"
export FOLIOSCOPE_WINDOWS_CACHE=$cache

# Downloads and unpacks the Debian source package $1 once; prints its folder.
debian_source() {
  local pkg=$1
  local dir
  dir=$(find "$cache/src" -maxdepth 1 -type d -name "${pkg}-[0-9]*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      echo "apt-get source $pkg failed (is there a deb-src entry?)" >&2
      return 1
    }
    dir=$(find "$cache/src" -maxdepth 1 -type d -name "${pkg}-[0-9]*" | head -n 1)
  fi
  echo "$dir"
}

# Configures, builds and installs one CMake project for Windows: everything, or only the
# targets in $targets and the install components in $components. A build folder left by an
# interrupted run is built on, not started afresh.
cross_cmake() {
  local name=$1 src=$2; shift 2
  local build=$cache/build/$name
  # Each command is checked: a step runs where `set -e` does not stop it.
  [ -d "$src" ] || return 1
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" || return 1
  cmake --build "$build" -j "$jobs" ${targets:+--target $targets} || return 1
  if [ -n "${components:-}" ]; then
    for component in $components; do
      cmake --install "$build" --component "$component" || return 1
    done
  else
    cmake --install "$build" || return 1
  fi
  rm -rf "$build"
}

step_jpeg() {
  cross_cmake jpeg "$(debian_source libjpeg-turbo)" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON
}

# The library and its headers only: qpdf's own programs, tests and fuzzers take longer (the DLL,
# its import library and the CMake package install without a component of their own). Its
# configure checks link with "Advapi32", spelled as on Windows; MinGW's file is libadvapi32.a.
step_qpdf() {
  local alias=$cache/build/qpdf-libs
  mkdir -p "$alias"
  ln -sf /usr/x86_64-w64-mingw32/lib/libadvapi32.a "$alias/libAdvapi32.a"
  # The runtime DLLs qpdf's own programs would bring along; the library's install expects
  # the folder even when they are not built.
  mkdir -p "$cache/build/qpdf/qpdf/extra-dlls"
  targets=libqpdf components="lib dev Unspecified" cross_cmake qpdf "$(debian_source qpdf)" -DBUILD_STATIC_LIBS=OFF -DBUILD_DOC=OFF \
    -DREQUIRE_CRYPTO_NATIVE=ON -DUSE_IMPLICIT_CRYPTO=OFF -DINSTALL_EXAMPLES=OFF \
    -DLIBJPEG_H_PATH="$prefix/include" -DLIBJPEG_LIB_PATH="$prefix/lib/libjpeg.a" \
    -DCMAKE_EXE_LINKER_FLAGS="-L$alias" -DCMAKE_SHARED_LINKER_FLAGS="-L$alias"
}

# libdeflate 1.14 builds with its own Makefile, which knows MinGW: the DLL and its import
# library, and a pkg-config file as the project looks for it.
step_deflate() {
  local src
  src=$(debian_source libdeflate) || return 1
  make -C "$src" -j "$jobs" CC=x86_64-w64-mingw32-gcc-posix libdeflate.dll || return 1
  install -D -m 644 "$src/libdeflate.h" "$prefix/include/libdeflate.h"
  install -D -m 755 "$src/libdeflate.dll" "$prefix/bin/libdeflate.dll"
  install -D -m 644 "$src/libdeflate.lib" "$prefix/lib/libdeflate.dll.a"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/libdeflate.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: libdeflate
Description: Fast implementation of DEFLATE, zlib and gzip
Version: $(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\(.*\)"/\1/p' "$src/libdeflate.h")
Libs: -L\${libdir} -ldeflate
Cflags: -I\${includedir}
PC
}

step_xlsxwriter() {
  cross_cmake xlsxwriter "$(debian_source libxlsxwriter)" -DBUILD_SHARED_LIBS=ON \
    -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
}

step_googletest() {
  cross_cmake googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
}

# Qt base: only what the program and its tests use. Everything else is switched off, so the
# build is as short as it can be: no SQL, network, D-Bus, OpenGL, printing, concurrent, XML
# module, no tests, examples or tools (moc, rcc and uic come from the host's Qt).
step_qt() {
  local src
  src=$(debian_source qt6-base) || return 1
  # Fixes for a build with what Debian's sources hold and without OpenGL, each applied once.
  local fix
  for fix in "$here"/qt-*.patch; do
    if patch -d "$src" -p1 -N --dry-run -s <"$fix" >/dev/null 2>&1; then
      patch -d "$src" -p1 -N -s <"$fix" || return 1
    fi
  done
  cross_cmake qt "$src" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_system_zlib=ON -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_qmake=OFF -DFEATURE_androiddeployqt=OFF \
    -DFEATURE_sessionmanager=OFF -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_ico=ON
}

for step in "${steps[@]}"; do
  stamp=$prefix/.done-$step
  if [ -e "$stamp" ]; then
    echo "windows deps: $step already in $prefix"
    continue
  fi
  log=$cache/logs/$step.log
  echo "windows deps: building $step (log: $log)"
  TIMEFORMAT="%R %U %S"
  { time "step_$step" >"$log" 2>&1; } 2>"$cache/logs/$step.time" || {
    echo "windows deps: $step failed, see $log" >&2
    tail -n 30 "$log" >&2
    exit 1
  }
  read -r real user sys <"$cache/logs/$step.time"
  printf '%s %s wall %.0fs cpu %.0fs cores %s\n' "$(date -u +%FT%TZ)" "$step" "$real" \
    "$(echo "$user + $sys" | bc)" "$jobs" | tee -a "$cache/logs/times.txt"
  touch "$stamp"
done
