/*
 * Turns a tag list into pixel bands for the tag strip. Each tag that meets the shown span gives a
 * band with its clamped pixel ends and its exclusion flag, in list order.
 */
#include "ui/main/TagStrip.h"

#include "ui/main/ChartOverlay.h"

namespace snv {

namespace {

// Both bounds count as inside. For a span of 10..20, a tag from 5 to 25 has no end inside, so it
// passes only by the covering test.
bool meetsSpan(const TTag& tag, double axisMin, double axisMax)
{
    const auto within = [&](double t) { return t >= axisMin && t <= axisMax; };
    return within(tag.startTime) || within(tag.endTime) || (tag.startTime <= axisMin && tag.endTime >= axisMax);
}

} // namespace

std::vector<TTagStripBand> tagStripBands(const TTagList& tags, double axisMin, double axisMax, double left,
                                         double width)
{
    std::vector<TTagStripBand> bands;
    for (const TTag& tag : tags) {
        if (!meetsSpan(tag, axisMin, axisMax))
            continue;
        // A tag for which clampedPixelSpan gives no span adds no band.
        if (const auto span = clampedPixelSpan(tag.startTime, tag.endTime, axisMin, axisMax, left, width))
            bands.push_back({span->x1, span->x2, tag.exclude});
    }
    return bands;
}

} // namespace snv
