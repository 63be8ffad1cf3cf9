#!/usr/bin/env bash
# The front page's pictures, made from the real program under Wine: the strip
# expanded with a list and its preview, and the options window, as PNG files
# in docs/images. Run it again after a change to either window.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
export VELD_BUILD="$BUILD"

"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh"

. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
unset DISPLAY
ensure_display
SHOTS=$(mktemp -d)
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null; wineserver -k 2>/dev/null || true; rm -rf "$SHOTS"' EXIT
VELD_PRODUCT="$BUILD/win64/veldmuro.exe" VELD_ARTIFACTS="$SHOTS" VELD_BUILD_ROOT="$BUILD" \
  "$ROOT/scripts/wine-desktop-run.sh" "$BUILD/win64/tests/e2e/e2e_tests.exe" \
  --gtest_filter='Screenshots.*'

mkdir -p "$ROOT/docs/images"
python3 - "$SHOTS" "$ROOT/docs/images" <<'PY'
# A 24-bit bottom-up BMP, as the tests save the screen, to a PNG.
import struct, sys, zlib

def png(bmp_path, png_path):
    data = open(bmp_path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        at = offset + (abs(height) - 1 - y if height > 0 else y) * stride
        bgr = data[at:at + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(b"\0" + bytes(rgb))
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    head = struct.pack(">IIBBBBB", width, abs(height), 8, 2, 0, 0, 0)
    with open(png_path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))

shots, images = sys.argv[1], sys.argv[2]
for name in ("strip", "options"):
    png("%s/readme-%s.bmp" % (shots, name), "%s/%s.png" % (images, name))
    print("docs/images/%s.png" % name)
PY
