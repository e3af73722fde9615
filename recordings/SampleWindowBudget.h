#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace snv {

// The most memory the samples of one time window may take when they are
// read for playback or analysis, unless the reader's caller gives another
// budget.  A longer window is refused with a message instead of exhausting
// memory.
inline constexpr std::size_t defaultSampleWindowBudgetBytes = std::size_t(512) << 20;

// Bytes a window of the given number of frames takes: the samples as read
// (bytesPerRawSample each) and as floats.
double sampleWindowBytes(double frames, int bytesPerRawSample);

// The message for a window that needs more than budgetBytes; empty when it
// fits.
std::string sampleWindowBudgetMessage(double frames, int bytesPerRawSample, std::size_t budgetBytes);

} // namespace snv
