#!/usr/bin/env bash
# Runs a Windows program in Wine's virtual desktop (with its taskbar) and exits
# with the program's own exit code, which the program leaves in VELD_RC_FILE.
# With VELD_REAL_MONITORS=1 it runs instead on an X server of several outputs,
# without the virtual desktop, which would make them one monitor.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/wine-env.sh" "${VELD_BUILD_ROOT:-$HERE/../build}"
desktop=(explorer /desktop=shell,1024x768)
if [ "${VELD_REAL_MONITORS:-}" = 1 ]; then
  ensure_monitors_display
  desktop=()
  # Wine's desktop keeps the display it first met: a fresh one here, and
  # another after, for the suites on the usual display.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; kill "$VELD_XORG_PID" 2>/dev/null' EXIT
else
  # Without a display Wine creates no windows at all.
  ensure_display
  trap '[ -n "${VELD_XVFB_PID:-}" ] && kill "$VELD_XVFB_PID" 2>/dev/null' EXIT
fi
# A suite cut off by its time limit leaves its desktop behind in the Wine
# server, and the next suite's windows would be made on that dead one; so a run
# that did not end by itself is followed by a clean start.
running="$WINEPREFIX/.veld-suite-running"
if [ -e "$running" ]; then
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi
touch "$running"
rcfile=$(mktemp /tmp/veld-rc.XXXXXX)
rm -f "$rcfile"
export VELD_RC_FILE="Z:${rcfile//\//\\}"
started=$(mktemp -u /tmp/veld-started.XXXXXX)
export VELD_STARTED_FILE="Z:${started//\//\\}"
# Runs the program in the desktop once; 125 where the desktop never started
# it. A suite that hangs says so itself (VELD_SUITE_SECONDS) before the test
# runner cuts it off without a word, with what was still running in Wine.
run_once() {
  rm -f "$started"
  timeout "${VELD_SUITE_SECONDS:-0}" /usr/lib/wine/wine64 "${desktop[@]}" "$@" &
  local pid=$! rc
  # Now and then Wine's desktop comes up without ever starting the program
  # (nothing of it runs, and the desktop waits for ever): that start is
  # thrown away. A program that started and then hangs is the suite's own.
  for _ in $(seq $((${VELD_START_SECONDS:-60} * 10))); do
    [ -e "$started" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  if [ ! -e "$started" ] && kill -0 "$pid" 2>/dev/null; then
    echo "wine-desktop-run: the desktop did not start $1 within ${VELD_START_SECONDS:-60} s; starting it again" >&2
    kill "$pid" 2>/dev/null
    wineserver -k 2>/dev/null || true
    wait "$pid" 2>/dev/null
    return 125
  fi
  wait "$pid"
  rc=$?
  if [ "$rc" -eq 124 ]; then
    echo "wine-desktop-run: $* still running after $VELD_SUITE_SECONDS s; Wine's processes:" >&2
    ps -eo pid,etime,stat,args | grep -iE 'wine|\.exe' | grep -v grep >&2
    wineserver -k 2>/dev/null || true
  fi
  return "$rc"
}
run_once "$@"
rc=$?
[ "$rc" -eq 125 ] && { run_once "$@"; rc=$?; }
rm -f "$started"
[ "$rc" -eq 124 ] && exit 124
rm -f "$running"
if [ -s "$rcfile" ]; then
  rc=$(tr -d '\r\n ' < "$rcfile")
  rm -f "$rcfile"
  exit "$rc"
fi
echo "wine-desktop-run: $1 ended without an exit code (crashed?)" >&2
exit 99
