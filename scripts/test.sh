#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test layer
# (native unit tests, in-process Win32 tests and end-to-end tests under Wine).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
export VELD_BUILD="$BUILD"

echo "== layers"
"$ROOT/scripts/check-layers.sh"

"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"

echo "== release programs"
check_pe() { # file, pattern
  local out
  out=$(file "$1")
  echo "$out"
  grep -q "$2" <<<"$out"
}
check_pe "$BUILD/win32/veldmuro.exe" 'PE32 executable.*Intel 80386'
check_pe "$BUILD/win64/veldmuro.exe" 'PE32+ executable.*x86-64'

echo "== native unit tests"
ctest --test-dir "$BUILD/native" --output-on-failure -j2

echo "== fuzzing (a short run; scripts/fault.sh runs a long one)"
"$ROOT/scripts/fuzz.sh" 15

. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
unset DISPLAY  # the tests bring their own X server
ensure_display
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
rm -rf "$BUILD/artifacts"
mkdir -p "$BUILD/artifacts"

echo "== Win32 and end-to-end tests under Wine (display $DISPLAY)"
ctest --test-dir "$BUILD/win64" --output-on-failure

wineserver -k 2>/dev/null || true

# The 32-bit release, under Wine's 32-bit half.
"$ROOT/scripts/test32.sh"

# The release as a user gets it: the archive and the installer, the same
# bytes when built again elsewhere, their checksums and manifests.
"$ROOT/scripts/package.sh"
"$ROOT/scripts/test-reproducible.sh"
"$ROOT/scripts/test-release.sh"

for bmp in "$BUILD"/artifacts/*.bmp; do
  [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
echo "== all tests passed; screenshots in $BUILD/artifacts"
