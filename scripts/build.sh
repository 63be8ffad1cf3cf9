#!/usr/bin/env bash
# Builds everything: the cross-built libraries (once), the native unit tests
# (sanitized), the x86_64 program with its Wine tests, and the i686 program.
# Usage: build.sh [--program-only]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${VELD_BUILD:-$ROOT/build}
mkdir -p "$BUILD"

configure() { # dir, extra args...
  local dir=$1
  shift
  [ -f "$BUILD/$dir/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD/$dir" -G Ninja "$@" >/dev/null
}

"$ROOT/scripts/thirdparty.sh" "$BUILD" x86_64
configure win64 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVELD_THIRDPARTY="$BUILD/thirdparty/x86_64" -DVELD_TESTS=ON -DVELD_BUILD_ROOT="$BUILD"
if [ "${1:-}" = "--program-only" ]; then
  cmake --build "$BUILD/win64" --target veldmuro
  exit 0
fi
cmake --build "$BUILD/win64"

"$ROOT/scripts/thirdparty.sh" "$BUILD" i686
configure win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DVELD_THIRDPARTY="$BUILD/thirdparty/i686"
cmake --build "$BUILD/win32" --target veldmuro

configure native -DCMAKE_BUILD_TYPE=Debug -DVELD_TESTS=ON -DVELD_SANITIZE=ON
cmake --build "$BUILD/native"

# The fuzzers: clang with libFuzzer and the sanitizers, a project of their own.
[ -f "$BUILD/fuzz/build.ninja" ] || CC=clang CXX=clang++ cmake -S "$ROOT/tests/fuzz" -B "$BUILD/fuzz" \
  -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD/fuzz"

# Benchmarks are built with everything else so they keep compiling; bench.sh runs them.
configure bench -DCMAKE_BUILD_TYPE=Release -DVELD_BENCH=ON
cmake --build "$BUILD/bench"
