#pragma once

#include <span>

namespace snv {

// DC-blocking first-order high-pass y[n] = a y[n-1] + x[n] - x[n-1] that runs
// across the chunks of one signal.
struct TStatefulLeakyDifferentiator {
    double prevX = 0.0;  // the last input sample seen
    double prevY = 0.0;  // the last output sample

    // Starts on the first chunk: prevX := x[0] (0 for an empty chunk), prevY := 0.
    void init(std::span<const double> x);
    // Filters x in place.  A NaN input makes every later output NaN.
    void process(double a, std::span<double> x);
};

} // namespace snv
