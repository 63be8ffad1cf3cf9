#!/usr/bin/env bash
# Prints the release's version, or with --homepage the project's home: the
# CMake project's, their one place.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --homepage ]; then
  value=$(sed -n 's/^project(veldmuro .*HOMEPAGE_URL "\([^"]*\)".*/\1/p' "$ROOT/CMakeLists.txt")
else
  value=$(sed -n 's/^project(veldmuro VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
fi
[ -n "$value" ] || { echo "version.sh: none in CMakeLists.txt" >&2; exit 1; }
echo "$value"
