#!/usr/bin/env bash
# The release under test (scripts/package.sh makes it): the portable archive's
# contents, the checksums and package managers' manifests beside it, and the
# installer run as a user runs it, in a fresh Wine prefix, by
# the i686 end-to-end suite ReleaseE2E: silent install, the installed program
# started and applying a picture, an upgrade under a running copy, a silent
# uninstall, every page of both wizards whole at 96 and 144 DPI (screenshots in
# build/artifacts). Needs the i686 test build (scripts/test32.sh makes it).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
VERSION=$("$ROOT/scripts/version.sh")
DIST="$BUILD/dist"
PRODUCT="$BUILD/win32/veldmuro.exe"

echo "== release archive"
python3 - "$DIST/Veldmuro-$VERSION-portable.zip" "$PRODUCT" <<'PY'
import sys, zipfile
archive, product = sys.argv[1], sys.argv[2]
want = sorted("Veldmuro/" + n for n in [
    "veldmuro.exe", "ЧИТАЙМЕНЯ.txt", "LICENSE.txt", "licenses/libjpeg-turbo.txt",
    "licenses/giflib.txt", "licenses/mingw-w64.txt", "licenses/zlib.txt",
    "licenses/libpng.txt", "licenses/libwebp.txt", "licenses/libheif.txt",
    "licenses/libde265.txt", "licenses/dav1d.txt"])
with zipfile.ZipFile(archive) as z:
    got = sorted(z.namelist())
    if got != want:
        sys.exit("archive holds %s, not %s" % (got, want))
    if z.read("Veldmuro/veldmuro.exe") != open(product, "rb").read():
        sys.exit("the archive's program is not the tested build")
    guide = z.read("Veldmuro/ЧИТАЙМЕНЯ.txt")
    if not guide.startswith(b"\xef\xbb\xbf") or b"@VERSION@" in guide:
        sys.exit("the guide is not finished UTF-8 text")
print("archive: %d files, the program is the tested build" % len(got))
PY

echo "== checksums and manifests"
python3 "$ROOT/tests/release/packaging_check.py" "$DIST" "$VERSION"

echo "== installer in a fresh prefix"
export WINEPREFIX="$BUILD/wineprefix-release"
rm -rf "$WINEPREFIX"
. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
unset DISPLAY
ensure_display
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true' EXIT
# Its pages' screenshots, at 96 and 144 DPI, land with the suites' others.
mkdir -p "$BUILD/artifacts"
VELD_SETUP="$DIST/Veldmuro-$VERSION-setup.exe" VELD_PRODUCT="$PRODUCT" VELD_BUILD_ROOT="$BUILD" \
  VELD_ARTIFACTS="$BUILD/artifacts" \
  VELD_PLANTED="$BUILD/win32/tests/e2e/planted.dll" \
  timeout 900 "$ROOT/scripts/wine-desktop-run.sh" "$BUILD/win32/tests/e2e/e2e_tests.exe" \
  --gtest_filter='ReleaseE2E.*'
