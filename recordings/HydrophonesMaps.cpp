/*
 * Builds per-recorder level records for a time selection on the project's period grid.
 * mapPeriodRange picks the periods whose start lies within the selection, and
 * periodLevelsWithTimeRange, levelsMapsSpan and levelsMapsWithTimeRange all use that one range, so
 * their outputs line up index for index. levelsMapsWithTimeRange checks memory and sizes every
 * array before filling any of them. It then walks the periods with one timeline cursor per
 * recorder, calling fillPeriod for each, and checks for a cancel every thousand periods.
 */
#include "recordings/Hydrophones.h"

#include "core/MemoryBudget.h"
#include "core/NotANumber.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace snv {

namespace {

// The calibrated levels and band spectrum of one project period, starting
// at t, into a map record; NaN where the recorder has no value.
void fillPeriod(const THydrophone& phone, const TLevFileTimeline& timeline, TLevFileTimeline::Cursor& cursor,
                std::int64_t period, std::int64_t t, TLeqLpkSEL& record)
{
    record.firstBandRelInd = phone.bands.firstBandRelInd;
    // An uncalibrated recorder is treated as having no file at any period, so all its records are
    // NaN.
    const int index = phone.calibration.isOK() ? cursor.fileAt(period) : -1;
    if (index < 0) {
        record.Leq = nan;
        record.Lpk = nan;
        std::fill(record.spect.begin(), record.spect.end(), nan);
        return;
    }
    const TLevFile& file = phone.levFile(static_cast<std::size_t>(index));
    // k is the row of this project period within that file's own periods.
    const auto k = static_cast<std::size_t>(timeline.span(index).periodOf(period, t));
    const double f = phone.calibration.calibrationFactor();
    const TLeqLpk levels = file.data[k].calibrated(f);
    record.Leq = levels.Leq;
    record.Lpk = levels.Lpk;
    for (std::size_t b = 0; b < record.spect.size(); ++b) {
        // Bands beyond the file's maxBandInd read as empty rows, so they become NaN, as do rows
        // shorter than k + 1; the other band values get the calibration factor f added.
        const TBandRow row = static_cast<int>(b) <= file.bands.maxBandInd() ? file.bandRow(b) : TBandRow();
        record.spect[b] = k < row.size() ? row[k] + f : nan;
    }
}

} // namespace

bool THydrophones::mapPeriodRange(const TTimeRange& tr, std::int64_t& i, std::int64_t& endInd) const
{
    // With no recorders or no selection there is nothing to map.
    if (phones_.empty() || !tr.exists())
        return false;
    startEndIndexWithTimeRange(tr, i, endInd);
    const TPeriodGrid grid = periodGrid();
    const std::int64_t trStart = dateTimeToMillis(tr.startTime);
    const std::int64_t trEnd = dateTimeToMillis(tr.endTime);
    const auto within = [&](std::int64_t t) { return t != TPeriodGrid::noTime && trStart <= t && t < trEnd; };
    // The loops stop before i and endInd meet, and i < endInd is required, so a selection with
    // only one period start gives nothing here.
    while (i < endInd && !within(grid.startOf(i)))
        ++i;
    if (i >= endInd)
        return false;
    while (endInd > i && !within(grid.startOf(endInd)))
        --endInd;
    return i < endInd;
}

TPeriodLevelsMap THydrophones::periodLevelsWithTimeRange(const TTimeRange& tr) const
{
    TPeriodLevelsMap result;
    std::int64_t i = 0;
    std::int64_t endInd = 0;
    if (!mapPeriodRange(tr, i, endInd))
        return result;
    const TPeriodGrid grid = periodGrid();
    for (const auto& phone : phones_)
        result[phone->id()] = TPeriodLevels::of(*phone, *phone->timeline(grid), i, endInd - i + 1);
    return result;
}

TTimeRange THydrophones::levelsMapsSpan(const TTimeRange& tr) const
{
    std::int64_t i = 0;
    std::int64_t endInd = 0;
    if (!mapPeriodRange(tr, i, endInd))
        return {};
    const TPeriodGrid grid = periodGrid();
    // Ends at the start of the period after endInd, so the last period is covered in full: periods
    // 10 ... 14 with dt 1 s span 5 s.
    return {grid.timeOf(i), grid.timeOf(endInd + 1)};
}

void THydrophones::levelsMapsWithTimeRange(const TTimeRange& tr, const TWeighting& /*weighting*/,
                                           TLevelMaps& result, const TContinueFunc& /*continueFunc*/,
                                           IProgress* progressBar, TWrappedBool* cancelPointer) const
{
    result.clear();
    std::int64_t i = 0;
    std::int64_t endInd = 0;
    if (!mapPeriodRange(tr, i, endInd))
        return;
    const TPeriodGrid grid = periodGrid();
    const std::int64_t trStart = dateTimeToMillis(tr.startTime);
    const std::int64_t trEnd = dateTimeToMillis(tr.endTime);
    const auto within = [&](std::int64_t t) { return t != TPeriodGrid::noTime && trStart <= t && t < trEnd; };

    // A record of every period for every recorder: refused when it cannot
    // fit, before any is made.
    std::uint64_t bytes = 0;
    // Estimates the record, 16 bytes and 8 bytes per band for each period; 1000 periods with 30
    // bands cost 1000 × (sizeof(TLeqLpkSEL) + 256) bytes for that recorder.
    for (const auto& phone : phones_)
        bytes += static_cast<std::uint64_t>(endInd - i + 1) *
                 (sizeof(TLeqLpkSEL) + 16 + 8 * static_cast<std::uint64_t>(std::max(phone->bands.bandsLength(), 0)));
    requireMemory(bytes, "A record of each of the " + std::to_string(endInd - i + 1) + " periods of the selection");
    const auto length = static_cast<int>(endInd - i + 1);
    for (const auto& phone : phones_)
        result[phone->id()] = TLeqLpkSEL::createArray(length, phone->bands.bandsLength());
    // The pointers into result stay valid because no map entry is added or removed during the
    // walk.
    std::vector<std::vector<TLeqLpkSEL>*> arrays;
    std::vector<std::shared_ptr<const TLevFileTimeline>> timelines;
    std::vector<TLevFileTimeline::Cursor> cursors;
    for (const auto& phone : phones_) {
        arrays.push_back(&result[phone->id()]);
        timelines.push_back(phone->timeline(grid));
        cursors.push_back(timelines.back()->periodCursor());
    }

    if (progressBar) {
        progressBar->setPosition(0);
        // One step per thousand periods, matching the step taken at ind % 1000 == 999.
        progressBar->setMaximum(static_cast<double>((endInd - i) / 1000));
    }
    std::int64_t steps = 0;
    for (std::int64_t ind = i; ind <= endInd; ++ind) {
        const std::int64_t t = grid.startOf(ind);
        if (!within(t))
            continue;
        for (std::size_t p = 0; p < phones_.size(); ++p)
            fillPeriod(*phones_[p], *timelines[p], cursors[p], ind, t, (*arrays[p])[static_cast<std::size_t>(ind - i)]);
        // Keyed on the absolute index, so the first check can come before a full thousand periods
        // have been walked.
        if (ind % 1000 == 999) { // the last period of each thousand
            if (progressBar) {
                progressBar->setPosition(static_cast<double>(++steps));
                progressBar->processMessages();
            }
            // A cancel clears result, so partial maps are never returned.
            if (cancelPointer && cancelPointer->isSet()) {
                result.clear();
                return;
            }
        }
    }
}

} // namespace snv
