#include "dsp/StatefulLeakyDifferentiator.h"

namespace snv {

void TStatefulLeakyDifferentiator::init(std::span<const double> x)
{
    prevX = x.empty() ? 0.0 : x[0];
    prevY = 0.0;
}

void TStatefulLeakyDifferentiator::process(double a, std::span<double> x)
{
    if (x.empty())
        return;
    double xPrev = prevX;
    double y = prevY;
    for (double& v : x) {
        const double in = v;
        y = (a * y + in) - xPrev;
        xPrev = in;
        v = y;
    }
    prevX = xPrev;
    prevY = y;
}

} // namespace snv
