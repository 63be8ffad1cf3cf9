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
wine explorer /desktop=shell,1024x768 "$@"
rm -f "$running"
if [ -s "$rcfile" ]; then
  rc=$(tr -d '\r\n ' < "$rcfile")
  rm -f "$rcfile"
  exit "$rc"
fi
echo "wine-desktop-run: $1 ended without an exit code (crashed?)" >&2
exit 99
