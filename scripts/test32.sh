#!/usr/bin/env bash
# The 32-bit release under test: the in-process and end-to-end suites built for
# i686 (with the tests' own helpers, such as the test COM component) and run
# under Wine's 32-bit half, which scripts/wine32.sh provides.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}

echo "== 32-bit Wine"
"$ROOT/scripts/wine32.sh"
# Through the emulator, a page fault reaches Wine without its trap number, and
# Wine takes it for an illegal instruction: the tests that make pages fail on
# purpose are skipped there.
[ -e /proc/sys/fs/binfmt_misc/veldmuro-i386 ] && export VELD_EMULATED=1
"$ROOT/scripts/thirdparty.sh" "$BUILD" i686
cmake -S "$ROOT" -B "$BUILD/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELD_THIRDPARTY="$BUILD/thirdparty/i686" -DVELD_TESTS=ON \
  -DVELD_BUILD_ROOT="$BUILD" >/dev/null
cmake --build "$BUILD/win32"

# A prefix of its own: nothing the 64-bit suites leave behind reaches these.
export WINEPREFIX="$BUILD/wineprefix32"
. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
unset DISPLAY
ensure_display
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$BUILD/artifacts"

echo "== i686 suites under $(wine --version) (display $DISPLAY)"
file "$BUILD/win32/tests/win32/win32_tests.exe" | grep -q 'PE32 executable.*Intel 80386'
# Emulation is the one part of these runs the x86_64 suites do not share, so a
# failing suite runs again, up to three tries, each in the log: a fault of the
# program fails every try, one of the emulator seldom twice.
ctest --test-dir "$BUILD/win32" --output-on-failure --repeat until-pass:3 "$@"
