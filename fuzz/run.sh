#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over its seed corpus and the kept regression inputs.
#   fuzz/run.sh [BUILD_DIR]     (default build-fuzz)
# FUZZ_SECONDS per target (default 30); FUZZ_JOBS targets at once (default: the number of cores).
# Fails on any crash, leak, timeout (an input running over 10 s) or memory overrun (2 GB): the
# input is left as BUILD_DIR/fuzz-artifacts/TARGET-*, the log in BUILD_DIR/fuzz-logs/.
# Keep a crashing input as tests/data/fuzz-regressions/TARGET/NAME once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
targets=(dump_parser pdf_version text_layouts document_summary xmp document_info details_request
  details_answer settings_reader done_rows list_reader)

# The longest input each target makes up.
declare -A max_len=([dump_parser]=4096 [pdf_version]=4096 [text_layouts]=4096
  [document_summary]=16384 [xmp]=16384 [document_info]=16384 [details_request]=4096
  [details_answer]=4096 [settings_reader]=4096 [done_rows]=4096 [list_reader]=8192)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)
fi

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"

# The targets' temporary files, in memory where possible; a target stopped by a finding leaves
# its file behind, so they go in a folder removed at the end.
scratch_parent=${TMPDIR:-/tmp}
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
TMPDIR=$(mktemp -d "$scratch_parent/folioscope-fuzz.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

# Runs one target; its exit status goes to its log folder.
fuzz_one() {
  local name=$1
  # New inputs go to the first folder, a scratch one; the kept ones are only read.
  local work=$build/fuzz-work/$name
  rm -rf "$work"
  mkdir -p "$work"
  local inputs=("$work" "fuzz/corpus/$name")
  [ -d "tests/data/fuzz-regressions/$name" ] && inputs+=("tests/data/fuzz-regressions/$name")
  local status=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len="${max_len[$name]}" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" "${inputs[@]}" \
    >"$build/fuzz-logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-logs/$name.status"
}

report() {
  local name=$1
  local log=$build/fuzz-logs/$name.log
  local status runs last cov ft
  status=$(cat "$build/fuzz-logs/$name.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\) .*/\1/p' <<<"$last")
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} runs in $seconds s, cov: ${cov:-?} ft: ${ft:-?}"
    return 0
  fi
  echo "fuzz $name: FAILED (exit $status) after ${runs:-?} runs; log $log" >&2
  grep -E -A 40 'ERROR: |runtime error|==ERROR|deadly signal|out-of-memory|timeout after' \
    "$log" | head -n 80 >&2 || tail -n 60 "$log" >&2
  ls "$build/fuzz-artifacts/$name-"* 2>/dev/null >&2 || true
  return 1
}

# The targets in groups of `jobs`, each target on a core of its own.
failed=0
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
  group=("${targets[@]:first:jobs}")
  for name in "${group[@]}"; do
    fuzz_one "$name" &
  done
  wait
  for name in "${group[@]}"; do
    report "$name" || failed=1
  done
done
exit "$failed"
