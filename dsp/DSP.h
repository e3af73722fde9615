#pragma once

#include "core/Progress.h"
#include "dsp/CascadeBiquadDef.h"
#include "dsp/FilterDef.h"
#include "dsp/WindowType.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace snv {

// Stateless filter toolbox: designs, analysis windows and whole-array filtering.
// A design that cannot be made returns std::nullopt.
class TDSP {
public:
    TDSP() = delete;

    // ---- Butterworth cascades -------------------------------------------
    // Low-/high-pass Butterworth of an even order 0..20 as order/2 second-order
    // stages, lowest-Q stage first, unity gain at 0 Hz (low-pass) or fs/2
    // (high-pass).  None for a NaN, infinite or non-positive rate or corner, a
    // corner above fs/2, an odd, negative or larger order.  Order 0 gives a
    // cascade with no stages.
    static std::optional<TCascadeBiquadDef> biquadLPButter(double fs, double fc, int order);
    static std::optional<TCascadeBiquadDef> biquadHPButter(double fs, double fc, int order);
    static constexpr int maxButterworthOrder = 20;

    // ---- Analysis windows ----------------------------------------------
    // Symmetric window of len points (ends included).  A one-point window is 1.
    static std::vector<double> analysisWindow(int len, TWindowType winType);
    // Power loss of a window, 10 log10(sum w^2 / N) dB; NaN for an empty one.
    static double dBReductionDueToWindow(std::span<const double> window);
    // Kaiser-Bessel-derived window of an even len (empty otherwise): its
    // first half is the square root of the running sum of a Kaiser window of
    // len/2 + 1 points with parameter pi alpha, over that window's whole sum,
    // and the second half mirrors it.  Overlapped by half its length, the
    // squares of two neighbouring copies sum to 1 at every point.
    static std::vector<double> kaiserBesselDerivedWindow(int len, double alpha);

    // ---- Leaky differentiator (DC blocker), in place -----------------------
    // y[i] = p y[i-1] + x[i] - x[i-1], y[0] = x[0]; steps touching a NaN are skipped.
    static void leakyDifferentiator(double p, std::span<double> x);
    // Each step in doubles, stored rounded to single precision.  With a
    // progress, its position advances every 5,000,000 samples.
    static void leakyDifferentiator(double p, std::span<float> x, IProgress* pb = nullptr);

    // ---- Second-order sections and band-pass designs ---------------------
    // Audio-cookbook second-order sections, not normalised (a[0] = 1 + alpha).
    // None when a value is NaN, f0 > fs/2, or fs, f0 or Q is not positive.
    static std::optional<TFilterDef> LPF(double fs, double f0, double Q);
    static std::optional<TFilterDef> HPF(double fs, double f0, double Q);
    // A low-pass at the band's upper edge in series with a high-pass at its lower edge.
    static std::optional<TFilterDef> thirdOctbandFilter(double fs, double centerFreq);
    static std::optional<TFilterDef> octbandFilter(double fs, double centerFreq);
    // The two filters in series (polynomial products); none when either is
    // none, or when two stable filters expand to an unstable product.
    static std::optional<TFilterDef> combineFilters(const std::optional<TFilterDef>& def1,
                                                    const std::optional<TFilterDef>& def2);
    // The filter three times in series; none when the product is unstable
    // (low-frequency band filters: use applyFilter3Times instead).
    static std::optional<TFilterDef> cubeFilter(const TFilterDef& def);

    // ---- A-weighting -----------------------------------------------------
    // Bilinear transform of the analog A-weighting with pre-warped poles,
    // normalised to 0 dB at 1 kHz.  None unless fs lies above twice the
    // highest pole frequency (24388.434 Hz), where the pre-warping fails.
    // AWeighting filters in doubles and rounds the outputs to singles.
    static std::optional<TFilterDef> AWeightingFilter(double fs);
    static std::optional<std::vector<float>> AWeighting(double fs, std::span<const float> x);
    // Stored A-weighting filters for 48000 Hz and 44100 Hz exactly, normalised
    // to 0 dB at 1 kHz; none at any other rate.
    static std::optional<TFilterDef> AWeighting2Filter(double fs);
    static std::optional<std::vector<float>> AWeighting2(double fs, std::span<const float> x);

    // ---- Direct-form filtering of whole arrays (filter at rest) ------------
    // Every operation throws std::invalid_argument for a definition without
    // coefficients or with a[0] = 0.
    static std::vector<double> applyFilter(const TFilterDef& def, std::span<const double> x);
    // Every intermediate sum stored in single precision.
    static std::vector<float> applyFilter(const TFilterDef& def, std::span<const float> x,
                                          IProgress* pb = nullptr);
    // Filtered as singles, rounded (halves to even) and clamped to the 16-bit range.
    static std::vector<std::int16_t> applyFilter(const TFilterDef& def,
                                                 std::span<const std::int16_t> x);
    static std::vector<float> applyFilter3Times(const TFilterDef& def, std::span<const float> x);
    static void applyFilterInPlaceDouble(const TFilterDef& def, std::span<double> x);
    static void applyFilterInPlace(const TFilterDef& def, std::span<float> x,
                                   IProgress* pb = nullptr);
    static void applyFilterInPlace(const TFilterDef& def, std::span<std::int16_t> x,
                                   IProgress* pb = nullptr);

    // ---- Convolution, resampling, helpers ----------------------------------
    // Full linear convolution, length(a) + length(b) - 1; empty when either is empty.
    static std::vector<float> directConvolve(std::span<const float> a, std::span<const float> b);
    static TEVect directConvolve(std::span<const double> a, std::span<const double> b);
    // Filters, then keeps the samples at even indexes (length(v) div 2 of them).
    static std::vector<float> downsampleBy2(std::span<const float> v, const TFilterDef& antialiasFilter);
    // len taps of sin(t)/t at t = (i + 1 - len/2) pi / N, divided by N (m unused).
    static std::vector<float> sincFilter(int m, int N, int len);
    // Zero-stuffs to twice the rate and interpolates with a 31-tap sinc.
    static std::vector<float> upsampleBy2(std::span<const float> v);
    // Appends the linear extrapolation 2 y[n-1] - y[n-2].  Throws
    // std::invalid_argument for fewer than 2 values.
    static void extendBy1Sample(std::vector<double>& y);
    // Mean of the squares, summed in doubles; 0 for an empty array.
    static double meanSquare(std::span<const float> x);
    static double meanSquare(std::span<const double> x);
    static double rms(std::span<const float> x);
    static double rms(std::span<const double> x);
};

} // namespace snv
