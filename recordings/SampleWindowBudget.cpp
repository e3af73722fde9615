#include "recordings/SampleWindowBudget.h"

#include "core/Helper.h"

#include <atomic>

namespace snv {

namespace {

std::atomic<std::size_t> budgetBytes{defaultSampleWindowBudgetBytes};

std::string megabytes(double bytes) { return THelper::floatToStrPnt(THelper::round1(bytes / (1024.0 * 1024.0))); }

} // namespace

std::size_t sampleWindowBudgetBytes() { return budgetBytes.load(std::memory_order_relaxed); }

void setSampleWindowBudgetBytes(std::size_t bytes) { budgetBytes.store(bytes, std::memory_order_relaxed); }

double sampleWindowBytes(double frames, int bytesPerRawSample)
{
    return frames * (static_cast<double>(bytesPerRawSample) + sizeof(float));
}

std::string sampleWindowBudgetMessage(double frames, int bytesPerRawSample)
{
    const double needed = sampleWindowBytes(frames, bytesPerRawSample);
    const auto budget = static_cast<double>(sampleWindowBudgetBytes());
    if (!(needed > budget))
        return {};
    return "The selected time range is too long to load its audio: it needs " + megabytes(needed) +
           " MB of samples, more than the limit of " + megabytes(budget) +
           " MB. Select a shorter time range.";
}

} // namespace snv
