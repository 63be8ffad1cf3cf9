#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Safe to run again: every step checks first.
set -euo pipefail

PKGS=(
  cmake ninja-build meson g++ nasm dpkg-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 fonts-wine
  xvfb x11-utils xdotool imagemagick locales
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  libgtest-dev googletest libbenchmark-dev libjpeg-dev libgif-dev libpng-dev libwebp-dev libheif-dev
  libheif-examples libavif-bin
  clang libclang-rt-14-dev
  file nsis faketime
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The cross-built JPEG and GIF libraries come from Debian's own source packages,
# so the existing apt sources must also offer deb-src.
enable_deb_src() {
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ]; then
    grep -q '^Types:.*deb-src' "$f" || as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    as_root sed -i -e 'p' -e 's/^deb /deb-src /;t;d' /etc/apt/sources.list
  fi
}

need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  enable_deb_src
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

# Wine's ANSI code page follows the locale; the program's paths are Windows-1251.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf8$'; then
  as_root sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
