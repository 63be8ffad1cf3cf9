#!/usr/bin/env bash
# The long fault run: saves of the settings file (10,000 entries) and of a list
# file killed at random moments (TRIALS each, default 200), then every fuzzer for
# FUZZ_SECONDS each (default 600). The test command runs a short form of both.
# Usage: fault.sh [TRIALS] [FUZZ_SECONDS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
export VELD_BUILD="$BUILD"
TRIALS=${1:-200}
FUZZ_SECONDS=${2:-600}

"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"

. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
unset DISPLAY
ensure_display
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT

echo "== $TRIALS killed saves of each kind"
VELD_KILL_TRIALS=$TRIALS ctest --test-dir "$BUILD/win64" -V -R '^win32\.KillDuringSave$' |
  grep -E 'kill trials|Passed|Failed'

echo "== fuzzing, $FUZZ_SECONDS s per target"
"$ROOT/scripts/fuzz.sh" "$FUZZ_SECONDS"
