#pragma once

#include "recordings/WAVInfo.h"
#include "recordings/WAVInputFile.h"

namespace snv {

// Walks the RIFF chunks of a WAVE file for its "fmt " and "data" chunks.  On
// success sets audioFormat, channels, fs, bits, nSamples, samplesOffset and
// dataSize of info and returns true; otherwise info is left as it was.
// Refused: no RIFF/RF64 WAVE header, a missing or truncated format chunk, no
// data chunk, no channels or more than 255, fewer than 8 bits per sample.
// An unsupported format is not refused here (TWAVInfo::canHandle tells).
// An RF64 file's data size comes from its ds64 chunk; a data size left unset
// (0xFFFFFFFF) otherwise runs to the end of the file.
bool scanWAVHeader(const TWAVInputFile& file, TWAVInfo& info);

// Bytes per sample in the sample buffers: 4 for float and 32-bit, 3 for
// 24-bit, 2 for any other depth.
int bytesPerStoredSample(const TWAVInfo& info);

} // namespace snv
