#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snv {

// The channel, recorder id and start time entered for a recording whose file
// name lacks them.
struct TWAVMeta {
    std::int32_t activeChannel = 0;
    std::string hydrophoneId;
    TDateTime startTime = nullDate;
};

// One signed 24-bit little-endian sample; a the lowest byte.
struct TInteger24 {
    std::uint8_t a = 0, b = 0, c = 0;

    constexpr std::int32_t value() const
    {
        const std::uint32_t raw = (std::uint32_t(c) << 24) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 8);
        return static_cast<std::int32_t>(raw) >> 8;
    }
    constexpr operator std::int32_t() const { return value(); }
};
static_assert(sizeof(TInteger24) == 3);

using TInteger24Array = std::vector<TInteger24>;
using TDateTimeDynArray = std::vector<TDateTime>;

// The ordinal is the WAV format tag: 1 integer PCM, 3 IEEE float.
enum class TWAVAudioFormat { Invalid = 0, PCM = 1, NotUsed1 = 2, IEEE754Float = 3 };

enum class TWAVReadError { TNone, TFileNotFound, TWAVHeaderError, TReadFileError, TNotInTimeRange };

} // namespace snv
