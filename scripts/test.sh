#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test.
# Usage: test.sh [build folder] [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/test}"; shift || true
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$dir" "$@"
mkdir -p -m 0700 "${XDG_RUNTIME_DIR:=/tmp/sonivel-runtime-$(id -u)}"
export XDG_RUNTIME_DIR
cd "$dir"
ctest --output-on-failure -j "$(nproc)" --timeout 600
