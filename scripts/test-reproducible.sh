#!/usr/bin/env bash
# The release built a second time, as someone checking it would: from a copy
# of the source in another folder, into another build folder, days later in
# another time zone. Every byte must be the same as the first build's (both
# programs, the archive, the installer, the checksums, the manifests), and
# neither program may name a folder of either build; the first file that
# differs is named. Needs the first build (build.sh and
# package.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
OTHER="$BUILD/rebuilt"
SRC="$OTHER/another source folder"
start=$(date +%s)

# The copy is no repository, so the commit's time comes from outside, as it
# does for a build from a source archive.
export SOURCE_DATE_EPOCH=$("$ROOT/scripts/source-date.sh")
rm -rf "$OTHER"
mkdir -p "$SRC"
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -r sh -c 'for f; do [ -e "$f" ] && cp --parents -P "$f" "$0"; done' "$SRC")
else
  tar -C "$ROOT" --exclude=./build -cf - . | tar -C "$SRC" -xf -
fi

echo "== the release again, in $OTHER"
export VELD_BUILD="$OTHER/build"
# The clock three days on; files keep the times they have (faketime would shift
# those too, which no later build sees: the release's files carry the commit's).
later() { NO_FAKE_STAT=1 TZ=Asia/Vladivostok faketime -f '+3d' "$@"; }
later "$SRC/scripts/thirdparty.sh" "$VELD_BUILD" x86_64
later cmake -S "$SRC" -B "$VELD_BUILD/win64" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$SRC/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVELD_THIRDPARTY="$VELD_BUILD/thirdparty/x86_64" >/dev/null
later cmake --build "$VELD_BUILD/win64" --target veldmuro >/dev/null
later "$SRC/scripts/package.sh" >/dev/null

python3 - "$BUILD" "$VELD_BUILD" "$ROOT" "$SRC" "$HOME" <<'PY'
import os, sys
first, second = sys.argv[1], sys.argv[2]
# No folder of either build, nor the home folder, in either program.
folders = [f.encode() for f in sys.argv[1:6] if len(f) > 4]
for build in (first, second):
    for name in ("win32/veldmuro.exe", "win64/veldmuro.exe"):
        data = open(os.path.join(build, name), "rb").read()
        for f in folders:
            if f in data:
                sys.exit("not reproducible: %s names the folder %s" % (name, f.decode()))
names = ["win32/veldmuro.exe", "win64/veldmuro.exe"]
# The archive and the installer before what is made from them (the checksums,
# the manifests), so that the file named is the one that differs first.
names += sorted((os.path.relpath(os.path.join(d, f), first)
                 for d, _, files in os.walk(os.path.join(first, "dist")) for f in files),
                key=lambda n: (not n.endswith((".zip", ".exe")), n))
for name in names:
    a, b = os.path.join(first, name), os.path.join(second, name)
    if not os.path.exists(b):
        sys.exit("not reproducible: %s is missing from the second build" % name)
    x, y = open(a, "rb").read(), open(b, "rb").read()
    if x != y:
        at = next((i for i in range(min(len(x), len(y))) if x[i] != y[i]), min(len(x), len(y)))
        sys.exit("not reproducible: %s differs from byte %d (%d and %d bytes)"
                 % (name, at, len(x), len(y)))
    print("same bytes: %s" % name)
extra = sorted(os.path.relpath(os.path.join(d, f), second)
               for d, _, files in os.walk(os.path.join(second, "dist")) for f in files)
if extra != sorted(n for n in names if n.startswith("dist")):
    sys.exit("not reproducible: the second build's dist holds %s" % extra)
PY
echo "== reproducible: $(($(date +%s) - start)) s"
