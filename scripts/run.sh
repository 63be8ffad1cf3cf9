#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in a Wine virtual
# desktop with a taskbar: on your display when DISPLAY is set, else on a virtual
# X server.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
export VELD_BUILD="$BUILD"

"$ROOT/scripts/deps.sh"
"$ROOT/scripts/build.sh" --program-only

. "$ROOT/scripts/wine-env.sh" "$BUILD"
wine_prefix_ready
if [ -z "${DISPLAY:-}" ]; then
  ensure_display
  trap 'kill "$VELD_XVFB_PID" 2>/dev/null' EXIT
  echo "No display: the program runs on the virtual X server $DISPLAY."
  echo "To look at it:  DISPLAY=$DISPLAY import -window root screen.png"
fi
mkdir -p "$BUILD/run"
cp "$BUILD/win64/veldmuro.exe" "$BUILD/run/veldmuro.exe"
echo "Starting Veldmuro (settings: $BUILD/run/veldmuro.ini); it ends when you exit it."
wine explorer /desktop=shell,1024x768 "$BUILD/run/veldmuro.exe" "$@"
