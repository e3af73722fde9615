/*
 * Works out the texts, positions and colours placed around the band spectrogram: time labels, band
 * labels, level labels, the colour strip and the title. All of them are placed by the layout's
 * image width and height.
 */
#include "analysis/BandSpectrogramLabels.h"

#include "analysis/LevelScaleSteps.h"
#include "core/LabelledFreq.h"

#include <cmath>

namespace snv {

std::vector<TBandAxisLabel> bandSpectrogramTimeLabels(const TTimeRange& timeRange, TBandSpectrogramLayout layout,
                                                      const TFormatSettings& format)
{
    std::vector<TBandAxisLabel> labels;
    if (!layout.drawable())
        return labels;
    for (const TTimeLabel& label : timeRange.getTimeLabels(layout.W, format))
        labels.push_back({layout.imageWidth() * label.pos + TBandSpectrogramLayout::imageLeft, label.text});
    return labels;
}

std::vector<TBandAxisLabel> bandSpectrogramBandLabels(const TThirdOctaveBands& bands, TBandSpectrogramLayout layout)
{
    std::vector<TBandAxisLabel> labels;
    if (!layout.drawable() || bands.bandsLength() < 1)
        return labels;
    const double fLo = bands.nominalFreq(0);
    const double fHi = bands.nominalFreq(bands.maxBandInd());
    int count = 0;
    int i0 = -1;
    int i1 = -1;
    for (int i = 0; i < static_cast<int>(labelledFreqs.size()); ++i) {
        const double f = labelledFreqs[static_cast<std::size_t>(i)].f;
        if (fLo <= f && f <= fHi) {
            ++count;
            if (i0 < 0)
                i0 = i;
            i1 = i;
        }
    }
    if (count < 2 || i1 <= i0)
        return labels;
    // Labels are picked by table index, not by offset from i0. For example, count = 11 gives step
    // 2, so only even indices are labelled, with i1 at y = 0 and i0 at the bottom.
    const int step = std::max(1, count / 5);
    for (int i = i0; i <= i1; ++i)
        if (i % step == 0)
            labels.push_back({static_cast<double>(i1 - i) / (i1 - i0) * layout.imageHeight(),
                              labelledFreqs[static_cast<std::size_t>(i)].name});
    return labels;
}

TBandLevelScale bandSpectrogramLevelScale(TBandLevelLimits limits, TBandSpectrogramLayout layout)
{
    TBandLevelScale scale;
    if (!layout.drawable())
        return scale;
    const TLevelScaleSteps steps = levelScaleSteps(limits.min, limits.max);
    scale.step = steps.step;
    const double span = limits.max - limits.min;
    const double h = layout.imageHeight();
    for (const double level : steps.levels) {
        const auto text = static_cast<long long>(std::nearbyint(level));
        // With limits 30 ... 90 and a height of 400, level 60 sits at y = 200, the minimum at the
        // bottom and the maximum at 0.
        scale.labels.push_back({(1 - (level - limits.min) / span) * h, std::to_string(text)});
    }
    return scale;
}

std::vector<TAlphaColor> bandSpectrogramColourStrip(const TColourMap& map, TBandSpectrogramLayout layout)
{
    std::vector<TAlphaColor> strip;
    const int h = layout.imageHeight();
    if (h < 2)
        return strip;
    strip.reserve(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        strip.push_back(map.colour(1 - static_cast<double>(y) / (h - 1)));
    return strip;
}

std::string bandSpectrogramWeightingText(const TWeighting& weighting)
{
    return "Third octave band levels - " + weighting.fullName + " weighting";
}

} // namespace snv
