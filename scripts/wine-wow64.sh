#!/bin/bash
# Builds, once, a Wine that runs 32-bit Windows programs inside a 64-bit Unix
# process ("new WoW64"), so the i686 release can be executed on machines that
# cannot run 32-bit Linux programs. Debian's own Wine is not built that way;
# this builds the next Debian release's Wine from its source package, with
# Debian's patches and Debian's generation steps, with only what the tests
# need (X11, fonts). Nothing is installed from that release: its index is
# added for sources only.
#
# The result lives in $WOW64_WINE_DIR (default /opt/veldmuro-wine-wow64), which
# outlives clean clones, so a later test command on the same machine finds it.
# Run again, it only reports what is there.
set -euo pipefail

WINE_VERSION=${WOW64_WINE_VERSION:-10.0~repack-6}
PREFIX=${WOW64_WINE_DIR:-/opt/veldmuro-wine-wow64}
WORK=${WOW64_WINE_WORK:-$PREFIX.work}
JOBS=${JOBS:-$(nproc)}

if [ -x "$PREFIX/bin/wine" ]; then
    echo "wine-wow64: $("$PREFIX/bin/wine" --version) is ready in $PREFIX"
    exit 0
fi

start=$(date +%s)
export DEBIAN_FRONTEND=noninteractive

# What Debian's generation steps and a minimal X11 build need, all from this
# release.
apt-get install -y -q --no-install-recommends \
    dpkg-dev autoconf automake flex bison gettext icoutils imagemagick \
    librsvg2-bin fontforge-nox libz-mingw-w64-dev unicode-data \
    unicode-cldr-core unicode-idna khronos-api libvulkan-dev \
    libx11-dev libxext-dev libxrender-dev libxrandr-dev libxi-dev \
    libxfixes-dev libxcursor-dev libxinerama-dev libxcomposite-dev \
    libfreetype-dev libfontconfig-dev pkgconf sharutils unzip lzma \
    libxml-libxml-perl libgettextpo-dev gcc-mingw-w64-i686 gcc-mingw-w64-x86-64 >/dev/null

mkdir -p "$WORK"
cd "$WORK"
if [ ! -d src ]; then
    # Sources only from the next release, and its index only for this fetch:
    # afterwards the machine's source indexes are what they were.
    sources=/etc/apt/sources.list.d/veldmuro-next-src.sources
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: trixie' \
        'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' >"$sources"
    trap 'rm -f "$sources"; apt-get update -q >/dev/null' EXIT
    apt-get update -q >/dev/null
    apt-get source -q --download-only "wine=$WINE_VERSION"
    rm -f "$sources"
    trap - EXIT
    apt-get update -q >/dev/null
    dpkg-source -x wine_*.dsc src
fi
cd src

if [ ! -e configure ]; then
    # This release's CLDR lacks some locales the newer Wine lists; build those
    # from the root data rather than fail (only locale names and formats of
    # those languages are affected).
    perl -0pi -e 's{        my \$xml = load_xml_data_file\( "cldr", \$file \);\n}{        if (!-e "\$data_files{cldr}->{url}/\$file") { \$file = "\$base/common/main/root.xml"; \$loc->{language} ||= (\$loc->{name} =~ /^([a-z]+)/)[0]; }\n        my \$xml = load_xml_data_file( "cldr", \$file );\n}' tools/make_unicode

    # Debian's generation steps (debian/rules, override_dh_auto_configure).
    ./tools/make_unicode
    ./tools/make_requests
    ./tools/make_specfiles
    (cd dlls/dsound && ./make_fir)
    (cd dlls/opengl32 && ./make_opengl)
    (cd dlls/winevulkan && ./make_vulkan -x /usr/share/vulkan/registry/vk.xml -X /usr/share/vulkan/registry/video.xml)
    ln -sf /usr/share/misc/config.sub tools
    ln -sf /usr/share/misc/config.guess tools
    sed -n 's/^\tln -sf \(\.\.\/\.\.\/[^ ]*\.svg\) \([^ ]*\.svg\)$/\1 \2/p' debian/rules |
        while read -r from to; do ln -sf "$from" "$to"; done
    rm -rf libs/zlib
    autoreconf -fi >/dev/null
fi

# In the source tree: the generation rules (maintainer mode) need it. No
# Vulkan: this release's Vulkan registry is older than these sources expect,
# and nothing the tests run draws through it. Nor the dozens of versions of the
# redistributable runtimes and game libraries (D3DX, XAudio and the like),
# which would double the build and which no test needs.
skip=$(ls dlls | grep -E '^(d3dx9_|d3dx10_|d3dx11_|d3dcompiler_|msvcr[0-9]|msvcp[0-9]|xaudio2_|x3daudio|xapofx|vcomp|msvcirt|msvcrt[0-9]|concrt)' |
    grep -vE '^d3dcompiler_(43|47)$' | sed 's/^/--disable-/')
if [ ! -e Makefile ]; then
    ./configure --prefix="$PREFIX" --enable-archs=i386,x86_64 \
        --enable-maintainer-mode --disable-tests --with-mingw ZLIB_PE_LIBS=z \
        --with-x --with-freetype --with-fontconfig \
        --without-alsa --without-capi --without-coreaudio --without-cups \
        --without-dbus --without-gphoto --without-gnutls \
        --without-gssapi --without-gstreamer --without-inotify --without-krb5 \
        --without-netapi --without-opencl --without-opengl --without-osmesa \
        --without-oss --without-pcap --without-pcsclite --without-pulse \
        --without-sane --without-sdl --without-udev --without-unwind \
        --without-usb --without-v4l2 --without-vulkan --without-wayland \
        --without-xinerama --without-xxf86vm --without-xshm \
        --without-ffmpeg --disable-winevulkan --disable-vulkan-1 $skip >configure.log
fi
# The generated headers first, as Debian builds them: with Debian's patches
# the dependencies no longer order them, and a missing one would be taken
# from MinGW's own headers.
make -j"$JOBS" include/all >make.log 2>&1 || { tail -40 make.log; exit 1; }
make -j"$JOBS" >>make.log 2>&1 || { tail -40 make.log; exit 1; }
# Installed beside its place and then moved there in one step: a run cut short
# leaves no half-installed Wine for the test command to find.
rm -rf "$PREFIX.stage"
make install DESTDIR="$PREFIX.stage" >install.log 2>&1 || { tail -40 install.log; exit 1; }
mv "$PREFIX.stage$PREFIX" "$PREFIX"
rm -rf "$PREFIX.stage"

echo "wine-wow64: built $("$PREFIX/bin/wine" --version) in $(($(date +%s) - start)) s into $PREFIX"
