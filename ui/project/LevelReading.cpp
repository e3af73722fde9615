#include "ui/project/LevelReading.h"

#include "core/Parallel.h"
#include "core/Progress.h"
#include "core/ThreadCount.h"
#include "core/WrappedBool.h"
#include "recordings/Hydrophones.h"
#include "ui/project/LongStep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace snv {

namespace {

// What one calibrated recorder's reading starts from.
struct TRecorderReading {
    const THydrophone* phone;
    std::size_t index;
    std::int64_t firstPeriod;
    TRecorderLevels reuse;
};

} // namespace

std::vector<TRecorderLevels> readRecorderLevels(const THydrophones& phones, TWeighting weighting,
                                                std::vector<TRecorderLevels> spare, ILongSteps& steps)
{
    // Each calibrated recorder's traces are made on workers of their own,
    // filling the traces of the previous load again; the window stays live
    // meanwhile.  A cancel stops the reading (the traces keep what they
    // have).
    std::vector<TRecorderReading> readings;
    for (std::size_t i = 0; i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        if (!phone.calibration.isOK())
            continue;
        TRecorderLevels reuse;
        if (!spare.empty()) {
            reuse = std::move(spare.back());
            spare.pop_back();
        }
        readings.push_back({&phone, i, phones.startSampleForPhone(phone), std::move(reuse)});
    }
    if (readings.empty())
        return {};
    const std::size_t count = readings.size();
    // The recorders side by side, each on its share of the cores.
    const unsigned workers = std::max(1u, processorCount() / static_cast<unsigned>(count));
    const TPeriodGrid project = phones.periodGrid();
    TLongStep step(steps, "Reading " + readings.front().phone->id() + " levels.");
    TWrappedBool& cancel = steps.cancelFlag();

    // The step shows the first recorder still being read.
    std::vector<std::atomic<bool>> done(count);
    std::size_t shown = count;
    const auto showFirstUnread = [&] {
        std::size_t first = 0;
        while (first + 1 < count && done[first].load(std::memory_order_acquire))
            ++first;
        if (first == shown)
            return;
        shown = first;
        step.setStepName("Reading " + readings[first].phone->id() + " levels.");
        step.progress().setMaximum(static_cast<double>(count));
        step.progress().setPosition(static_cast<double>(first));
    };
    showFirstUnread();
    std::vector<TRecorderLevels> levels(count);
    TParallelOptions options;
    options.progressInterval = std::chrono::milliseconds(20);
    options.progress = [&] {
        showFirstUnread();
        step.progress().processMessages();
    };
    parallelFor(
        count, static_cast<unsigned>(count),
        [&](std::size_t j) {
            TRecorderReading& r = readings[j];
            levels[j] = recorderLevels(*r.phone, r.index, r.firstPeriod, project, weighting, cancel, workers,
                                       std::move(r.reuse));
            done[j].store(true, std::memory_order_release);
        },
        options);
    return levels;
}

} // namespace snv
