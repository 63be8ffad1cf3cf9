#!/usr/bin/env bash
# Makes this machine run 32-bit Windows programs, for the i686 release's suites:
# Debian's own Wine gets its 32-bit half (wine32:i386, the same version as the
# 64-bit one), and where the machine cannot execute 32-bit Linux programs
# itself, the kernel hands them to a user-mode i386 emulator (QEMU 10, built
# from the next Debian release's source). Safe to run again: every step checks
# first. Prints what runs the 32-bit programs.
#
# Why an emulator: on these machines the kernel runs as a guest that offers no
# 32-bit code segment (nothing but the 64-bit one can be loaded into %cs), no
# usable LDT and no int $0x80 gate, so no 32-bit x86 code can run natively, in
# a 32-bit process or inside a 64-bit one (Wine's "new WoW64" needs the latter).
#
# Why QEMU 10 and not this release's 7.2: 7.2 ignores MAP_FIXED_NOREPLACE, so
# every 32-bit Wine process spent a minute probing its address space, and its
# threads and signals let Wine's file dialogs hang or fall over in most runs.
# Only sources come from the newer release: QEMU's, and the Meson it needs for
# the build, unpacked beside it; nothing of it is installed.
set -euo pipefail
QEMU_DIR=${VELD_QEMU_DIR:-/opt/veldmuro-qemu-i386}
QEMU="$QEMU_DIR/bin/qemu-i386"
LOADER32=/usr/lib/wine/wine
BINFMT=/proc/sys/fs/binfmt_misc
ENTRY=veldmuro-i386
QEMU_MAJOR=10
SOURCE_SUITE=trixie  # Debian 13, whose QEMU is 10.0
MIRROR=http://deb.debian.org/debian

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
runs32() { "$LOADER32" --version >/dev/null 2>&1; }
export DEBIAN_FRONTEND=noninteractive

if ! installed wine32:i386; then
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -q >/dev/null
  as_root apt-get install -y -q --no-install-recommends \
    "wine32:i386=$(dpkg-query -W -f='${Version}' wine64)" >/dev/null
fi

if runs32 && ! [ -e "$BINFMT/$ENTRY" ]; then
  echo "wine32: $("$LOADER32" --version), 32-bit programs already run here"
  exit 0
fi

# A build left by an earlier version of this script is replaced.
if ! "$QEMU" --version 2>/dev/null | grep -q "version $QEMU_MAJOR\."; then
  start=$(date +%s)
  as_root apt-get install -y -q --no-install-recommends \
    dpkg-dev ninja-build pkgconf libglib2.0-dev python3-venv flex bison >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (
    cd "$work"
    # A private index of the newer release, so the machine's own sources and
    # package state stay as they are.
    mkdir -p lists/partial archives/partial
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $MIRROR $SOURCE_SUITE main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $MIRROR $SOURCE_SUITE main" >sources.list
    apt_newer() {
      apt-get -q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=- \
        -o Dir::State::Lists="$work/lists" -o Dir::Cache::Archives="$work/archives" \
        -o APT::Sandbox::User=root "$@"
    }
    apt_newer update >/dev/null
    apt_newer source --download-only qemu >/dev/null 2>&1
    apt_newer download meson >/dev/null 2>&1
    dpkg-source -x --no-check qemu_*.dsc src >/dev/null
    dpkg-deb -x meson_*.deb meson
    export PYTHONPATH="$work/meson/usr/lib/python3/dist-packages"
    mkdir src/build && cd src/build
    # The Debian source leaves out the firmware blobs, which a user-mode
    # emulator does not need.
    ../configure --target-list=i386-linux-user --disable-system --disable-tools \
      --disable-docs --disable-werror --disable-capstone --disable-slirp --disable-fdt \
      --disable-guest-agent --disable-plugins --disable-rust --disable-install-blobs \
      >configure.log 2>&1 || { tail -20 configure.log; exit 1; }
    ninja qemu-i386 >build.log 2>&1 || { tail -40 build.log; exit 1; }
    # Beside its place, then moved there in one step: a run cut short leaves
    # no half-made emulator for the next one to take.
    as_root rm -rf "$QEMU_DIR.stage"
    as_root mkdir -p "$QEMU_DIR.stage/bin"
    as_root cp qemu-i386 "$QEMU_DIR.stage/bin/"
    as_root rm -rf "$QEMU_DIR"
    as_root mv "$QEMU_DIR.stage" "$QEMU_DIR"
  )
  echo "wine32: built $("$QEMU" --version | head -n1) in $(($(date +%s) - start)) s into $QEMU_DIR"
fi

# The registration lasts until the machine restarts, so it is checked each run.
# 'F' opens the emulator now, so it serves every mount namespace.
mountpoint -q "$BINFMT" || as_root mount -t binfmt_misc binfmt_misc "$BINFMT"
if ! grep -qx "interpreter $QEMU" "$BINFMT/$ENTRY" 2>/dev/null; then
  [ -e "$BINFMT/$ENTRY" ] && echo -1 | as_root tee "$BINFMT/$ENTRY" >/dev/null
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":$ENTRY:M::$magic:$mask:$QEMU:F" | as_root tee "$BINFMT/register" >/dev/null
fi

if ! runs32; then
  echo "wine32: the 32-bit Wine loader does not start, even through $QEMU" >&2
  exit 1
fi
echo "wine32: $("$LOADER32" --version), 32-bit programs run through $("$QEMU" --version | head -n1)"
