#pragma once

#include "dsp/BiquadKernel.h"
#include "dsp/CascadeBiquadDef.h"

#include <optional>
#include <span>
#include <vector>

namespace snv {

// Runs a biquad cascade over successive chunks of one signal, keeping every
// stage's last two inputs and outputs, so that chunked filtering gives exactly
// the samples of filtering in one piece.  Starts at rest.  A cascade with no
// stages (from a design that was refused, or order 0) passes samples through
// unchanged.  Chunks may have any length, 0 included.
class TCascadeBiquadFilter {
public:
    // Takes the definition; none gives an empty cascade.  Throws
    // std::invalid_argument for a malformed definition (coefficient rows not
    // 3 x numBiquads, or a stage with A[0] = 0 or not finite).  Stages whose
    // A[0] is not 1 are normalised.
    explicit TCascadeBiquadFilter(std::optional<TCascadeBiquadDef> aDef);

    const TCascadeBiquadDef& def() const { return def_; }
    int numStages() const { return def_.numBiquads; }
    // The stages' coefficients, normalised (A[0] = 1), stage 0 first.
    const std::vector<detail::TBiquadCoeffs>& stageCoeffs() const { return coeffs_; }

    // Every stage, stage 0 first, from x into result (same length; result may
    // be x itself but must not otherwise overlap it).  Allocates nothing.
    void applyCascadeFilter(std::span<const double> x, std::span<double> result);
    // The same into a new array.
    std::vector<double> applyCascadeFilter(std::span<const double> x);

    // Stage ind alone from x into result (same length, same aliasing rule),
    // sharing the stage's state with applyCascadeFilter.
    void applyFilterInPlace(std::span<const double> x, int ind, std::span<double> result);
    std::vector<double> applyFilter(std::span<const double> x, int ind);
    // Stage ind on single-precision samples: arithmetic in doubles, outputs
    // rounded to single precision; the stage has a separate state for it.
    std::vector<float> applyFilter(std::span<const float> x, int ind);

private:
    std::size_t stageIndex(int ind) const;

    TCascadeBiquadDef def_;
    std::vector<detail::TBiquadCoeffs> coeffs_;
    std::vector<detail::TBiquadState> state_;        // double-precision operations
    std::vector<detail::TBiquadState> stateSingle_;  // single-precision operation
};

} // namespace snv
