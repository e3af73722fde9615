#include "ui/project/BandChartValues.h"

#include "core/FloatText.h"
#include "core/Helper.h"
#include "dsp/Weighting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace snv {

namespace {


double filledValue(const std::vector<double>& v, std::size_t j)
{
    if (!std::isnan(v[j]) || v.size() <= 1)
        return v[j];
    if (j == 0)
        return v[1];
    if (j == v.size() - 1)
        return v[j - 1];
    return (v[j - 1] + v[j + 1]) / 2;
}

} // namespace

std::string bandFrequencyText(const TThirdOctaveBands& bands, int band, char decimalSeparator)
{
    return formatFloatGeneral(bands.nominalFreq(band), decimalSeparator);
}

std::vector<double> bandStatisticValues(const TLevelsStatistics& stats, TBandStatistic statistic)
{
    if (statistic.sel)
        return stats.average.spectSEL;
    if (statistic.percentileOrdinal == 0)
        return stats.average.spect;
    std::vector<double> v;
    v.reserve(stats.bandPercentiles.size());
    const auto p = static_cast<std::size_t>(std::clamp(statistic.percentileOrdinal, 0, percentileCount - 1));
    for (const TPercentileResult& band : stats.bandPercentiles)
        v.push_back(band[p]);
    return v;
}

std::vector<TBandBar> bandBars(const TLevelsStatistics& stats, TBandStatistic statistic,
                               const TThirdOctaveBands& bands, const TWeighting& weighting, char decimalSeparator)
{
    const std::vector<double> v = bandStatisticValues(stats, statistic);
    const bool percentile = !statistic.sel && statistic.percentileOrdinal != 0;
    std::vector<TBandBar> bars;
    bars.reserve(v.size());
    for (std::size_t j = 0; j < v.size(); ++j) {
        const double value = filledValue(v, j);
        if (std::isnan(value))
            continue;
        const int band = static_cast<int>(j);
        std::string label = bandFrequencyText(bands, band, decimalSeparator);
        if (percentile)
            label += " Hz";
        bars.push_back({band, value + weighting.weighting(bands.centreFreq(band)), std::move(label)});
    }
    return bars;
}

double bandAxisMaximum(double current, const TLevelsStatistics& stats, const TThirdOctaveBands& bands,
                       const TWeighting& weighting)
{
    double maximum = current;
    const std::vector<double>& sel = stats.average.spectSEL;
    for (std::size_t j = 0; j < sel.size(); ++j) {
        if (std::isnan(sel[j]))
            continue;
        const double gain = weighting.weighting(bands.centreFreq(static_cast<int>(j)));
        maximum = std::max(maximum, roundHalfEven((sel[j] + 5 + gain) / 10.0) * 10.0);
    }
    return maximum;
}

bool noBandData(const std::vector<TLevelsStatistics>& stats)
{
    for (const TLevelsStatistics& s : stats)
        for (double level : s.average.spect)
            if (!std::isnan(level))
                return false;
    return true;
}

} // namespace snv
