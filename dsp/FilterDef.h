#pragma once

#include <cstdint>
#include <vector>

namespace snv {

// Coefficient containers of the filter designs.
using TEVect = std::vector<double>;
using TEMatrix = std::vector<TEVect>;

// One direct-form IIR filter:
//   H(z) = (b[0] + b[1] z^-1 + ... + b[hiB] z^-hiB) / (a[0] + a[1] z^-1 + ... + a[hiA] z^-hiA)
class TFilterDef {
public:
    TFilterDef() = default;
    // Sizes b and a to numCoefficients zeros each (the number of coefficients,
    // not the filter order).  Throws std::invalid_argument when negative.
    explicit TFilterDef(int numCoefficients);

    TEVect b;
    TEVect a;
    double oneOverA0 = 0.0;
    std::int32_t hiA = 0;
    std::int32_t hiB = 0;

    // The larger of the two coefficient counts.
    int taps() const;
    // oneOverA0 := 1 / a[0]; hiA, hiB := last indexes of a and b.
    void setup();
    // Divides a[1..] and then every b[k] by a[0], then sets a[0] := 1.
    void normalise();
};

} // namespace snv
