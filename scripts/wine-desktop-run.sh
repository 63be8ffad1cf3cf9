#!/usr/bin/env bash
# Runs a Windows program in Wine's virtual desktop (with its taskbar) and exits
# with the program's own exit code, which the program leaves in VELD_RC_FILE.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/wine-env.sh" "${VELD_BUILD_ROOT:-$HERE/../build}"
# Without a display Wine creates no windows at all.
ensure_display
# A suite cut off by its time limit leaves its desktop behind in the Wine
# server, and the next suite's windows would be made on that dead one; so a run
# that did not end by itself is followed by a clean start.
running="$WINEPREFIX/.veld-suite-running"
if [ -e "$running" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi
touch "$running"
trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null' EXIT
rcfile=$(mktemp /tmp/veld-rc.XXXXXX)
rm -f "$rcfile"
export VELD_RC_FILE="Z:${rcfile//\//\\}"
# A suite that hangs says so itself before the test runner cuts it off
# without a word, with what was still running in Wine.
if [ -n "${VELD_SUITE_SECONDS:-}" ]; then
  timeout "$VELD_SUITE_SECONDS" /usr/lib/wine/wine64 explorer /desktop=shell,1024x768 "$@"
  if [ $? -eq 124 ]; then
    echo "wine-desktop-run: $* still running after $VELD_SUITE_SECONDS s; Wine's processes:" >&2
    ps -eo pid,etime,stat,args | grep -iE 'wine|\.exe' | grep -v grep >&2
    wineserver -k 2>/dev/null || true
    exit 124
  fi
else
  wine explorer /desktop=shell,1024x768 "$@"
fi
rm -f "$running"
if [ -s "$rcfile" ]; then
  rc=$(tr -d '\r\n ' < "$rcfile")
  rm -f "$rcfile"
  exit "$rc"
fi
echo "wine-desktop-run: $1 ended without an exit code (crashed?)" >&2
exit 99
