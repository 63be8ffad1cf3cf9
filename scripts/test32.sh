#!/usr/bin/env bash
# The 32-bit release under test: the in-process and end-to-end suites built for
# i686 (with the tests' own helpers, such as the test COM component) and run
# under a Wine that runs 32-bit programs inside a 64-bit process
# (scripts/wine-wow64.sh builds it once). Without that Wine it says so and
# stops; nothing fails.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
WOW64=${WOW64_WINE_DIR:-/opt/veldmuro-wine-wow64}

if [ ! -x "$WOW64/bin/wine" ]; then
  echo "== i686 suites SKIPPED: no WoW64 Wine in $WOW64"
  echo "   (build it once with scripts/wine-wow64.sh, an hour or more on two cores;"
  echo "    the test command then runs them too)"
  exit 0
fi

"$ROOT/scripts/thirdparty.sh" "$BUILD" i686
cmake -S "$ROOT" -B "$BUILD/win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELD_THIRDPARTY="$BUILD/thirdparty/i686" -DVELD_TESTS=ON \
  -DVELD_BUILD_ROOT="$BUILD" >/dev/null
cmake --build "$BUILD/win32"

# That Wine, with a prefix of its own, for this script and the suites it starts.
export PATH="$WOW64/bin:$PATH"
export WINEPREFIX="$BUILD/wineprefix-wow64"
. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
unset DISPLAY
ensure_display
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$BUILD/artifacts"

echo "== i686 suites under $(wine --version), new WoW64 (display $DISPLAY)"
file "$BUILD/win32/tests/win32/win32_tests.exe" | grep -q 'PE32 executable.*Intel 80386'
ctest --test-dir "$BUILD/win32" --output-on-failure "$@"
