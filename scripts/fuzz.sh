#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on
# its seed corpus, one target per core at once.  Usage: fuzz.sh [seconds per target]
# SONIVEL_JOBS sets the number of cores (default: all).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="$root/build/fuzz"
"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSONIVEL_FUZZ=ON -DSONIVEL_SANITIZE=ON -DSONIVEL_BUILD_UI=OFF -DSONIVEL_BUILD_TESTS=OFF -DSONIVEL_BUILD_BENCH=OFF
shopt -s nullglob

# Runs one target on its corpus and leaves its exit status beside its log.
fuzz_one() {
  local target="$1" name corpus seeds status=0
  name="$(basename "$target")"
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#fuzz_}"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  # A per-input timeout: a hanging input is reported at once, not when the
  # total time runs out.
  "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -rss_limit_mb=2048 "$corpus" \
      > "$dir/$name.log" 2>&1 || status=$?
  echo "$status" > "$dir/$name.status"
}

# A target fuzzes on one core, so one runs per core at once: each still gets
# its full time.
parallel="${SONIVEL_JOBS:-$(nproc)}"
targets=()
for target in "$dir"/fuzz/fuzz_*; do
  [ -x "$target" ] && targets+=("$target")
done
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  name="$(basename "$target")"
  echo "-- $name"
  if [ "$(cat "$dir/$name.status")" != 0 ]; then
    tail -50 "$dir/$name.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units' "$dir/$name.log" || true
  fi
done
exit $status
