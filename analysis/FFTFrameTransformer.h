#pragma once

#include "analysis/FFTFrames.h"
#include "analysis/FFTLevelRange.h"
#include "analysis/FFTResultSet.h"
#include "dsp/AlignedVector.h"
#include "dsp/FFTSession.h"

#include <cstdint>
#include <span>

namespace snv {

// Where the frames of one recorder go and how their powers are scaled.
struct TFFTFrameTarget {
    TFFTLevelMatrix* levels = nullptr;
    double powerScale = 0;        // 2 / (fs S), S the window's sum of squares
    double calibrationFactor = 0; // dB; NaN: the recorder has no levels
};

// Turns frames into rows of levels on the thread that made it: holds that
// thread's FFT session and the frame's input and spectrum, sized once.
class TFFTFrameTransformer {
public:
    // window: N values, kept by reference.
    TFFTFrameTransformer(const TFFTAnalysisSettings& settings, std::span<const double> window);

    bool ready() const { return session_.ready(); }

    // Frame f, whose samples lie in samples[] from sample index samplesStart
    // on: its levels 10 log10(p) + c into row f of the target's matrix, each
    // power p behind a level added to sums[line] and each level to range.  A
    // frame holding a sample that is not finite, or whose transform fails,
    // gets a row of NaN and adds nothing; so does every frame of a recorder
    // without a (finite) calibration factor.
    void transform(std::int64_t f, const float* samples, std::int64_t samplesStart, const TFFTFrameTarget& target,
                   std::span<double> sums, TFFTLevelRange& range);

private:
    bool loadFrame(std::int64_t f, const float* samples, std::int64_t samplesStart);
    bool loadContiguous(const float* s);

    TFFTFrameLayout layout_;
    std::span<const double> window_;
    TFFTSession session_;
    // Aligned, because the FFT library runs its plan only on arrays aligned as
    // its own and copies through any others.
    TAlignedVector<double> x_;
    TAlignedVector<TsnvCplx64f> X_;
};

} // namespace snv
