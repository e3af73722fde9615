#include "dsp/LeqLpkSEL.h"

#include "dsp/LeqLpkBandSum.h"
#include "dsp/Weighting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {

double spectEnergySum(const TLeqLpkSEL& levels, const TWeighting& weighting)
{
    return weightedEnergySum(
        levels.spect.size(), [&](std::size_t i) { return levels.spect[i]; },
        [&](std::size_t i) { return levels.centreFreqs(static_cast<int>(i)); }, weighting);
}

} // namespace

std::vector<TLeqLpkSEL> TLeqLpkSEL::createArray(int numAverages, int numBands)
{
    TLeqLpkSEL zero;
    zero.spect.assign(static_cast<std::size_t>(std::max(numBands, 0)), 0.0);
    return std::vector<TLeqLpkSEL>(static_cast<std::size_t>(std::max(numAverages, 0)), zero);
}

void TLeqLpkSEL::init()
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    Leq = NaN;
    Lpk = NaN;
    SEL = NaN;
    LeqWeighted = NaN;
    LeqLinMin = NaN;
    LeqLinMax = NaN;
    Ldn = NaN;
    spect.clear();
    spectSEL.clear();
}

double TLeqLpkSEL::centreFreqs(int ind) const
{
    return 1000.0 * std::pow(1.9952623149688795, (ind + firstBandRelInd) / 3.0);
}

double TLeqLpkSEL::sumSpect(const TWeighting& weighting) const
{
    const double sum = spectEnergySum(*this, weighting);
    return sum == 0 ? std::numeric_limits<double>::quiet_NaN() : 10.0 * std::log10(sum);
}

double TLeqLpkSEL::sumSpectSEL(const TWeighting& weighting) const
{
    const double sum = spectEnergySum(*this, weighting);
    return sum == 0 ? std::numeric_limits<double>::quiet_NaN() : 10.0 * std::log10(sum * duration);
}

} // namespace snv
