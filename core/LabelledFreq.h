#pragma once

#include <array>
#include <string>

namespace snv {

// A labelled tick of logarithmic frequency axes.
struct TLabelledFreq {
    double f;
    std::string name;
};

// 1 Hz to 1 MHz in octaves ("1Hz" ... "1kHz" ... "1MHz").
extern const std::array<TLabelledFreq, 21> labelledFreqs;

} // namespace snv
