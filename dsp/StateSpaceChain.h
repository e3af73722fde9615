#pragma once

#include "dsp/BiquadKernel.h"

#include <cstddef>
#include <span>
#include <vector>

namespace snv {

// Biquad sections in series as one linear system, s' = A s + B u and
// y = C s + D u, each section in a state basis where its rounding stays at
// the size of its signals.  A pair of complex poles on the low-frequency
// side runs in the coupled form (the state turns by the poles' angle and
// shrinks by their radius), so that poles close to 1, such as those of a
// 10 Hz high-pass at 576 kHz, do not magnify every rounding of the state
// a million times as the direct forms do.  A first-order section (b2 and a2
// zero, as the DC blocker) has one state; any other section runs in the
// transposed direct form.  The sections keep the designed response: their
// parameters come from the coefficients in extended precision.
//
// The system is stepped in extended precision only; block forms that run in
// double precision (TBlockFilter, TBlockDecimator) are built from its unit
// responses.
class TStateSpaceChain {
public:
    explicit TStateSpaceChain(const std::vector<detail::TBiquadCoeffs>& sections);

    std::size_t stateSize() const { return stateSize_; }
    std::size_t numSections() const { return sections_.size(); }

    // One input through every section; state (stateSize() values) moves on.
    // Returns the last section's output (the input for no sections).
    long double step(std::span<long double> state, long double u) const;

    // One column of a block form over outputs.size() inputs: from a unit
    // value of the state's element j (j < stateSize()), or from rest with a
    // unit input at step j - stateSize() and zero at the others.
    // outputs[k] := the output at step k; state := the state after the last.
    void unitResponse(std::size_t j, std::span<long double> outputs, std::span<long double> state) const;

private:
    struct TSection {
        std::size_t order = 0;  // 1 or 2 states
        long double a[2][2] = {};
        long double b[2] = {};
        long double c[2] = {};
        long double d = 0;
    };
    static TSection realise(const detail::TBiquadCoeffs& k);

    std::vector<TSection> sections_;
    std::size_t stateSize_ = 0;
};

// A first-order DC blocker y = a y[n-1] + x - x[n-1] as a section.
detail::TBiquadCoeffs dcBlockerStage(double a);

} // namespace snv
