#include "dsp/FilterDef.h"

#include <algorithm>
#include <stdexcept>

namespace snv {

TFilterDef::TFilterDef(int numCoefficients)
{
    if (numCoefficients < 0)
        throw std::invalid_argument("A filter cannot have a negative number of coefficients.");
    b.assign(static_cast<std::size_t>(numCoefficients), 0.0);
    a.assign(static_cast<std::size_t>(numCoefficients), 0.0);
}

int TFilterDef::taps() const
{
    return static_cast<int>(std::max(a.size(), b.size()));
}

void TFilterDef::setup()
{
    oneOverA0 = a.empty() ? 0.0 : 1.0 / a[0];
    hiA = static_cast<std::int32_t>(a.size()) - 1;
    hiB = static_cast<std::int32_t>(b.size()) - 1;
}

void TFilterDef::normalise()
{
    if (a.empty())
        return;
    const double a0 = a[0];
    for (std::size_t k = 1; k < a.size(); ++k)
        a[k] /= a0;
    for (double& bk : b)
        bk /= a0;
    a[0] = 1.0;
}

} // namespace snv
