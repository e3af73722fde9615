#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets: small valid files of each
# kind the target reads.  Usage: make-fuzz-seeds.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Little-endian integers as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '%s%s' "$(le16 $(($1 & 65535)))" "$(le16 $((($1 >> 16) & 65535)))"; }

# chunk ID BODY-ESCAPES BODY-LENGTH: the chunk with its pad byte.
chunk() {
    printf '%s%s%s' "$1" "$(le32 "$3")" "$2"
    if (($3 % 2)); then printf '\\x00'; fi
}

# fmt_body TAG CHANNELS RATE BITS
fmt_body() {
    local align=$(($2 * $4 / 8))
    printf '%s%s%s%s%s%s' "$(le16 "$1")" "$(le16 "$2")" "$(le32 "$3")" "$(le32 $(($3 * align)))" \
        "$(le16 $align)" "$(le16 "$4")"
}

# extensible_body SUBFORMAT CHANNELS RATE BITS
extensible_body() {
    local base
    base="$(fmt_body 65534 "$2" "$3" "$4")"
    printf '%s%s%s%s%s' "$base" "$(le16 22)" "$(le16 "$4")" "$(le32 0)" "$(le16 "$1")"
    printf '\\x00\\x00\\x00\\x00\\x10\\x00\\x80\\x00\\x00\\xaa\\x00\\x38\\x9b\\x71'
}

# A ramp of N bytes.
ramp() {
    local i
    for ((i = 0; i < $1; i++)); do printf '\\x%02x' $(((i * 37 + 11) & 255)); done
}

# riff CHUNK-ESCAPES LENGTH > file
riff() { printf '%b' "RIFF$(le32 $((4 + $2)))WAVE$1"; }

# wave FILE TAG CHANNELS RATE BITS DATA-BYTES [extensible]
wave() {
    local body len=16
    if [ "${7:-}" = extensible ]; then body="$(extensible_body "$2" "$3" "$4" "$5")"; len=40
    else body="$(fmt_body "$2" "$3" "$4" "$5")"; fi
    local chunks
    chunks="$(chunk 'fmt ' "$body" $len)$(chunk data "$(ramp "$6")" "$6")"
    riff "$chunks" $((8 + len + 8 + $6 + $6 % 2)) > "$1"
}

out="$root/fuzz/seeds/wav"
mkdir -p "$out"
wave "$out/mono16.wav" 1 1 48000 16 64
wave "$out/stereo24.wav" 1 2 96000 24 96
wave "$out/three32.wav" 1 3 12000 32 96
wave "$out/float.wav" 3 2 44100 32 64
wave "$out/extensible24.wav" 1 2 48000 24 48 extensible
wave "$out/odd8bit.wav" 1 1 8000 8 33

# Chunks around the audio: text "data" inside a LIST before the format, an
# odd-sized chunk with its pad byte, and a chunk after the data.
list="$(chunk LIST "INFOdata$(le32 8)ICMTtext" 20)"
odd="$(chunk junk 'abc' 3)"
fmt="$(chunk 'fmt ' "$(fmt_body 1 1 48000 16)" 16)"
data="$(chunk data "$(ramp 40)" 40)"
tail="$(chunk LIST "INFOISFT$(le32 4)abcd" 16)"
riff "$list$odd$fmt$data$tail" $((28 + 12 + 24 + 48 + 24)) > "$out/chunks.wav"
# An RF64 file: its 32-bit sizes unset, the true ones in its ds64 chunk, and a
# chunk after the data.
le64() { printf '%s%s' "$(le32 "$1")" "$(le32 0)"; }
ds64="$(chunk ds64 "$(le64 0)$(le64 40)$(le64 20)$(le32 0)" 28)"
printf '%b' "RF64$(le32 4294967295)WAVE$ds64${fmt}data$(le32 4294967295)$(ramp 40)$tail" > "$out/rf64.wav"
echo "seeds in $out: $(ls "$out" | wc -l) files"
