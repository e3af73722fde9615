#include "recordings/SampleGroup.h"

#include "core/Helper.h"
#include "core/SampleFrames.h"

#include <algorithm>
#include <cmath>

namespace snv {

std::int64_t TSampleGroup::nSamples() const
{
    if (bits == 24)
        return static_cast<std::int64_t>(samples24.size());
    if (bits == 32)
        return static_cast<std::int64_t>(audioFormat == TWAVAudioFormat::PCM ? samples32PCM.size()
                                                                            : samples32.size());
    return static_cast<std::int64_t>(samples16.size());
}

TDateTime TSampleGroup::endTime() const { return timeAfterFrames(startTime, nSamples(), fs); }

float TSampleGroup::rawSample(std::size_t i) const
{
    if (bits == 24)
        return static_cast<float>(samples24[i].value());
    if (bits == 32)
        return audioFormat == TWAVAudioFormat::PCM ? static_cast<float>(samples32PCM[i]) : samples32[i];
    return static_cast<float>(samples16[i]);
}

std::vector<float> TSampleGroups::stitchSamples()
{
    if (groups.empty())
        return {};
    startTime = groups.front().startTime;
    endTime = groups.front().endTime();
    for (const TSampleGroup& g : groups) {
        startTime = std::min(startTime, g.startTime);
        endTime = std::max(endTime, g.endTime());
    }
    const double fs = groups.front().fs;
    std::vector<float> result(static_cast<std::size_t>(framesBetween(endTime, startTime, fs)), 0.0f);
    for (const TSampleGroup& g : groups) {
        const auto offset = static_cast<std::size_t>(framesBetween(g.startTime, startTime, fs));
        const auto n = static_cast<std::size_t>(g.nSamples());
        const std::size_t count = offset < result.size() ? std::min(n, result.size() - offset) : 0;
        for (std::size_t j = 0; j < count; ++j)
            result[offset + j] = g.rawSample(j);
    }
    return result;
}

} // namespace snv
