/*
 * Turns a third-octave band layout into labelled axis ticks at its octave bands, thinning them to
 * every second octave when there would be too many.
 */
#include "ui/analysis/BandFrequencyTicks.h"

#include "core/FloatText.h"

namespace snv {

std::string shortFrequencyText(double nominalHz, const TFormatSettings& format)
{
    if (nominalHz >= 1000)
        return formatFloatGeneral(nominalHz / 1000, format.decimalSeparator) + "k";
    return formatFloatGeneral(nominalHz, format.decimalSeparator);
}

std::vector<TFrequencyTick> octaveBandTicks(const TThirdOctaveBands& bands, int maxTicks,
                                            const TFormatSettings& format)
{
    std::vector<int> octaves;
    for (int i = 0; i < bands.bandsLength(); ++i) {
        const int relative = i + bands.firstBandRelInd;
        // The double modulo keeps negative relative indices in 0..2.
        if (((relative % 3) + 3) % 3 == 0)
            octaves.push_back(i);
    }
    const std::size_t every = maxTicks > 0 && static_cast<int>(octaves.size()) > maxTicks ? 2 : 1;
    std::vector<TFrequencyTick> ticks;
    for (std::size_t k = 0; k < octaves.size(); ++k) {
        const int i = octaves[k];
        // Example: relative indices -2..17 give octaves at 0, 3, 6, 9, 12 and 15; with maxTicks 4
        // these six are thinned to relative 0, 6 and 12.
        if ((i + bands.firstBandRelInd) % (3 * static_cast<int>(every)) != 0)
            continue;
        ticks.push_back({bands.centreFreq(i), shortFrequencyText(bands.nominalFreq(i), format)});
    }
    return ticks;
}

} // namespace snv
