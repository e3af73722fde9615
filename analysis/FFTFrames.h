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
// p whole percent: frame f covers the samples Trunc(f N (100 - p) / 100) + k
// for k = 0 ... N - 1, and there are Trunc((L div N - 1) 100 / (100 - p)) + 1
// of them; 0 when L < N.  Worked out in integers: in floating point
// 1 - 0.9 is a hair below 0.1, which starts every fifth frame of a 90 %
// overlap a sample early, and 1 - 0.7 a hair above 0.3, which drops the last
// frame of 10 windows' samples at 70 %.
class TFFTFrameLayout {
public:
    TFFTFrameLayout(int N, int overlapPercent) : N_(N), hopPercent_(100 - overlapPercent) {}
    explicit TFFTFrameLayout(const TFFTAnalysisSettings& s) : TFFTFrameLayout(s.N, s.overlapPercent) {}

    std::int64_t frameCount(std::int64_t L) const;
    // The first sample of frame f (f >= 0).
    std::int64_t firstSample(std::int64_t f) const { return f * N_ * hopPercent_ / 100; }
    // The sample of frame f at position k.
    std::int64_t sampleIndex(std::int64_t f, int k) const { return firstSample(f) + k; }
    int N() const { return N_; }

private:
    int N_;
    std::int64_t hopPercent_; // 100 - the overlap in percent
};

// The window kinds' texts in their list order.
std::string windowTypeText(TWindowType type);

} // namespace snv
