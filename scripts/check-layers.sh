#!/bin/bash
# Fails on an include that points up the program's layers. Each folder of src/
# is one layer and may include only its own folder and the ones below it:
#
#   app       the entry point
#   ui        the main form: form1, its handler files (*_form.cpp), the toast
#   list  system   logic over the platform (neither includes the other)
#   platform  the thin class library over Win32
#   core      portable: no Windows header at all
#
# Only the form's own files, form1.cpp, program.cpp and the handler files
# named *_form.cpp, include the form's header.
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A below=(
  [core]="core"
  [platform]="core platform"
  [list]="core platform list"
  [system]="core platform system"
  [ui]="core platform list system ui"
  [app]="core platform list system ui app"
)
windows_headers='windows|commctrl|shellapi|shlobj|shobjidl|objbase|ole2|oleauto|commdlg|wtsapi32|winuser|wingdi|winreg|winbase|wininet|dwmapi|uxtheme|mmsystem|wininet'
bad=0
for dir in */; do
  layer=${dir%/}
  if [ -z "${below[$layer]:-}" ]; then
    echo "check-layers: src/$layer is not a known layer" >&2
    bad=1
    continue
  fi
  while IFS= read -r file; do
    while IFS= read -r line; do
      target=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$line")
      if [[ " ${below[$layer]} " != *" $target "* ]]; then
        echo "check-layers: src/$file includes upward: $line" >&2
        bad=1
      fi
      if [[ "$line" == *'"ui/form1.h"'* ]] &&
        ! [[ "$file" =~ ^ui/(form1\.cpp|program\.cpp|[a-z_]+_form\.cpp)$ ]]; then
        echo "check-layers: src/$file is not one of the form's files but includes its header" >&2
        bad=1
      fi
    done < <(grep -E '^#include "[^/"]+/' "$file" || true)
    if [ "$layer" = core ] && grep -Eq "^#include <($windows_headers)\.h>" "$file"; then
      echo "check-layers: src/$file is portable but includes a Windows header" >&2
      bad=1
    fi
  done < <(find "$layer" -type f | sort)
done
[ "$bad" = 0 ] && echo "check-layers: every include points down"
exit "$bad"
