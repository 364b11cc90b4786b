#!/bin/sh
# Builds the folder-walk benchmark (Release) and runs it on a generated tree.
#   bench/folderwalk/run.sh [TREE]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../../build-bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build" folderwalk_bench >/dev/null
QT_QPA_PLATFORM=offscreen "$build/folderwalk_bench" "$@"
