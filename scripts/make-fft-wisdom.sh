#!/usr/bin/env bash
# Makes the FFTW wisdom the FFT library carries, fftlib/FFTWisdom.inc: builds
# the tool in a build folder of its own (or the one given) and runs it.  The
# wisdom holds the algorithms FFTW timed fastest on this machine; make it on
# the machine kind the program runs on, with nothing else running on the
# core, e.g. `taskset -c 2 scripts/make-fft-wisdom.sh`.  Usage:
# make-fft-wisdom.sh [folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/wisdom}"
cmake -S "$root" -B "$dir" -G Ninja -DSONIVEL_BUILD_UI=OFF -DSONIVEL_BUILD_TESTS=OFF -DSONIVEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target snv_fft_wisdom >/dev/null
"$dir/fftlib/wisdom/snv_fft_wisdom" >"$root/fftlib/FFTWisdom.inc.new"
mv "$root/fftlib/FFTWisdom.inc.new" "$root/fftlib/FFTWisdom.inc"
echo "wrote $root/fftlib/FFTWisdom.inc"
