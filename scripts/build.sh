#!/usr/bin/env bash
# Configures and builds one build folder.  Usage: build.sh <folder> [cmake options...]
# SONIVEL_JOBS sets the number of parallel compile jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "${SONIVEL_JOBS:-$(nproc)}"
