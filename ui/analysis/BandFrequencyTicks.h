#pragma once

#include "core/FormatSettings.h"
#include "core/ThirdOctaveBands.h"

#include <string>
#include <vector>

namespace snv {

// A labelled tick of a frequency axis: the band's exact centre, Hz, and its
// nominal frequency as text ("31.5", "125", "1k", "16k").
struct TFrequencyTick {
    double freq = 0;
    std::string text;
};

// Ticks at the octave bands (nominal 1 kHz times a power of two) of the
// layout, every second octave when more than maxTicks would be drawn.
std::vector<TFrequencyTick> octaveBandTicks(const TThirdOctaveBands& bands, int maxTicks,
                                            const TFormatSettings& format = TFormatSettings{});

// A nominal frequency as a short label: kHz with a "k" from 1000 Hz up.
std::string shortFrequencyText(double nominalHz, const TFormatSettings& format = TFormatSettings{});

} // namespace snv
