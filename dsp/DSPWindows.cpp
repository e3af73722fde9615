#include "dsp/DSP.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

// The modified Bessel function of the first kind of order 0, by its power
// series, whose terms all are positive.
double besselI0(double x)
{
    const double quarterSquare = x * x / 4;
    double term = 1, sum = 1;
    for (int k = 1; k < 1000 && term > sum * 1e-18; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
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

std::vector<double> TDSP::kaiserBesselDerivedWindow(int len, double alpha)
{
    if (len <= 0 || len % 2 != 0)
        return {};
    const auto half = static_cast<std::size_t>(len / 2);
    const double beta = std::numbers::pi * alpha;
    std::vector<double> kaiser(half + 1);
    for (std::size_t j = 0; j <= half; ++j) {
        const double r = 2.0 * static_cast<double>(j) / static_cast<double>(half) - 1.0;
        kaiser[j] = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r)));
    }
    double total = 0;
    for (double v : kaiser)
        total += v;
    std::vector<double> w(static_cast<std::size_t>(len));
    double running = 0;
    for (std::size_t n = 0; n < half; ++n) {
        running += kaiser[n];
        w[n] = std::sqrt(running / total);
        w[w.size() - 1 - n] = w[n];
    }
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
