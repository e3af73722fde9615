#pragma once

#include "dsp/CascadeBiquadDef.h"
#include "dsp/BlockDecimator.h"
#include "dsp/CascadeBiquadFilter.h"

#include <optional>
#include <span>
#include <vector>

namespace snv {

// Low-pass filters successive chunks through an anti-alias cascade that keeps
// its state, and keeps every downsampleBy-th filtered sample of each chunk,
// counted from the chunk's first sample.  Only the kept samples are computed
// (see TBlockDecimator); they agree with filtering every sample to rounding.
class TStatefulDownsample {
public:
    // 16th-order Butterworth low-pass at 0.425 times the decimated rate.
    static std::optional<TCascadeBiquadDef> antialiasForDownsampleBy(double fs, int aDownsampleBy);

    // Throws std::invalid_argument when aDownsampleBy < 1, inLength < 0 or
    // fs gives no anti-alias design.
    TStatefulDownsample(double fs, int aDownsampleBy, int inLength);

    // x holds at most inLength samples; result[i] := filtered x[i * downsampleBy]
    // for every i of result, which the caller sizes (normally to
    // length(x) div downsampleBy).  Throws std::invalid_argument when x is
    // longer than inLength or result reaches past x.  Allocates nothing.
    void downsampleByN(std::span<const double> x, std::span<double> result);

    int downsampleBy() const { return downsampleBy_; }
    const TCascadeBiquadFilter& filter() const { return filter_; }

private:
    TCascadeBiquadFilter filter_;  // the design; its state is not used
    TBlockDecimator decimator_;
    std::size_t inLength_;
    int downsampleBy_;
};

} // namespace snv
