#!/usr/bin/env bash
# Cross-builds the picture libraries as static MinGW libraries from Debian's own
# source packages (with Debian's patches applied): libjpeg-turbo, giflib, zlib,
# libpng, libwebp, and for HEIF and AVIF libheif with libde265 and dav1d.
# What is built is kept once per machine, under a key made of this script, the
# toolchain file and the source packages' descriptions (which carry their
# checksums), so a fresh clone builds nothing a former one has built; the build
# tree gets a copy.
# Usage: thirdparty.sh <build-root> <x86_64|i686>
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$1
ARCH=$2
OUT="$BUILD/thirdparty/$ARCH"
CACHE=${VELD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veldmuro}
SRC="$CACHE/src"
TOOLCHAIN="$ROOT/cmake/mingw-$ARCH.cmake"
PACKAGES=(libjpeg-turbo giflib zlib libpng1.6 libwebp libde265 dav1d libheif)

mkdir -p "$SRC" "$BUILD/thirdparty"
# The packaging reads the libraries' licences from the sources.
[ -e "$BUILD/thirdparty/src" ] || ln -s "$SRC" "$BUILD/thirdparty/src"

fetch() { # package
  local pkg=$1
  if ! ls "$SRC/${pkg}"_*.dsc >/dev/null 2>&1 || ! ls -d "$SRC/$pkg"-*/ >/dev/null 2>&1; then
    # This machine's own release, whatever other source indexes it knows.
    (cd "$SRC" && apt-get source --download-only "$pkg/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null &&
      dpkg-source -x --no-check "$(ls ${pkg}_*.dsc | head -n1)" >/dev/null)
  fi
}
src_of() { ls -d "$SRC/$1"-*/ | head -n1; }
for p in "${PACKAGES[@]}"; do fetch "$p"; done

KEY=$( (cat "$0" "$TOOLCHAIN"; for p in "${PACKAGES[@]}"; do cat "$(ls "$SRC/${p}"_*.dsc | head -n1)"; done) |
  sha256sum | cut -c1-16)
KEPT="$CACHE/built/$KEY/$ARCH"
if [ -f "$OUT/.key" ] && [ "$(cat "$OUT/.key")" = "$KEY" ]; then exit 0; fi
if [ ! -f "$KEPT/.key" ]; then
  WORK=$(mktemp -d "$CACHE/building.XXXXXX")
  trap 'rm -rf "$WORK"' EXIT
  PREFIX="$WORK/prefix"
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  CC=$ARCH-w64-mingw32-gcc-posix
  AR=$ARCH-w64-mingw32-ar
  # Neither the cache's folder nor this build's reaches the objects, so that a
  # program linked with them is the same from any machine's cache.
  MAPS="-ffile-prefix-map=$SRC=/src -ffile-prefix-map=$WORK=/build"
  export CFLAGS="$MAPS" CXXFLAGS="$MAPS"

  cmake -S "$(src_of libjpeg-turbo)" -B "$WORK/jpeg" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=OFF >/dev/null
  cmake --build "$WORK/jpeg" --target install >/dev/null

  # libwebp's decoder (and the encoder, which the tests make their pictures
  # with); none of its tools, and no threads.
  cmake -S "$(src_of libwebp)" -B "$WORK/webp" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DWEBP_USE_THREAD=OFF \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF >/dev/null
  cmake --build "$WORK/webp" --target install >/dev/null

  # giflib's, zlib's and libpng's own makefiles build shared objects and tools;
  # only the libraries' sources are needed, compiled straight into archives
  # (libpng with its stock configuration, without the hand-written SIMD filters).
  archive() { # name source-dir cflags files...
    local name=$1 src=$2 flags=$3
    shift 3
    local objs=() dir="$WORK/$name"
    mkdir -p "$dir"
    for f in "$@"; do
      [ -f "$src/$f.c" ] || continue
      $CC -O2 $MAPS $flags -c "$src/$f.c" -I"$src" -I"$PREFIX/include" -o "$dir/$f.o"
      objs+=("$dir/$f.o")
    done
    $AR rcs "$PREFIX/lib/lib$name.a" "${objs[@]}"
  }
  GIF_SRC=$(src_of giflib)
  archive gif "$GIF_SRC" "" \
    dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize
  cp "$GIF_SRC/gif_lib.h" "$PREFIX/include/"
  ZLIB_SRC=$(src_of zlib)
  archive z "$ZLIB_SRC" "" \
    adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil
  cp "$ZLIB_SRC/zlib.h" "$ZLIB_SRC/zconf.h" "$PREFIX/include/"
  PNG_SRC=$(src_of libpng1.6)
  cp "$PNG_SRC/scripts/pnglibconf.h.prebuilt" "$WORK/pnglibconf.h"
  archive png "$PNG_SRC" "-DPNG_INTEL_SSE_OPT=0 -I$WORK" \
    png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
    pngwio pngwrite pngwtran pngwutil
  cp "$PNG_SRC/png.h" "$PNG_SRC/pngconf.h" "$WORK/pnglibconf.h" "$PREFIX/include/"

  # HEVC: libde265's library alone (no player, no encoder).
  cmake -S "$(src_of libde265)" -B "$WORK/de265" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DENABLE_SDL=OFF \
    -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF >/dev/null
  cmake --build "$WORK/de265" --target install >/dev/null

  # AV1: dav1d with its assembly, 8- and 16-bit pictures, no tools or tests.
  cat >"$WORK/cross.meson" <<EOF
