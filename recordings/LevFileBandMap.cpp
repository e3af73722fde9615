#include "recordings/LevFileBandMap.h"

#include "core/FFTParameter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <complex>
#include <numbers>

namespace snv {

namespace {

constexpr std::int32_t topRowRate = 788000;

// The lines j < half with lo <= j * lineHz < hi, as [first, end): j * lineHz
// grows with j, so they are one run, found by bisection with the same test.
struct TLineRun {
    std::size_t first, end;
};

TLineRun linesWithin(double lo, double hi, double lineHz, std::size_t half)
{
    const auto firstAtOrAbove = [&](double edge) {
        std::size_t low = 0, high = half;  // lines below low are below edge; from high on, not
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (static_cast<double>(mid) * lineHz < edge)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    };
    const std::size_t first = firstAtOrAbove(lo);
    return {first, std::max(first, firstAtOrAbove(hi))};
}

} // namespace

double cascadeLossdB(const TCascadeBiquadDef& def, double fs, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
    const std::complex<double> z2 = z1 * z1;
    double gainSquared = 1.0;
    for (int s = 0; s < def.numBiquads; ++s) {
        const auto st = static_cast<std::size_t>(s);
        const std::complex<double> num = def.B[0][st] + def.B[1][st] * z1 + def.B[2][st] * z2;
        const std::complex<double> den = def.A[0][st] + def.A[1][st] * z1 + def.A[2][st] * z2;
        gainSquared *= std::norm(num) / std::norm(den);
    }
    return -10.0 * std::log10(gainSquared);
}

std::int32_t levelDecimateFactor(std::int32_t fs)
{
    const std::int32_t d = TFFTParameter::DecimateFactor(fs);
    if (d == 0 && fs > topRowRate && TFFTParameter::FFTlength(fs) > 0)
        return TFFTParameter::DecimateFactor(topRowRate);
    return d;
}

TLevFileBandMap TLevFileBandMap::build(const TThirdOctaveBands& bands, double fs, int N, int D,
                                       int minNumFFTLinesInBand, const TCascadeBiquadDef& antiAlias)
{
    TLevFileBandMap map;
    const auto half = static_cast<std::size_t>(N / 2);
    map.fftInds.assign(half, -1);
    map.downsampledfftInds.assign(half, -1);
    const double lineHz = fs / N;
    const double decimatedLineHz = fs / N / D;
    for (int i = 0; i <= bands.maxBandInd(); ++i) {
        const double lo = bands.lowerEdge(i);
        const double hi = bands.upperEdge(i);
        if (!(hi < fs / 2))
            continue;
        const TLineRun full = linesWithin(lo, hi, lineHz, half);
        std::fill(map.fftInds.begin() + static_cast<std::ptrdiff_t>(full.first),
                  map.fftInds.begin() + static_cast<std::ptrdiff_t>(full.end), i);
        const TLineRun decimated = linesWithin(lo, hi, decimatedLineHz, half);
        std::fill(map.downsampledfftInds.begin() + static_cast<std::ptrdiff_t>(decimated.first),
                  map.downsampledfftInds.begin() + static_cast<std::ptrdiff_t>(decimated.end), i);
        const auto k = static_cast<std::int64_t>(full.end - full.first);
        if (k >= minNumFFTLinesInBand && map.fftCrossoverInd == 0)
            map.fftCrossoverInd = i;
    }
    // Bands reaching into the anti-alias filter's roll-off would read low on
    // the decimated path (at 22050 Hz the crossover lies above its corner):
    // such bands come from the full-rate path, even with fewer lines.
    for (int i = 0; i < map.fftCrossoverInd; ++i) {
        if (cascadeLossdB(antiAlias, fs, bands.upperEdge(i)) >= maxDecimatedBandEdgeLossdB) {
            map.fftCrossoverInd = i;
            break;
        }
    }
    return map;
}

} // namespace snv
