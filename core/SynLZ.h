#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The SynLZ byte codec used for the number arrays of level files.  A stream is
// a length header (2 bytes below 32768, else 4) followed by groups of a 32-bit
// control word and up to 32 items, each a literal byte or a back reference
// through a 4096-slot table of earlier positions that both sides rebuild.
namespace snv::SynLZ {

// The longest input the header can describe (31 bits).
inline constexpr std::size_t maxInputLength = 0x7FFFFFFF;

// Size of a destination that always holds the compression of n bytes.
std::size_t compressBound(std::size_t n);

// Compresses src into dst and returns the number of bytes written.  dst must
// hold compressBound(src.size()) bytes (std::invalid_argument otherwise); an
// input longer than maxInputLength throws std::length_error.
std::size_t compress(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst);

// The uncompressed length stored in the stream's header.  Throws
// ECompressedDataError when the header is incomplete, or when the length is
// more than a stream of this size could ever produce (so that a corrupt header
// cannot make the caller allocate gigabytes).
std::size_t decompressedSize(std::span<const std::uint8_t> stream);

// The uncompressed length stored in a header at the start of a stream; only
// its first two or four bytes are needed.  Throws ECompressedDataError when
// they are not there.
std::size_t storedLength(std::span<const std::uint8_t> streamStart);

// Decompresses stream into dst, which must be exactly decompressedSize(stream)
// bytes long (std::invalid_argument otherwise), and returns that length.
// Every read and write is bounds-checked: a truncated stream, a reference to
// an empty slot, a match or literal past the stored length, or a stream that
// ends before the stored length is filled throws ECompressedDataError.  dst's
// contents are unspecified after a throw.
std::size_t decompress(std::span<const std::uint8_t> stream, std::span<std::uint8_t> dst);

} // namespace snv::SynLZ
