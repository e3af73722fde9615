#pragma once

#include "core/DateTime.h"

#include <cstdint>

namespace snv {

// Frames of a recording at fs Hz and spans of whole milliseconds, in exact
// arithmetic where fs is a whole number (every WAV rate is): 700 ms at
// 44100 Hz is 30870 frames, which 700 / 1000 * 44100 in floating point
// floors to 30869.

// Floor(millis fs / 1000): the frames in millis, or the frame holding the
// instant millis after the first frame.
std::int64_t framesInMillis(std::int64_t millis, double fs);
// Trunc(frames 1000 / fs): the whole milliseconds that frames last.
std::int64_t millisOfFrames(std::int64_t frames, double fs);

// The frames in the whole milliseconds between a and b (either order); 0
// for a missing time or a rate that is not above 0.
std::int64_t framesBetween(TDateTime a, TDateTime b, double fs);
// start moved by the whole milliseconds that frames last; start itself for a
// rate that is not above 0.
TDateTime timeAfterFrames(TDateTime start, std::int64_t frames, double fs);

} // namespace snv
