#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on
# its seed corpus.  Usage: fuzz.sh [seconds per target]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="$root/build/fuzz"
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONIVEL_FUZZ=ON -DSONIVEL_SANITIZE=ON -DSONIVEL_BUILD_UI=OFF -DSONIVEL_BUILD_TESTS=OFF -DSONIVEL_BUILD_BENCH=OFF
shopt -s nullglob
status=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "-- $name"
  # A per-input timeout: a hanging input is reported at once, not when the
  # total time runs out.
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -rss_limit_mb=2048 "$corpus" \
      > "$dir/$name.log" 2>&1; then
    tail -50 "$dir/$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units' "$dir/$name.log" || true
  fi
done
exit $status
