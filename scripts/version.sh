#!/usr/bin/env bash
# Prints the release's version: the CMake project's, its one place.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(veldmuro VERSION \([0-9.]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
[ -n "$version" ] || { echo "version: none in CMakeLists.txt" >&2; exit 1; }
echo "$version"
