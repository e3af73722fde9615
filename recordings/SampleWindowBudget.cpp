#include "recordings/SampleWindowBudget.h"

#include "core/Helper.h"

namespace snv {

namespace {

std::string megabytes(double bytes) { return THelper::floatToStrPnt(THelper::round1(bytes / (1024.0 * 1024.0))); }

} // namespace

double sampleWindowBytes(double frames, int bytesPerRawSample)
{
    return frames * (static_cast<double>(bytesPerRawSample) + sizeof(float));
}

std::string sampleWindowBudgetMessage(double frames, int bytesPerRawSample, std::size_t budgetBytes)
{
    const double needed = sampleWindowBytes(frames, bytesPerRawSample);
    const auto budget = static_cast<double>(budgetBytes);
    if (!(needed > budget))
        return {};
    return "The selected time range is too long to load its audio: it needs " + megabytes(needed) +
           " MB of samples, more than the limit of " + megabytes(budget) +
           " MB. Select a shorter time range.";
}

} // namespace snv
