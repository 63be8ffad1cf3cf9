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