[binaries]
c = '$CC'
ar = '$AR'
strip = '$ARCH-w64-mingw32-strip'
windres = '$ARCH-w64-mingw32-windres'
[host_machine]
system = 'windows'
cpu_family = '$([ "$ARCH" = i686 ] && echo x86 || echo x86_64)'
cpu = '$ARCH'
endian = 'little'
[built-in options]
c_args = ['-ffile-prefix-map=$SRC=/src', '-ffile-prefix-map=$WORK=/build']
EOF
  meson setup "$WORK/dav1d" "$(src_of dav1d)" --cross-file "$WORK/cross.meson" \
    --prefix "$PREFIX" --libdir lib --buildtype release --default-library static \
    -Denable_tools=false -Denable_tests=false -Denable_examples=false -Dlogging=false >/dev/null
  ninja -C "$WORK/dav1d" install >/dev/null

  # libheif's decoders only, built in: no encoders, no examples, and no
  # plugins, so it never loads a library of its own.
  cmake -S "$(src_of libheif)" -B "$WORK/heif" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DENABLE_PLUGIN_LOADING=OFF \
    -DWITH_EXAMPLES=OFF -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF -DWITH_AOM_DECODER=OFF \
    -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF -DWITH_LIBDE265=ON -DWITH_DAV1D=ON \
    -DWITH_LIBDE265_PLUGIN=OFF -DWITH_DAV1D_PLUGIN=OFF -DWITH_GDK_PIXBUF=OFF \
    -DLIBDE265_INCLUDE_DIR="$PREFIX/include" -DLIBDE265_LIBRARY="$PREFIX/lib/libde265.a" \
    -DDAV1D_INCLUDE_DIR="$PREFIX/include" -DDAV1D_LIBRARY="$PREFIX/lib/libdav1d.a" \
    -DCMAKE_CXX_FLAGS="$MAPS -DLIBDE265_STATIC_BUILD" >/dev/null
  cmake --build "$WORK/heif" --target install >/dev/null

  echo "$KEY" >"$PREFIX/.key"
  mkdir -p "$(dirname "$KEPT")"
  rm -rf "$KEPT"
  mv "$PREFIX" "$KEPT"
fi
rm -rf "$OUT"
cp -a "$KEPT" "$OUT"
