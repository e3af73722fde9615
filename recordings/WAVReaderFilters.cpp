#include "dsp/DSP.h"
#include "dsp/Weighting.h"
#include "recordings/LevFileOptions.h"
#include "recordings/WAVReader.h"

#include <cmath>

namespace snv {

namespace {

constexpr double leakCoefficient = 0.99998;
constexpr double cornerQ = 0.707;

// The high-pass and the low-pass of highAndLow; a corner that is filterOff
// gives no filter, a corner that cannot be designed clears ok.
struct TCornerFilters {
    std::optional<TFilterDef> highPass;
    std::optional<TFilterDef> lowPass;
    bool ok = true;

    TCornerFilters(double fs, double highF, double lowF)
    {
        if (!isFilterOff(highF)) {
            highPass = TDSP::HPF(fs, highF, cornerQ);
            ok = ok && highPass.has_value();
        }
        if (!isFilterOff(lowF)) {
            lowPass = TDSP::LPF(fs, lowF, cornerQ);
            ok = ok && lowPass.has_value();
        }
    }
};

} // namespace

void TWAVReader::leakyDifferentiator(IProgress* pb)
{
    TDSP::leakyDifferentiator(leakCoefficient, std::span<float>(weighted), pb);
}

bool TWAVReader::applyWeighting(const TWeighting& w)
{
    if (w.weightingLabel != "A")
        return true;
    const double rate = fInfo.fs;
    auto result = TDSP::AWeighting2(rate, weighted);
    if (!result)
        result = TDSP::AWeighting(rate, weighted);
    if (!result)
        return false;
    weighted = std::move(*result);
    return true;
}

bool TWAVReader::highAndLow(double highF, double lowF, IProgress* pb)
{
    const TCornerFilters filters(fInfo.fs, highF, lowF);
    if (filters.highPass)
        TDSP::applyFilterInPlace(*filters.highPass, std::span<float>(weighted), pb);
    if (filters.lowPass)
        TDSP::applyFilterInPlace(*filters.lowPass, std::span<float>(weighted), pb);
    return filters.ok;
}

bool TWAVReader::chunkHighAndLow(double highF, double lowF, std::span<double> buffer) const
{
    const TCornerFilters filters(fInfo.fs, highF, lowF);
    if (filters.highPass)
        TDSP::applyFilterInPlaceDouble(*filters.highPass, buffer);
    if (filters.lowPass)
        TDSP::applyFilterInPlaceDouble(*filters.lowPass, buffer);
    return filters.ok;
}

} // namespace snv
