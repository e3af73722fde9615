#include "dsp/StateSpaceChain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace snv {

namespace {

using LD = long double;

// p - x y with the product split exactly into doubles, x y = hi + lo.  Where
// p and hi nearly cancel, as for poles close to 1, p - hi is exact, so only
// the digits that remain are rounded.
LD minusProduct(double p, double x, double y)
{
    const double hi = x * y;
    const double lo = std::fma(x, y, -hi);
    return (static_cast<LD>(p) - hi) - lo;
}

} // namespace

TStateSpaceChain::TSection TStateSpaceChain::realise(const detail::TBiquadCoeffs& k)
{
    TSection s;
    s.d = k.b0;
    // The strictly proper part (r z + q) / (z^2 + a1 z + a2) left after the
    // direct term b0.
    const LD r = minusProduct(k.b1, k.b0, k.a1);
    const LD q = minusProduct(k.b2, k.b0, k.a2);
    if (k.a2 == 0 && k.b2 == 0) {
        s.order = 1;
        s.a[0][0] = -static_cast<LD>(k.a1);
        s.b[0] = r != 0 ? std::fabs(r) : 1;
        s.c[0] = r / s.b[0];
        return s;
    }
    s.order = 2;
    const LD sigma = -static_cast<LD>(k.a1) / 2;
    const LD omegaSquared = minusProduct(k.a2, k.a1 / 2, k.a1 / 2);  // a2 - a1^2 / 4
    if (omegaSquared > 0 && sigma > 0) {
        const LD omega = std::sqrt(omegaSquared);
        const LD c1 = r;
        const LD c2 = (q + r * sigma) / omega;
        // Input and output vectors of equal length.
        LD scale = std::sqrt(std::sqrt(c1 * c1 + c2 * c2));
        if (scale == 0)
            scale = 1;
        s.a[0][0] = sigma;
        s.a[0][1] = -omega;
        s.a[1][0] = omega;
        s.a[1][1] = sigma;
        s.b[0] = scale;
        s.c[0] = c1 / scale;
        s.c[1] = c2 / scale;
        return s;
    }
    s.a[0][0] = -static_cast<LD>(k.a1);
    s.a[0][1] = 1;
    s.a[1][0] = -static_cast<LD>(k.a2);
    s.b[0] = r;
    s.b[1] = q;
    s.c[0] = 1;
    return s;
}

TStateSpaceChain::TStateSpaceChain(const std::vector<detail::TBiquadCoeffs>& sections)
{
    for (const detail::TBiquadCoeffs& k : sections) {
        sections_.push_back(realise(k));
        stateSize_ += sections_.back().order;
    }
}

long double TStateSpaceChain::step(std::span<long double> state, long double u) const
{
    if (state.size() != stateSize_)
        throw std::invalid_argument("State of another size than the chain's.");
    LD* s = state.data();
    LD v = u;
    for (const TSection& sec : sections_) {
        if (sec.order == 1) {
            const LD y = sec.d * v + sec.c[0] * s[0];
            s[0] = sec.a[0][0] * s[0] + sec.b[0] * v;
            v = y;
        } else {
            const LD y = sec.d * v + (sec.c[0] * s[0] + sec.c[1] * s[1]);
            const LD s0 = sec.a[0][0] * s[0] + sec.a[0][1] * s[1] + sec.b[0] * v;
            const LD s1 = sec.a[1][0] * s[0] + sec.a[1][1] * s[1] + sec.b[1] * v;
            s[0] = s0;
            s[1] = s1;
            v = y;
        }
        s += sec.order;
    }
    return v;
}

void TStateSpaceChain::unitResponse(std::size_t j, std::span<long double> outputs,
                                    std::span<long double> state) const
{
    std::fill(state.begin(), state.end(), 0.0L);
    if (j < stateSize_)
        state[j] = 1;
    for (std::size_t k = 0; k < outputs.size(); ++k)
        outputs[k] = step(state, j >= stateSize_ && k == j - stateSize_ ? 1.0L : 0.0L);
}

detail::TBiquadCoeffs dcBlockerStage(double a) { return {1.0, -1.0, 0.0, -a, 0.0}; }

} // namespace snv
