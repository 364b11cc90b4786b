#!/usr/bin/env bash
# Peak memory (maximum resident set size, from /usr/bin/time -v) of `folioscope --batch` over
# N files, in each output format asked for. The corpus is N hard links to the five unprotected
# example documents, 100 to a folder, listed in a file for --files-from.
#
# usage: bench/batch_memory.sh [--bin DIR] [--files N] [--formats "jsonl text"] [WORKDIR]
#   --bin DIR      folder holding folioscope and pdftk (default: build/bin of this checkout)
#   --files N      number of files (default 100000)
#   --formats L    formats to measure, in this order (default "jsonl")
#   WORKDIR        corpus and outputs (default /tmp/folioscope-memory; reused when it holds N files)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
bin="$root/build/bin"
files=100000
formats="jsonl"
work=/tmp/folioscope-memory
while [ $# -gt 0 ]; do
  case "$1" in
    --bin) bin=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --formats) formats=$2; shift 2 ;;
    *) work=$1; shift ;;
  esac
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 2; }

list="$work/list-$files.txt"
if [ ! -s "$list" ] || [ "$(wc -l < "$list")" -ne "$files" ]; then
  rm -rf "$work/files"
  mkdir -p "$work/files" "$work/src"
  n=0
  for sample in "$root"/samples/*.pdf; do
    case "$sample" in *Protected*) continue ;; esac
    cp "$sample" "$work/src/$n.pdf"
    n=$((n + 1))
  done
  for ((i = 0; i < files; i++)); do
    folder="$work/files/d$((i / 100))"
    [ $((i % 100)) -eq 0 ] && mkdir -p "$folder"
    ln "$work/src/$((i % n)).pdf" "$folder/doc$((i % 100)).pdf"
    echo "$folder/doc$((i % 100)).pdf"
  done > "$list"
fi

echo "files: $files, binary: $bin/folioscope"
for format in $formats; do
  /usr/bin/time -v "$bin/folioscope" --batch --format "$format" --files-from "$list" \
    > "$work/out.$format" 2> "$work/time.$format" || [ $? -eq 1 ]
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.$format")
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time.$format")
  rows=$(wc -l < "$work/out.$format")
  printf '%-6s peak %6.1f MB  wall %s  %s lines\n' "$format" "$(awk "BEGIN { print $peak / 1024 }")" "$wall" "$rows"
done
