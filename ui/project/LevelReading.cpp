#include "ui/project/LevelReading.h"

#include "core/Progress.h"
#include "core/ThreadCount.h"
#include "core/WrappedBool.h"
#include "recordings/Hydrophones.h"
#include "ui/project/LongStep.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>

namespace snv {

std::vector<TRecorderLevels> readRecorderLevels(const THydrophones& phones, TWeighting weighting,
                                                std::vector<TRecorderLevels> spare, ILongSteps& steps)
{
    // Each calibrated recorder's traces are made on workers of their own,
    // filling the traces of the previous load again; the window stays live
    // meanwhile.  A cancel stops the reading (the traces keep what they
    // have).
    std::vector<std::future<TRecorderLevels>> jobs;
    std::vector<std::string> ids;
    const TPeriodGrid project = phones.periodGrid();
    TWrappedBool* cancelFlag = &steps.cancelFlag();
    std::optional<TLongStep> step;
    std::size_t calibrated = 0;
    for (std::size_t i = 0; i < phones.count(); ++i)
        calibrated += phones[i].calibration.isOK() ? 1 : 0;
    // The recorders side by side, each on its share of the cores.
    const unsigned workers =
        std::max(1u, processorCount() / static_cast<unsigned>(std::max<std::size_t>(calibrated, 1)));
    for (std::size_t i = 0; i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        if (!phone.calibration.isOK())
            continue;
        if (!step)
            step.emplace(steps, "Reading " + phone.id() + " levels.");
        const std::int64_t firstPeriod = phones.startSampleForPhone(phone);
        ids.push_back(phone.id());
        TRecorderLevels reuse;
        if (!spare.empty()) {
            reuse = std::move(spare.back());
            spare.pop_back();
        }
        jobs.push_back(std::async(std::launch::async, [&phone, i, firstPeriod, project, &weighting, cancelFlag,
                                                       workers, reuse = std::move(reuse)]() mutable {
            return recorderLevels(phone, i, firstPeriod, project, weighting, *cancelFlag, workers,
                                  std::move(reuse));
        }));
    }
    std::vector<TRecorderLevels> levels;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        step->setStepName("Reading " + ids[j] + " levels.");
        step->progress().setMaximum(static_cast<double>(jobs.size()));
        step->progress().setPosition(static_cast<double>(j));
        while (jobs[j].wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            step->progress().processMessages();
        levels.push_back(jobs[j].get());
    }
    return levels;
}

} // namespace snv
