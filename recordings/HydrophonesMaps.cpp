#include "recordings/Hydrophones.h"

#include "recordings/ProjectGrid.h"

#include <algorithm>
#include <limits>

namespace snv {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The calibrated levels and band spectrum of one period into a map record;
// NaN where the recorder has no value.
void fillPeriod(const THydrophone& phone, TLevFileTimeline::Cursor& cursor, std::int64_t t, TLeqLpkSEL& record)
{
    record.firstBandRelInd = phone.bands.firstBandRelInd;
    const int index = phone.calibration.isOK() ? cursor.fileAt(t) : -1;
    if (index < 0) {
        record.Leq = nan;
        record.Lpk = nan;
        std::fill(record.spect.begin(), record.spect.end(), nan);
        return;
    }
    const TLevFile& file = phone.levFile(static_cast<std::size_t>(index));
    const auto k = static_cast<std::size_t>(phone.timeline().span(index).periodAt(t));
    const double f = phone.calibration.calibrationFactor();
    const TLeqLpk levels = file.data[k].calibrated(f);
    record.Leq = levels.Leq;
    record.Lpk = levels.Lpk;
    for (std::size_t b = 0; b < record.spect.size(); ++b) {
        const bool hasRow = static_cast<int>(b) <= file.bands.maxBandInd() && b < file.spectrum.size() &&
                            k < file.spectrum[b].size();
        record.spect[b] = hasRow ? file.spectrum[b][k] + f : nan;
    }
}

} // namespace

void THydrophones::levelsMapsWithTimeRange(const TTimeRange& tr, const TWeighting& /*weighting*/,
                                           TLevelMaps& result, const TContinueFunc& /*continueFunc*/,
                                           IProgress* progressBar, TWrappedBool* cancelPointer) const
{
    result.clear();
    if (phones_.empty() || !tr.exists())
        return;
    std::int64_t i = 0;
    std::int64_t endInd = 0;
    startEndIndexWithTimeRange(tr, i, endInd);
    const TProjectGrid grid(startTime(), dt());
    const std::int64_t trStart = dateTimeToMillis(tr.startTime);
    const std::int64_t trEnd = dateTimeToMillis(tr.endTime);
    const auto within = [&](std::int64_t t) { return t != TProjectGrid::noTime && trStart <= t && t < trEnd; };
    while (i < endInd && !within(grid.millisAt(i)))
        ++i;
    if (i >= endInd)
        return;
    while (endInd > i && !within(grid.millisAt(endInd)))
        --endInd;
    if (i >= endInd)
        return;

    const auto length = static_cast<int>(endInd - i + 1);
    for (const auto& phone : phones_)
        result[phone->id()] = TLeqLpkSEL::createArray(length, phone->bands.bandsLength());
    std::vector<std::vector<TLeqLpkSEL>*> arrays;
    std::vector<TLevFileTimeline::Cursor> cursors;
    for (const auto& phone : phones_) {
        arrays.push_back(&result[phone->id()]);
        cursors.emplace_back(phone->timeline());
    }

    if (progressBar) {
        progressBar->setPosition(0);
        progressBar->setMaximum(static_cast<double>((endInd - i) / 1000));
    }
    std::int64_t steps = 0;
    for (std::int64_t ind = i; ind <= endInd; ++ind) {
        const std::int64_t t = grid.millisAt(ind);
        if (!within(t))
            continue;
        for (std::size_t p = 0; p < phones_.size(); ++p)
            fillPeriod(*phones_[p], cursors[p], t, (*arrays[p])[static_cast<std::size_t>(ind - i)]);
        if (ind % 1000 == 0) {
            if (progressBar) {
                progressBar->setPosition(static_cast<double>(++steps));
                progressBar->processMessages();
            }
            if (cancelPointer && cancelPointer->isSet()) {
                result.clear();
                return;
            }
        }
    }
}

} // namespace snv
