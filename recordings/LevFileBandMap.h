#pragma once

#include "core/ThirdOctaveBands.h"
#include "dsp/CascadeBiquadDef.h"

#include <cstdint>
#include <vector>

namespace snv {

// Which band each line of the level computation's two transforms feeds, and
// the crossover band below which band levels come from the decimated path.
struct TLevFileBandMap {
    std::vector<std::int32_t> fftInds;             // N/2 lines of the full-rate FFT; -1: none
    std::vector<std::int32_t> downsampledfftInds;  // N/2 lines of the decimated FFT; -1: none
    // First band taken from the full-rate path; 0 when every band is.
    std::int32_t fftCrossoverInd = 0;

    // Lines are assigned to the band whose edges hold them (lower edge
    // included) among the bands whose upper edge lies below fs/2.  The
    // crossover is the first band from index 1 up with at least
    // minNumFFTLinesInBand full-rate lines, lowered to the first band the
    // decimated path cannot carry (decimatedPathCarries).
    static TLevFileBandMap build(const TThirdOctaveBands& bands, double fs, int N, int D,
                                 int minNumFFTLinesInBand, const TCascadeBiquadDef& antiAlias);
};

// Loss in dB of the cascade at frequency f (positive for attenuation).
double cascadeLossdB(const TCascadeBiquadDef& def, double fs, double f);

// A band can be taken from the decimated path when the anti-alias filter
// costs less than this at its upper edge.
inline constexpr double maxDecimatedBandEdgeLossdB = 0.1;

// The decimation factor of the low-band path: the table's factor, and above
// the table's last midpoint (788000 Hz), where the table gives none, the
// factor of its top rows.
std::int32_t levelDecimateFactor(std::int32_t fs);

} // namespace snv
