#!/usr/bin/env bash
# Cross-builds libjpeg-turbo and giflib as static MinGW libraries from Debian's
# own source packages (with Debian's patches applied), once per build tree.
# Usage: thirdparty.sh <build-root> <x86_64|i686>
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
ARCH=$2
PREFIX="$BUILD/thirdparty/$ARCH"
SRC="$BUILD/thirdparty/src"
STAMP="$PREFIX/.done"
[ -f "$STAMP" ] && exit 0

mkdir -p "$SRC" "$PREFIX"
fetch() { # package
  local pkg=$1
  if ! ls -d "$SRC/$pkg"-*/ >/dev/null 2>&1; then
    # This machine's own release, whatever other source indexes it knows.
    (cd "$SRC" && apt-get source --download-only "$pkg/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null && \
     dpkg-source -x --no-check "$(ls ${pkg}_*.dsc | head -n1)" >/dev/null)
  fi
  ls -d "$SRC/$pkg"-*/ | head -n1
}

JPEG_SRC=$(fetch libjpeg-turbo)
GIF_SRC=$(fetch giflib)
TOOLCHAIN="$ROOT/cmake/mingw-$ARCH.cmake"

cmake -S "$JPEG_SRC" -B "$BUILD/thirdparty/jpeg-$ARCH" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=OFF >/dev/null
cmake --build "$BUILD/thirdparty/jpeg-$ARCH" --target install >/dev/null

# giflib's own makefile builds shared objects and tools; only the library's
# sources are needed, compiled straight into a static archive.
CC=$ARCH-w64-mingw32-gcc-posix
AR=$ARCH-w64-mingw32-ar
GOBJ="$BUILD/thirdparty/gif-$ARCH"
mkdir -p "$GOBJ" "$PREFIX/include" "$PREFIX/lib"
objs=()
for f in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
  [ -f "$GIF_SRC/$f.c" ] || continue
  $CC -O2 -c "$GIF_SRC/$f.c" -I"$GIF_SRC" -o "$GOBJ/$f.o"
  objs+=("$GOBJ/$f.o")
done
rm -f "$PREFIX/lib/libgif.a"
$AR rcs "$PREFIX/lib/libgif.a" "${objs[@]}"
cp "$GIF_SRC/gif_lib.h" "$PREFIX/include/"
touch "$STAMP"
