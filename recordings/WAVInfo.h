#pragma once

#include "core/DateTime.h"
#include "core/WAVTypes.h"

#include <cstdint>
#include <string>

namespace snv {

// What the header and the file name of a WAV recording tell.
struct TWAVInfo {
    std::int64_t nSamples = 0;     // frames in the data chunk
    std::int32_t channels = -1;
    std::int32_t fs = -1;          // Hz
    std::int32_t bits = -1;        // bits per sample (container size)
    std::int32_t activeChannel = 0; // 0-based; below 0: all channels (window reads only)
    std::int32_t audioFormat = 0;  // WAV format tag, extensible PCM/float given as 1/3
    std::int64_t samplesOffset = 0; // byte offset of the first sample
    TDateTime startTime = nullDate;
    std::string hydrophoneID;      // at most maxHydrophoneIDLength characters
    std::int64_t dataSize = 0;     // bytes of the data chunk that the file really holds

    static constexpr std::size_t maxHydrophoneIDLength = 255;

    // Forgets the format; keeps channel, id, start time and offsets.
    void clear();
    // 16, 24 or 32-bit integer PCM, or 32-bit float.
    bool canHandle() const;
    TWAVAudioFormat format() const { return static_cast<TWAVAudioFormat>(audioFormat); }
};

} // namespace snv
