#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over its seed corpus and the kept regression inputs.
#   fuzz/run.sh [BUILD_DIR]     (default build-fuzz; FUZZ_SECONDS per target, default 30)
# Fails on the first crash, leak, timeout (an input running over 10 s) or memory overrun (2 GB):
# the input is left as BUILD_DIR/fuzz-artifacts/TARGET-*, the log in BUILD_DIR/fuzz-logs/.
# Keep a crashing input as tests/data/fuzz-regressions/TARGET/NAME once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
targets=(dump_parser pdf_version text_layouts document_summary)

# The longest input each target makes up.
declare -A max_len=([dump_parser]=4096 [pdf_version]=4096 [text_layouts]=4096
  [document_summary]=16384)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
failed=0
for name in "${targets[@]}"; do
  binary=$build/fuzz/fuzz_$name
  # New inputs go to the first folder, a scratch one; the kept ones are only read.
  work=$build/fuzz-work/$name
  rm -rf "$work"
  mkdir -p "$work"
  inputs=("$work" "fuzz/corpus/$name")
  [ -d "tests/data/fuzz-regressions/$name" ] && inputs+=("tests/data/fuzz-regressions/$name")
  log=$build/fuzz-logs/$name.log
  status=0
  "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len="${max_len[$name]}" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" "${inputs[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\) .*/\1/p' <<<"$last")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} runs in ${seconds} s, cov: ${cov:-?} ft: ${ft:-?}"
  else
    echo "fuzz $name: FAILED (exit $status) after ${runs:-?} runs; log $log" >&2
    grep -E -A 40 'ERROR: |runtime error|==ERROR|deadly signal|out-of-memory|timeout after' \
      "$log" | head -n 80 >&2 || tail -n 60 "$log" >&2
    ls "$build/fuzz-artifacts/$name-"* 2>/dev/null >&2 || true
    failed=1
  fi
done
exit "$failed"
