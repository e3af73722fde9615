#include "core/ThirdOctaveBands.h"

#include "core/FloatText.h"

#include <cmath>
#include <limits>

namespace snv {

const std::array<double, 43> waterNominalFreqs = {
    12.5,   16,     20,     25,     31.5,   40,     50,     63,     80,     100,    125,
    160,    200,    250,    315,    400,    500,    630,    800,    1000,   1250,   1600,
    2000,   2500,   3150,   4000,   5000,   6300,   8000,   10000,  12500,  16000,  20000,
    25000,  31500,  40000,  50000,  63000,  80000,  100000, 125000, 160000, 200000};

const std::array<double, 36> airNominalFreqs = {
    6.3,  8,    10,   12.5, 16,   20,   25,   31.5, 40,   50,    63,    80,
    100,  125,  160,  200,  250,  315,  400,  500,  630,  800,   1000,  1250,
    1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

namespace {

constexpr double tenToThePointThree = 1.9952623149688795;
constexpr int waterFirstBand = -19;
constexpr int airFirstBand = -22;

// 10*log10(f/1000), computed as the band arithmetic has always computed it.
double bandPosition(double f) { return 3.0 * std::log(f / 1000.0) / std::log(tenToThePointThree); }

} // namespace

std::span<const double> TThirdOctaveBands::nominalTable() const
{
    if (medium == TMedium::Water)
        return waterNominalFreqs;
    return airNominalFreqs;
}

int TThirdOctaveBands::tableFirstBand() const
{
    return medium == TMedium::Water ? waterFirstBand : airFirstBand;
}

void TThirdOctaveBands::init(TMedium newMedium)
{
    medium = newMedium;
    firstBandRelInd = tableFirstBand();
    lastBandRelInd = firstBandRelInd + static_cast<int>(nominalTable().size()) - 1;
}

void TThirdOctaveBands::minFreqBand(double minimumFreq)
{
    firstBandRelInd = static_cast<std::int32_t>(std::ceil(bandPosition(minimumFreq) + 0.5));
}

void TThirdOctaveBands::maxFreqBand(double maximumFreq)
{
    lastBandRelInd = static_cast<std::int32_t>(std::floor(bandPosition(maximumFreq) - 0.5));
    const int tableLength = static_cast<int>(nominalTable().size());
    if (lastBandRelInd - firstBandRelInd + 1 > tableLength)
        lastBandRelInd = firstBandRelInd + tableLength - 1;
}

double TThirdOctaveBands::nominalFreq(int ind) const
{
    const auto table = nominalTable();
    const int entry = ind + firstBandRelInd - tableFirstBand();
    if (entry < 0 || entry >= static_cast<int>(table.size()))
        return std::numeric_limits<double>::quiet_NaN();
    return table[static_cast<std::size_t>(entry)];
}

std::string TThirdOctaveBands::nominalFreqLabel(int ind, const TFormatSettings& format) const
{
    const double v = nominalFreq(ind);
    if (v > 1000000)
        return formatFloatGeneral(v / 1000000, format.decimalSeparator) + "m";
    if (v > 1000)
        return formatFloatGeneral(v / 1000, format.decimalSeparator) + "k";
    return formatFloatGeneral(v, format.decimalSeparator);
}

double TThirdOctaveBands::centreFreq(int ind) const
{
    return 1000.0 * std::pow(tenToThePointThree, (ind + firstBandRelInd) / 3.0);
}

double TThirdOctaveBands::upperEdge(int ind) const
{
    return 1000.0 * std::pow(tenToThePointThree, (ind + firstBandRelInd) / 3.0 + 1.0 / 6.0);
}

double TThirdOctaveBands::lowerEdge(int ind) const
{
    return 1000.0 * std::pow(tenToThePointThree, (ind + firstBandRelInd) / 3.0 - 1.0 / 6.0);
}

} // namespace snv
