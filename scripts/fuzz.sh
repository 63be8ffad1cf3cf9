#!/usr/bin/env bash
# Runs every fuzzer for SECONDS seconds (default 15) on its seed corpus in
# tests/fuzz/corpus, and prints the executions per target. New inputs go to a
# scratch folder, not into the repository; a crash stops with the fuzzer's report
# and the input that caused it in build/fuzz/crashes.
# Usage: fuzz.sh [SECONDS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
SECONDS_EACH=${1:-15}
mkdir -p "$BUILD/fuzz/crashes"
for target in ini_text settings list_text picture dynamic; do
  scratch=$(mktemp -d)
  log=$(mktemp)
  if ! "$BUILD/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$BUILD/fuzz/crashes/$target-" \
      "$scratch" "$ROOT/tests/fuzz/corpus/$target" >"$log" 2>&1; then
    cat "$log"
    echo "fuzz_$target: FAILED (see $BUILD/fuzz/crashes)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$target: $runs executions in ${SECONDS_EACH} s, no crash"
  rm -rf "$scratch" "$log"
done
