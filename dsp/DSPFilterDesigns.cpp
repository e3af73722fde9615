#include "dsp/DSP.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace snv {

namespace {

enum class TSectionKind { LowPass, HighPass };

std::optional<TFilterDef> secondOrderSection(double fs, double f0, double Q, TSectionKind kind)
{
    // A non-positive corner or Q would put the poles on or outside the unit circle.
    if (!std::isfinite(fs) || !std::isfinite(f0) || !std::isfinite(Q) || fs <= 0.0 || f0 <= 0.0 ||
        Q <= 0.0 || f0 > fs / 2.0)
        return std::nullopt;
    const double w = f0 * 2.0 * std::numbers::pi / fs;
    const double cosW = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * Q);
    TFilterDef def(3);
    if (kind == TSectionKind::LowPass)
        def.b = {(1.0 - cosW) / 2.0, 1.0 - cosW, (1.0 - cosW) / 2.0};
    else
        def.b = {(1.0 + cosW) / 2.0, -(1.0 + cosW), (1.0 + cosW) / 2.0};
    def.a = {1.0 + alpha, -2.0 * cosW, 1.0 - alpha};
    def.setup();
    return def;
}

std::optional<TFilterDef> bandFilter(double fs, double centerFreq, double edgeRatio, double Q)
{
    if (std::isnan(centerFreq) || std::isnan(fs) || centerFreq > fs / 2.0)
        return std::nullopt;
    return TDSP::combineFilters(TDSP::LPF(fs, centerFreq * edgeRatio, Q),
                                TDSP::HPF(fs, centerFreq / edgeRatio, Q));
}

// Schur-Cohn step-down: every root of a[0] + a[1] z^-1 + ... lies strictly
// inside the unit circle exactly when every reflection coefficient is below 1
// in magnitude.  Long doubles keep the recursion honest near the circle.
bool hasStablePoles(const TEVect& a)
{
    if (a.empty() || a[0] == 0.0)
        return false;
    std::vector<long double> p(a.begin(), a.end());
    while (p.size() > 1 && p.back() == 0.0L)
        p.pop_back();
    const long double p0 = p[0];
    for (long double& v : p)
        v /= p0;
    for (std::size_t n = p.size() - 1; n > 0; --n) {
        const long double k = p[n];
        if (!(std::fabs(k) < 1.0L))
            return false;
        std::vector<long double> next(n);
        for (std::size_t i = 0; i < n; ++i)
            next[i] = (p[i] - k * p[n - i]) / (1.0L - k * k);
        p = std::move(next);
    }
    return true;
}

std::complex<double> polynomialAt(const TEVect& c, std::complex<double> zInv)
{
    std::complex<double> sum = 0.0;
    for (std::size_t k = c.size(); k-- > 0;)
        sum = sum * zInv + c[k];
    return sum;
}

// Scales b so that the filter's gain at f is exactly 1.
void normaliseGainAt(TFilterDef& def, double fs, double f)
{
    const std::complex<double> zInv = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
    const double gain = std::abs(polynomialAt(def.b, zInv) / polynomialAt(def.a, zInv));
    for (double& bk : def.b)
        bk /= gain;
}

// Pole frequencies of the analog A-weighting (20.598997, 107.65265,
// 737.86223 and 12194.217 Hz) as angular frequencies, rad/s.
constexpr double aWeightingPoles[4] = {129.42731529303637, 676.4015487589464, 4636.125122258764,
                                       76618.52508695953};

// Stored design for 48000 Hz.
const TEVect aWeighting48000B = {0.01147155239724,   -0.0248548824653166, 0.0323052801494283,
                                 -0.0555571372813964, 0.233784933167266,  0.392882400411297,
                                 -0.633249911806281,  -0.479494344932334, 0.322061493940389,
                                 0.197659563091056,   0.00299879461389451};
const TEVect aWeighting48000A = {1.0,
                                 -0.925699454182466,
                                 -0.992471193943543,
                                 0.837650096562845,
                                 0.22307303912603,
                                 -0.158404327757755,
                                 0.0184103295763937};

// Stored design for 44100 Hz.  Its original denominator had three real poles
// outside the unit circle (-8.1130, -2.2994, -1.2520) and so diverged; they are
// reflected to 1/p, which leaves the shape of the magnitude response unchanged
// (the gain is set again at 1 kHz).
const TEVect aWeighting44100B = {0.0876123724780696, 2.36570092608062,    12.4787701793635,
                                 15.69685906973,     -23.2706491667066,   -58.0942308188492,
                                 -6.0146204834604,   56.3786213650555,    31.423387338151,
                                 -13.1004688741572,  -14.6282073715532,   -3.24823045080139,
                                 -0.0745445212666291};
