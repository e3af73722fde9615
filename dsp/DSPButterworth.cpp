#include "dsp/DSP.h"

#include <cmath>
#include <numbers>

namespace snv {

namespace {

enum class TPassKind { LowPass, HighPass };

bool butterworthRequestIsValid(double fs, double fc, int order)
{
    // Refuses what would give an unstable or meaningless cascade.
    if (!std::isfinite(fs) || !std::isfinite(fc) || fs <= 0.0 || fc <= 0.0)
        return false;
    if (fc > fs / 2.0)
        return false;
    return order >= 0 && order % 2 == 0 && order <= TDSP::maxButterworthOrder;
}

// Pre-warped analog poles mapped to the z-plane by the bilinear transform;
// stage 0 holds the pole pair nearest the real axis (lowest Q).
std::optional<TCascadeBiquadDef> butterworth(double fs, double fc, int order, TPassKind kind)
{
    if (!butterworthRequestIsValid(fs, fc, order))
        return std::nullopt;
    const int numStages = order / 2;
    TCascadeBiquadDef def(numStages);
    const double wa = fs * 2.0 * std::tan(fc * std::numbers::pi / fs);
    const double t2 = 2.0 * fs;
    for (int i = 1; i <= numStages; ++i) {
        const double theta = (2.0 * i - 1.0) * std::numbers::pi / (2.0 * order);
        const double re = -wa * std::sin(theta);
        const double im = wa * std::cos(theta);
        const int s = numStages - i;
        const double e = (t2 - re) * (t2 - re) + im * im;
        const double d = ((t2 + re) * (t2 - re) - im * im) / e;
        const double c = im * 4.0 * fs / e;
        def.A[0][s] = 1.0;
        def.A[1][s] = -2.0 * d;
        def.A[2][s] = d * d + c * c;
        if (kind == TPassKind::LowPass) {
            const double g = (def.A[1][s] + 1.0 + def.A[2][s]) / 4.0;
            def.B[0][s] = g;
            def.B[1][s] = 2.0 * g;
            def.B[2][s] = g;
        } else {
            const double g = (1.0 - def.A[1][s] + def.A[2][s]) / 4.0;
            def.B[0][s] = g;
            def.B[1][s] = -2.0 * g;
            def.B[2][s] = g;
        }
    }
    def.setup();
    return def;
}

} // namespace

std::optional<TCascadeBiquadDef> TDSP::biquadLPButter(double fs, double fc, int order)
{
    return butterworth(fs, fc, order, TPassKind::LowPass);
}

std::optional<TCascadeBiquadDef> TDSP::biquadHPButter(double fs, double fc, int order)
{
    return butterworth(fs, fc, order, TPassKind::HighPass);
}

} // namespace snv
