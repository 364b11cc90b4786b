#!/usr/bin/env bash
# Sets up a Debian 12 machine for Folioscope, builds it, and starts it or runs its tests.
#   ./build.sh run              install what is missing, build, start the program
#   ./build.sh test             install what is missing, build, run every test through ctest
#   ./build.sh test-sanitized   the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./build.sh format-check     fail when a source file differs from the project's .clang-format
# Run as root, or as a user who may use sudo (only the package installation needs it).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libgl-dev
  libqpdf-dev libxlsxwriter-dev
  libgnutls28-dev libgmp-dev libunistring-dev
  libgtest-dev libgmock-dev
  fonts-liberation2 unzip
  parallel
)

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

build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)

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
  *)
    echo "usage: $0 run|test|test-sanitized|format-check" >&2
    exit 2
    ;;
esac
