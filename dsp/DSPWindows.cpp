#include "dsp/DSP.h"

#include <cmath>

namespace snv {

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double fourPi = 12.566370614359172;
constexpr double sixPi = 18.84955592153876;

double windowValue(TWindowType winType, double i, double n)
{
    switch (winType) {
    case TWindowType::Blackman:
        return 0.35875 - 0.48829 * std::cos(i * twoPi / n) + 0.14128 * std::cos(i * fourPi / n) -
               0.01168 * std::cos(i * sixPi / n);
    case TWindowType::Hamming:
        return 0.54 - 0.46 * std::cos(i * twoPi / n);
    case TWindowType::Hann:
        return (1.0 - std::cos(i * twoPi / n)) * 0.5;
    case TWindowType::Triangular:
        return 1.0 - std::fabs((i - n / 2.0) / (n / 2.0));
    case TWindowType::Gaussian: {
        const double x = (i - n / 2.0) / (n / 4.0);
        return std::exp(-0.5 * x * x);
    }
    case TWindowType::Boxcar:
        return 1.0;
    }
    return 0.0;
}

bool isKnownKind(TWindowType winType)
{
    switch (winType) {
    case TWindowType::Blackman:
    case TWindowType::Hamming:
    case TWindowType::Hann:
    case TWindowType::Triangular:
    case TWindowType::Gaussian:
    case TWindowType::Boxcar:
        return true;
    }
    return false;
}

} // namespace

std::vector<double> TDSP::analysisWindow(int len, TWindowType winType)
{
    if (len <= 0)
        return {};
    std::vector<double> w(static_cast<std::size_t>(len));
    if (len == 1) {
        // Every kind peaks at 1 in its centre, which is all a one-point window
        // holds; the formulas would divide zero by zero.
        w[0] = isKnownKind(winType) ? 1.0 : 0.0;
        return w;
    }
    const double n = len - 1;
    for (int i = 0; i < len; ++i)
        w[static_cast<std::size_t>(i)] = windowValue(winType, i, n);
    return w;
}

double TDSP::dBReductionDueToWindow(std::span<const double> window)
{
    double sum = 0.0;
    for (double w : window)
        sum += w * w;
    return 10.0 * std::log10(sum / static_cast<double>(window.size()));
}

} // namespace snv
