#!/usr/bin/env bash
# Cross-builds libjpeg-turbo, giflib, zlib, libpng and libwebp as static MinGW
# libraries from Debian's own source packages (with Debian's patches applied),
# once per build tree.
# Usage: thirdparty.sh <build-root> <x86_64|i686>
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
ARCH=$2
PREFIX="$BUILD/thirdparty/$ARCH"
SRC="$BUILD/thirdparty/src"
# Named for the set of libraries, so a tree built before one was added gets it.
STAMP="$PREFIX/.done-jpeg-gif-png-webp"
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
ZLIB_SRC=$(fetch zlib)
PNG_SRC=$(fetch libpng1.6)
WEBP_SRC=$(fetch libwebp)
TOOLCHAIN="$ROOT/cmake/mingw-$ARCH.cmake"

cmake -S "$JPEG_SRC" -B "$BUILD/thirdparty/jpeg-$ARCH" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=OFF >/dev/null
cmake --build "$BUILD/thirdparty/jpeg-$ARCH" --target install >/dev/null

# libwebp's decoder (and the encoder, which the tests make their pictures with);
# none of its tools, and no threads.
cmake -S "$WEBP_SRC" -B "$BUILD/thirdparty/webp-$ARCH" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DWEBP_USE_THREAD=OFF \
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF >/dev/null
cmake --build "$BUILD/thirdparty/webp-$ARCH" --target install >/dev/null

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

# zlib and libpng the same way: their library sources only, libpng with its
# stock configuration and without the hand-written SIMD filters.
archive() { # name objdir source-dir cflags files...
  local name=$1 dir=$2 src=$3 flags=$4
  shift 4
  local objs=()
  mkdir -p "$dir"
  for f in "$@"; do
    $CC -O2 $flags -c "$src/$f.c" -I"$src" -I"$PREFIX/include" -o "$dir/$f.o"
    objs+=("$dir/$f.o")
  done
  rm -f "$PREFIX/lib/lib$name.a"
  $AR rcs "$PREFIX/lib/lib$name.a" "${objs[@]}"
}
archive z "$BUILD/thirdparty/zlib-$ARCH" "$ZLIB_SRC" "" \
  adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil
cp "$ZLIB_SRC/zlib.h" "$ZLIB_SRC/zconf.h" "$PREFIX/include/"
cp "$PNG_SRC/scripts/pnglibconf.h.prebuilt" "$PNG_SRC/pnglibconf.h"
archive png "$BUILD/thirdparty/png-$ARCH" "$PNG_SRC" "-DPNG_INTEL_SSE_OPT=0" \
  png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
  pngwio pngwrite pngwtran pngwutil
cp "$PNG_SRC/png.h" "$PNG_SRC/pngconf.h" "$PNG_SRC/pnglibconf.h" "$PREFIX/include/"
touch "$STAMP"
