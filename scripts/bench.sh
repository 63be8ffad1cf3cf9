#!/usr/bin/env bash
# Runs the benchmarks: natively with Google Benchmark, and the timing tool under Wine.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
export VELD_BUILD="$BUILD"
"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"
echo "== native"
"$BUILD/bench/bench/veld_bench"
echo "== under Wine"
. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
wine "$BUILD/win64/bench/preview_timing.exe" 2>/dev/null
