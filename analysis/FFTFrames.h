#pragma once

#include "dsp/WindowType.h"

#include <cstdint>
#include <string>

namespace snv {

// The settings of one FFT analysis as the user chose them: window length N
// (a power of two), window kind and overlap in whole percent (0 ... 90).
struct TFFTAnalysisSettings {
    int N = 4096;
    TWindowType windowType = TWindowType::Blackman;
    int overlapPercent = 50;

    // The overlap as a fraction: "50%" gives 0.5.
    double overlapFraction() const { return overlapPercent / 100.0; }
    // "50%".
    std::string overlapText() const;
    // The window kind as the FFT window lists it ("Blackman-Harris" ...).
    std::string windowTypeText() const;
    // N/2: the FFT lines kept per frame.
    int lines() const { return N / 2; }
};

// The frames of L samples analysed with windows of N samples overlapping by
// the fraction ov: frame f covers the samples Trunc(f N (1 - ov) + k) for
// k = 0 ... N - 1.  The count is Trunc((L div N - 1) / (1 - ov)) + 1, less
// any trailing frame whose last sample would lie beyond the L samples (the
// double arithmetic can round a count up by one); 0 when L < N.
class TFFTFrameLayout {
public:
    TFFTFrameLayout(int N, double overlapFraction) : N_(N), step_(1.0 - overlapFraction) {}
    explicit TFFTFrameLayout(const TFFTAnalysisSettings& s) : TFFTFrameLayout(s.N, s.overlapFraction()) {}

    std::int64_t frameCount(std::int64_t L) const;
    // f N (1 - ov), not rounded.
    double frameStart(std::int64_t f) const { return static_cast<double>(f * N_) * step_; }
    // The sample of frame f at position k.
    std::int64_t sampleIndex(std::int64_t f, int k) const;
    int N() const { return N_; }

private:
    int N_;
    double step_;
};

// The window kinds' texts in their list order.
std::string windowTypeText(TWindowType type);

} // namespace snv
