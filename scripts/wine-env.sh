# Sourced by the scripts: the Wine prefix of a build tree, with the Russian locale
# so that Wine's ANSI code page is 1251. Usage: . wine-env.sh <build-root>
export LC_ALL=ru_RU.UTF-8
export LANG=ru_RU.UTF-8
export WINEARCH=win64
export WINEPREFIX="${WINEPREFIX:-$1/wineprefix}"
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts: the program needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Wine's own programs (the desktop, the prefix set-up) from the 64-bit loader:
# once Wine's 32-bit half is installed, Debian's `wine` starts everything with
# the 32-bit one, and where 32-bit code runs only emulated that would slow the
# desktop of every suite. A 32-bit program is still handed to the 32-bit loader.
wine() { /usr/lib/wine/wine64 "$@"; }

wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/.veld-ready" ]; then
    mkdir -p "$WINEPREFIX"
    # Through `wine` (the 64-bit loader above): Debian's `wineboot` command
    # would start the 32-bit one once Wine's 32-bit half is installed.
    wine wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.veld-ready"
  fi
  # Debian's Wine brings no Windows fonts into a prefix, so a wider face stands
  # in for "MS Sans Serif" and captions are cut off. Wine's own fonts (package
  # fonts-wine) hold the Cyrillic raster face it then picks, sserifer.fon.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  if [ -d /usr/share/wine/fonts ] && [ ! -f "$fonts/sserifer.fon" ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
  fi
}

# Starts a virtual X server when there is no display; sets VELD_XVFB_PID.
ensure_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=${VELD_DISPLAY_NUM:-77}
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    VELD_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
}

# Starts an X server of three outputs (the dummy driver, see
# xorg-monitors.conf) on a display of its own and points DISPLAY at it; sets
# VELD_XORG_PID. The outputs are laid out before Wine starts; a test may
# change them later, and Wine follows.
ensure_monitors_display() {
  local n=${VELD_MONITORS_DISPLAY_NUM:-87} here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  local log
  log=$(mktemp /tmp/veld-xorg.XXXXXX)
  Xorg ":$n" -noreset -nolisten tcp -config "$here/xorg-monitors.conf" -logfile "$log" \
    >/dev/null 2>&1 &
  VELD_XORG_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] || { echo "Xorg did not start; its log:" >&2; cat "$log" >&2; }
  rm -f "$log"
  # 800 x 600 left of the primary's 1024 x 768, 640 x 480 right of it, as
  # tests/e2e/monitors_e2e_test.cpp expects them.
  xrandr --addmode DUMMY1 800x600 --addmode DUMMY2 640x480
  xrandr --output DUMMY1 --mode 800x600 --pos 0x0 --output DUMMY0 --mode 1024x768 --pos 800x0 \
    --primary --output DUMMY2 --mode 640x480 --pos 1824x0
  # Until a client asks the outputs afresh, the server answers Wine's cheaper
  # question with the single output it started with.
  xrandr >/dev/null
}
