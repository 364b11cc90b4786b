#!/usr/bin/env bash
# Sets up a Debian 12 machine for Folioscope, builds it, and starts it or runs its tests.
#   ./build.sh run              install what is missing, build, start the program
#   ./build.sh test             install what is missing, build, run every test through ctest
#   ./build.sh test-sanitized   the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./build.sh format-check     fail when a source file differs from the project's .clang-format
#   ./build.sh package          build the Debian package (build-package/folioscope_*.deb) and check
#                               it: lintian, the desktop entry, metainfo and manual page, and the
#                               installed batch mode on the installed samples
#   ./build.sh fuzz             build the libFuzzer targets with clang into build-fuzz/ and run
#                               each for FUZZ_SECONDS (default 30); fails on any finding
#   ./build.sh windows          cross-build for 64-bit Windows into build-windows/ and make the
#                               installer and a zip (build-windows/dist/). Qt, qpdf and
#                               libxlsxwriter are cross-built once into a cache outside the tree,
#                               $FOLIOSCOPE_WINDOWS_CACHE (default ~/.cache/folioscope-windows)
#   ./build.sh windows-test     the same build, then its tests under Wine
#   ./build.sh windows-smoke    the cache and a small Windows program that uses it, packaged and
#                               run under Wine: checks the chain without the project's sources
# Run as root, or as a user who may use sudo (only the package installation needs it).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libgl-dev
  libqpdf-dev libxlsxwriter-dev libdeflate-dev libmimalloc-dev
  libgnutls28-dev libgmp-dev libunistring-dev
  libgtest-dev libgmock-dev
  fonts-liberation2 unzip
  parallel jq
  # The cluster recipes' test starts a single-node Slurm of its own.
  slurmctld slurmd slurm-client munge
)

# Only the package and its checks need these.
package_packages=(
  dpkg-dev file fakeroot
  lintian desktop-file-utils appstream man-db
)

# Cross-building for Windows: the MinGW-w64 compilers (POSIX threads, for std::thread), zlib for
# MinGW, NSIS for the installer, Wine to run tests, GoogleTest's sources, and what `apt-get
# source` needs to unpack Debian's sources of Qt, qpdf, libdeflate, libxlsxwriter and libjpeg.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  nsis wine wine64 googletest dpkg-dev bc zip
)
windows_cache=${FOLIOSCOPE_WINDOWS_CACHE:-$HOME/.cache/folioscope-windows}

install_packages() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# `apt-get source` needs deb-src entries: a source twin of each binary one.
enable_source_packages() {
  if grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee /etc/apt/sources.list.d/folioscope-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${sudo[@]}" tee /etc/apt/sources.list.d/folioscope-deb-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
}

# Everything a Windows build needs in place: the packages and the cross-built libraries.
windows_dependencies() {
  install_packages "${windows_packages[@]}"
  enable_source_packages
  dist/windows/build-deps.sh "$windows_cache"
  export FOLIOSCOPE_WINDOWS_CACHE=$windows_cache
}

version=$(sed -n 's/^project(Folioscope VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)
# Without this ccache never reuses objects built with a precompiled header.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

# Lints the package, unpacks it into a scratch root and runs the installed program from there.
check_package() {
  local dir=$1
  local debs=("$dir"/folioscope_*.deb)
  [ ${#debs[@]} -eq 1 ] || { echo "expected one package in $dir, found ${#debs[@]}" >&2; return 1; }
  local deb=${debs[0]}
  echo "lintian $deb"
  lintian --fail-on error "$deb"
  local root=$dir/root
  rm -rf "$root"
  dpkg -x "$deb" "$root"
  desktop-file-validate "$root"/usr/share/applications/com.quorvane.Folioscope.desktop
  appstreamcli validate --no-net "$root"/usr/share/metainfo/com.quorvane.Folioscope.metainfo.xml
  local warnings
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$root"/usr/share/man/man1/folioscope.1.gz 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "folioscope.1: $warnings" >&2; return 1; }
  dist/check-install.sh "$root/usr" "$dir/bin"
}

case "$mode" in
  run)
    install_packages
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIOSCOPE_TESTS=OFF
    exec build/bin/folioscope
    ;;
  test)
    install_packages
    build build-test -DCMAKE_BUILD_TYPE=Debug -DFOLIOSCOPE_WERROR=ON
    ctest --test-dir build-test --output-on-failure -j "$jobs"
    ;;
  test-sanitized)
    install_packages
    build build-asan -DCMAKE_BUILD_TYPE=Debug -DFOLIOSCOPE_SANITIZE=ON -DFOLIOSCOPE_WERROR=ON
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  format-check)
    install_packages clang-format
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
    ;;
  package)
    install_packages "${package_packages[@]}"
    # Release, without tests and benchmarks, so bin/ holds exactly what is installed.
    build build-package -DCMAKE_BUILD_TYPE=Release -DFOLIOSCOPE_TESTS=OFF -DFOLIOSCOPE_BENCH=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr
    rm -f build-package/folioscope_*.deb*
    (cd build-package && cpack >/dev/null)
    check_package build-package
    ;;
  fuzz)
    install_packages clang libclang-rt-14-dev llvm
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
      -DFOLIOSCOPE_FUZZ=ON -DFOLIOSCOPE_TESTS=OFF -DFOLIOSCOPE_BENCH=OFF >/dev/null
    # Only the fuzz targets and the libraries they test; never the window.
    cmake --build build-fuzz --target fuzzers
    ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
    fuzz/run.sh build-fuzz
    ;;
  windows | windows-test)
    windows_dependencies
    build build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DFOLIOSCOPE_TESTS="${FOLIOSCOPE_WINDOWS_TESTS:-ON}" -DFOLIOSCOPE_BENCH=OFF
    if [ "$mode" = windows-test ]; then
      ctest --test-dir build-windows --output-on-failure -j "$jobs"
    else
      dist/windows/package.sh build-windows/bin build-windows/dist "$version"
    fi
    ;;
  windows-smoke)
    windows_dependencies
    cmake -S dist/windows/smoke -B build-windows-smoke -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build-windows-smoke
    cmake/wine-run.sh build-windows-smoke/bin/folioscope-smoke.exe -platform offscreen --check
    dist/windows/package.sh build-windows-smoke/bin build-windows-smoke/dist "$version" \
      folioscope-smoke.exe
    ;;
  *)
    echo "usage: $0 run|test|test-sanitized|format-check|package|fuzz|windows|windows-test|windows-smoke" >&2
    exit 2
    ;;
esac
