#include "recordings/LevFileBandMap.h"

#include "core/FFTParameter.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace snv {

namespace {

constexpr std::int32_t topRowRate = 788000;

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
        int k = 0;
        for (std::size_t j = 0; j < half; ++j) {
            const double f = static_cast<double>(j) * lineHz;
            if (lo <= f && f < hi) {
                map.fftInds[j] = i;
                ++k;
            }
            const double fd = static_cast<double>(j) * decimatedLineHz;
            if (lo <= fd && fd < hi)
                map.downsampledfftInds[j] = i;
        }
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
