#!/usr/bin/env bash
# Makes the release of the i686 program in build/dist: a portable archive and a
# per-user installer, both named with the project's version.
# Usage: package.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
DIST="$BUILD/dist"
STAGE="$DIST/stage"
start=$(date +%s)

"$ROOT/scripts/deps.sh"
VERSION=$("$ROOT/scripts/version.sh")

# The release program: the i686 build the 32-bit suites test.
"$ROOT/scripts/thirdparty.sh" "$BUILD" i686
[ -f "$BUILD/win32/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD/win32" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVELD_THIRDPARTY="$BUILD/thirdparty/i686" >/dev/null
cmake --build "$BUILD/win32" --target veldmuro >/dev/null

# What both carry: the program, the guide in Russian, the licences. Texts get
# Windows line ends; the guide a UTF-8 byte-order mark, so Notepad reads it.
rm -rf "$DIST"
mkdir -p "$STAGE/licenses"
crlf() { sed 's/\r$//; s/$/\r/' "$@"; }
cp "$BUILD/win32/veldmuro.exe" "$STAGE/"
{ printf '\xEF\xBB\xBF'; sed "s/@VERSION@/$VERSION/g" "$ROOT/installer/ЧИТАЙМЕНЯ.txt" | crlf; } \
  >"$STAGE/ЧИТАЙМЕНЯ.txt"
crlf "$ROOT/LICENSE" >"$STAGE/LICENSE.txt"
src="$BUILD/thirdparty/src"
jpeg=$(ls -d "$src"/libjpeg-turbo-*/ | head -n1)
gif=$(ls -d "$src"/giflib-*/ | head -n1)
crlf "$jpeg/LICENSE.md" "$jpeg/README.ijg" >"$STAGE/licenses/libjpeg-turbo.txt"
crlf "$gif/COPYING" >"$STAGE/licenses/giflib.txt"
crlf "$(ls -d "$src"/zlib-*/ | head -n1)/LICENSE" >"$STAGE/licenses/zlib.txt"
crlf "$(ls -d "$src"/libpng1.6-*/ | head -n1)/LICENSE" >"$STAGE/licenses/libpng.txt"
webp=$(ls -d "$src"/libwebp-*/ | head -n1)
crlf "$webp/COPYING" "$webp/PATENTS" >"$STAGE/licenses/libwebp.txt"
crlf "$(ls -d "$src"/dav1d-*/ | head -n1)/COPYING" >"$STAGE/licenses/dav1d.txt"
# libheif and libde265 are LGPL: each licence says first which source was
# built in and where it is, and how the program is built again with another.
for lib in libheif libde265; do
  dsc=$(basename "$(ls "$src/${lib}"_*.dsc | head -n1)" .dsc)
  version=${dsc#${lib}_}
  {
    echo "Veldmuro contains $lib $version, built unchanged from Debian 12's source package:"
    echo "  https://sources.debian.org/src/$lib/$version/"
    echo "  (apt-get source $lib/bookworm on Debian 12)."
    echo "The program's own source and its build (scripts/thirdparty.sh cross-builds the"
    echo "library, docs/BUILDING.md gives the steps) let you build the program again with"
    echo "this library changed or replaced."
    echo
    cat "$(ls -d "$src/$lib"-*/ | head -n1)/COPYING"
  } | crlf >"$STAGE/licenses/$lib.txt"
done
# The MinGW-w64 runtime linked in (start-up code, winpthreads).
crlf /usr/share/doc/mingw-w64-common/copyright >"$STAGE/licenses/mingw-w64.txt"

# The archive: one folder, names in UTF-8 (flagged so), today's dates.
python3 - "$STAGE" "$DIST/Veldmuro-$VERSION-portable.zip" <<'PY'
import os, sys, zipfile
stage, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(stage):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, "Veldmuro/" + os.path.relpath(path, stage))
PY

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DICON="$ROOT/res/app.ico" \
  -DOUTFILE="$DIST/Veldmuro-$VERSION-setup.exe" "$ROOT/installer/veldmuro.nsi"

echo "== release $VERSION in $DIST ($(($(date +%s) - start)) s)"
ls -l "$DIST"/*.zip "$DIST"/*.exe
