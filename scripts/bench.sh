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
wine "$BUILD/win64/bench/preview_timing.exe" "Z:$BUILD/win64/heif-fixtures" 2>/dev/null
# The real program with 1 and 10,000 entries, in the virtual desktop, beside the
# bare system calls; the table's texts are Windows-1251.
unset DISPLAY
ensure_display
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
wine explorer /desktop=shell,1024x768 "$BUILD/win64/bench/program_timing.exe" \
  "Z:$BUILD/win64/veldmuro.exe" 2>/dev/null | iconv -f cp1251 -t utf-8
# A change of wallpaper converted by the program, per format and placement,
# beside the bare decode of what shows and the system's set of a ready bitmap.
wine explorer /desktop=shell,1024x768 "$BUILD/win64/bench/applier_timing.exe" \
  "Z:$BUILD/win64/heif-fixtures" 2>/dev/null
# The real program's Next, Previous and auto-change between 24-megapixel JPEGs,
# centred and filled, beside the system's set of a ready bitmap.
wine explorer /desktop=shell,1024x768 "$BUILD/win64/bench/next_timing.exe" \
  "Z:$BUILD/win64/veldmuro.exe" 2>/dev/null
# The real program with a photo library's worth of entries (100,000): start-up,
# drops, close and a watched folder's deletions, beside the bare calls.
wine explorer /desktop=shell,1024x768 "$BUILD/win64/bench/scale_timing.exe" \
  "Z:$BUILD/win64/veldmuro.exe" 2>/dev/null