const TEVect aWeighting44100A = {1.0,
                                 1.2000159852111931,
                                 -2.3720826602270444,
                                 -3.410489188048249,
                                 1.4373891273535364,
                                 3.2697016140689805,
                                 0.2832945365772969,
                                 -1.108162843803626,
                                 -0.37245565710261874,
                                 0.049368015609095026,
                                 0.024838882651580345,
                                 -0.0009563296462722079,
                                 -0.0003480328687971986};

} // namespace

std::optional<TFilterDef> TDSP::LPF(double fs, double f0, double Q)
{
    return secondOrderSection(fs, f0, Q, TSectionKind::LowPass);
}

std::optional<TFilterDef> TDSP::HPF(double fs, double f0, double Q)
{
    return secondOrderSection(fs, f0, Q, TSectionKind::HighPass);
}

std::optional<TFilterDef> TDSP::thirdOctbandFilter(double fs, double centerFreq)
{
    return bandFilter(fs, centerFreq, std::pow(2.0, 0.16666666666666666), 0.88);
}

std::optional<TFilterDef> TDSP::octbandFilter(double fs, double centerFreq)
{
    return bandFilter(fs, centerFreq, std::sqrt(2.0), 0.77);
}

std::optional<TFilterDef> TDSP::combineFilters(const std::optional<TFilterDef>& def1,
                                               const std::optional<TFilterDef>& def2)
{
    if (!def1 || !def2)
        return std::nullopt;
    TFilterDef def;
    def.b = directConvolve(def1->b, def2->b);
    def.a = directConvolve(def1->a, def2->a);
    // Expanding the product moves clustered poles (a filter combined with
    // itself at low frequencies) by far more than the rounding of its
    // coefficients; refuse a product that would diverge.
    if (hasStablePoles(def1->a) && hasStablePoles(def2->a) && !hasStablePoles(def.a))
        return std::nullopt;
    def.setup();
    return def;
}

std::optional<TFilterDef> TDSP::cubeFilter(const TFilterDef& def)
{
    return combineFilters(def, combineFilters(def, def));
}

std::optional<TFilterDef> TDSP::AWeightingFilter(double fs)
{
    // Pre-warping needs every pole below fs / 2.
    if (!std::isfinite(fs) || aWeightingPoles[3] / fs / 2.0 >= std::numbers::pi / 2.0)
        return std::nullopt;
    double W[4];
    for (int p = 0; p < 4; ++p)
        W[p] = 2.0 * std::tan((aWeightingPoles[p] / fs) / 2.0);
    // s -> 2 (1 - u) / (1 + u), u = z^-1: (s + W) becomes P(u) / (1 + u) with
    // P(u) = 2 (1 - u) + W (1 + u).  The four zeros at s = 0 against the six
    // poles leave (1 + u)^2 in the numerator.
    auto section = [](double w) { return TEVect{2.0 + w, w - 2.0}; };
    TEVect b = {16.0 * W[3] * W[3]};
    for (int i = 0; i < 4; ++i)
        b = directConvolve(b, TEVect{1.0, -1.0});
    for (int i = 0; i < 2; ++i)
        b = directConvolve(b, TEVect{1.0, 1.0});
    TEVect a = {1.0};
    for (int p : {0, 0, 1, 2, 3, 3})
        a = directConvolve(a, section(W[p]));
    TFilterDef def;
    def.b = std::move(b);
    def.a = std::move(a);
    def.normalise();
    normaliseGainAt(def, fs, 1000.0);
    def.setup();
    return def;
}

std::optional<std::vector<float>> TDSP::AWeighting(double fs, std::span<const float> x)
{
    const auto def = AWeightingFilter(fs);
    if (!def)
        return std::nullopt;
    // Its poles crowd near z = 1; sums kept in single precision would swamp
    // the low frequencies with rounding noise, so the filter runs in doubles.
    const std::vector<double> y = applyFilter(*def, std::vector<double>(x.begin(), x.end()));
    return std::vector<float>(y.begin(), y.end());
}

std::optional<TFilterDef> TDSP::AWeighting2Filter(double fs)
{
    TFilterDef def;
    if (fs == 48000.0) {
        def.b = aWeighting48000B;
        def.a = aWeighting48000A;
    } else if (fs == 44100.0) {
        def.b = aWeighting44100B;
        def.a = aWeighting44100A;
    } else {
        return std::nullopt;
    }
    normaliseGainAt(def, fs, 1000.0);
    def.setup();
    return def;
}

std::optional<std::vector<float>> TDSP::AWeighting2(double fs, std::span<const float> x)
{
    const auto def = AWeighting2Filter(fs);
    if (!def)
        return std::nullopt;
    return applyFilter(*def, x);
}

} // namespace snv
