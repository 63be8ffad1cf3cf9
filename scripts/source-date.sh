#!/usr/bin/env bash
# Prints the time that goes into the release, in seconds since 1970: the
# caller's SOURCE_DATE_EPOCH, else the commit's time, else (a tree outside a
# repository) a fixed one, so that two builds of one source agree.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
elif time=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null) && [ -n "$time" ]; then
  echo "$time"
else
  echo 315532800  # 1980-01-01, the earliest time a zip entry can carry
fi
