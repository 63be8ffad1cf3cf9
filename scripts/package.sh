#!/usr/bin/env bash
# Makes the release of the i686 program in build/dist: a portable archive and a
# per-user installer, both named with the project's version, their SHA256SUMS,
# and the manifests winget and Scoop install them from (dist/packaging).
# Every build of one commit gives the same bytes: the time in them is the
# commit's (scripts/source-date.sh).
# Usage: package.sh
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
DIST="$BUILD/dist"
WORK="$BUILD/release"
STAGE="$WORK/stage"
start=$(date +%s)

"$ROOT/scripts/deps.sh"
VERSION=$("$ROOT/scripts/version.sh")
export SOURCE_DATE_EPOCH=$("$ROOT/scripts/source-date.sh")
HOMEPAGE=$("$ROOT/scripts/version.sh" --homepage)
# Where the release's files are published, for the manifests.
RELEASE_URL=${VELD_RELEASE_URL:-$HOMEPAGE/releases/download/v$VERSION}

# The release program: the i686 build the 32-bit suites test.
"$ROOT/scripts/thirdparty.sh" "$BUILD" i686
[ -f "$BUILD/win32/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD/win32" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVELD_THIRDPARTY="$BUILD/thirdparty/i686" >/dev/null
cmake --build "$BUILD/win32" --target veldmuro >/dev/null

# What both carry: the program, the guide in Russian, the licences. Texts get
# Windows line ends; the guide a UTF-8 byte-order mark, so Notepad reads it.
rm -rf "$DIST" "$WORK"
mkdir -p "$DIST" "$STAGE/licenses"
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

# Every file carries the commit's time, which the installer stores and sets.
find "$STAGE" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# The licence page of the installer: a few Russian lines of what the licence
# allows, above the English text that binds; each paragraph one line, for the
# page to wrap at its own width.
{
  printf '\xEF\xBB\xBF'
  cat "$ROOT/installer/licence-ru.txt" "$ROOT/LICENSE" |
    awk 'BEGIN { RS = ""; ORS = "\n\n" } { gsub(/\n/, " "); print }' | crlf
} >"$WORK/licence-page.txt"

ZIP="Veldmuro-$VERSION-portable.zip"
SETUP="Veldmuro-$VERSION-setup.exe"
# The archive: one folder, names in UTF-8 (flagged so), in one order, each
# entry with the commit's time and plain attributes.
python3 - "$STAGE" "$DIST/$ZIP" "$SOURCE_DATE_EPOCH" <<'PY'
import os, sys, time, zipfile
stage, out, epoch = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = sorted(os.path.relpath(os.path.join(folder, f), stage).replace(os.sep, "/")
               for folder, _, files in os.walk(stage) for f in files)
with zipfile.ZipFile(out, "w") as z:
    for name in names:
        entry = zipfile.ZipInfo("Veldmuro/" + name, time.gmtime(max(epoch, 315532800))[:6])
        entry.create_system = 3  # a plain file, readable by everyone
        entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(stage, name), "rb") as f:
            z.writestr(entry, f.read(), compresslevel=9)
PY

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DICON="$ROOT/res/app.ico" \
  -DLICENCE_PAGE="$WORK/licence-page.txt" -DOUTFILE="$DIST/$SETUP" "$ROOT/installer/veldmuro.nsi"

# What a download is checked against, in the form `sha256sum -c` reads.
(cd "$DIST" && sha256sum "$ZIP" "$SETUP" >SHA256SUMS)
python3 "$ROOT/scripts/manifests.py" --version "$VERSION" --dist "$DIST" --url "$RELEASE_URL" \
  --homepage "$HOMEPAGE" --date "$SOURCE_DATE_EPOCH"

echo "== release $VERSION in $DIST ($(($(date +%s) - start)) s)"
(cd "$DIST" && ls -l "$ZIP" "$SETUP" SHA256SUMS && find packaging -type f | sort)
