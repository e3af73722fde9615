#include "dsp/WeightingFormulas.h"

#include <cmath>

namespace snv {

namespace {

// 12200^2, formed in single precision (exact: 148840000).
constexpr double poleSquared12200 = static_cast<double>(12200.0f * 12200.0f);

double hyp(double x, double y) { return std::hypot(x, y); }

double sq(double x) { return x * x; }

} // namespace

double aWeightingGain(double f)
{
    const double num = f * f * f * f * poleSquared12200;
    const double den = sq(hyp(f, 20.6)) * hyp(f, 107.7) * hyp(f, 737.9) * sq(hyp(f, 12200.0));
    return 20.0 * std::log10(num / den) + 2.0;
}

double cWeightingGain(double f)
{
    const double num = f * f * poleSquared12200;
    const double den = sq(hyp(f, 20.6)) * sq(hyp(f, 12200.0));
    return 20.0 * std::log10(num / den) + 0.06;
}

double marineMammalRatio(double f, double a, double b, double f1kHz, double f2kHz)
{
    const double x = f / 1000.0;
    const double r1 = x / f1kHz;
    const double r2 = x / f2kHz;
    return std::pow(r1, 2.0 * a) / (std::pow(r1 * r1 + 1.0, a) * std::pow(r2 * r2 + 1.0, b));
}

} // namespace snv
