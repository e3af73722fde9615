#!/usr/bin/env bash
# Installs what Sonivel needs, builds it and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
echo "Building Sonivel: the first build takes several minutes, later ones seconds."
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DSONIVEL_BUILD_TESTS=OFF -DSONIVEL_BUILD_BENCH=OFF
program="$root/build/release/ui/Sonivel"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
fi
echo "Built $program"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
else
  echo "No display found: starting Sonivel on a virtual display (xvfb-run)."
  echo "On a desktop, run $program directly."
  exec xvfb-run -a "$program"
fi
