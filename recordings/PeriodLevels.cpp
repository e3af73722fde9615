#include "recordings/PeriodLevels.h"

#include "core/NotANumber.h"
#include "recordings/Hydrophone.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileTimeline.h"

#include <cmath>

namespace snv {

double TPeriodLevels::TPiece::leq(std::size_t m) const
{
    return file ? file->data[k0 + m].Leq + calibration : nan;
}

double TPeriodLevels::TPiece::lpk(std::size_t m) const
{
    return file ? file->data[k0 + m].Lpk + calibration : nan;
}

TBandRow TPeriodLevels::TPiece::band(std::size_t b) const
{
    if (!file || static_cast<int>(b) > file->bands.maxBandInd() || b >= file->bandRowCount())
        return {};
    return file->bandRow(b).subrow(k0, length);
}

TPeriodLevels TPeriodLevels::of(const THydrophone& phone, const TLevFileTimeline& timeline, std::int64_t first,
                                std::int64_t count)
{
    TPeriodLevels levels;
    levels.size_ = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
    levels.bandCount_ = static_cast<std::size_t>(std::max(phone.bands.bandsLength(), 0));
    levels.firstBandRelInd_ = phone.bands.firstBandRelInd;
    if (!phone.calibration.isOK() || count <= 0)
        return levels;
    levels.calibration_ = phone.calibration.calibrationFactor();
    std::vector<int> fileSlot(phone.count(), -1);
    timeline.forEachRun(first, first + count - 1, [&](int file, std::int64_t k0, std::int64_t i0, std::int64_t length) {
        const auto f = static_cast<std::size_t>(file);
        if (fileSlot[f] < 0) {
            fileSlot[f] = static_cast<int>(levels.files_.size());
            levels.files_.push_back(phone.sharedLevFile(f));
        }
        levels.runs_.push_back({static_cast<std::size_t>(i0 - first), static_cast<std::size_t>(length),
                                static_cast<std::uint32_t>(fileSlot[f]), static_cast<std::size_t>(k0)});
    });
    return levels;
}

TPeriodLevels TPeriodLevels::fromRecords(std::span<const TLeqLpkSEL> records)
{
    TPeriodLevels levels;
    levels.size_ = records.size();
    if (records.empty())
        return levels;
    levels.bandCount_ = records[0].spect.size();
    levels.firstBandRelInd_ = records[0].firstBandRelInd;
    auto file = std::make_shared<TLevFile>();
    file->bands.firstBandRelInd = levels.firstBandRelInd_;
    file->bands.lastBandRelInd = levels.firstBandRelInd_ + static_cast<std::int32_t>(levels.bandCount_) - 1;
    file->data.resize(records.size());
    file->spectrum.assign(levels.bandCount_, std::vector<double>(records.size(), nan));
    for (std::size_t k = 0; k < records.size(); ++k) {
        file->data[k] = {records[k].Leq, records[k].Lpk};
        const std::size_t n = std::min(levels.bandCount_, records[k].spect.size());
        for (std::size_t b = 0; b < n; ++b)
            file->spectrum[b][k] = records[k].spect[b];
    }
    levels.files_.push_back(std::move(file));
    levels.runs_.push_back({0, records.size(), 0, 0});
    return levels;
}

double TPeriodLevels::centreFreq(std::size_t b) const
{
    return 1000.0 * std::pow(1.9952623149688795, (static_cast<int>(b) + firstBandRelInd_) / 3.0);
}

TPeriodLevels::TPiece TPeriodLevels::pieceOf(const TRun& run, std::size_t from, std::size_t to) const
{
    return TPiece{from, to - from, files_[run.file].get(), run.k0 + (from - run.first), calibration_};
}

const TPeriodLevels::TRun* TPeriodLevels::runAt(std::size_t i) const
{
    auto run = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::size_t p, const TRun& r) { return p < r.first; });
    if (run == runs_.begin())
        return nullptr;
    --run;
    return i < run->first + run->length ? &*run : nullptr;
}

double TPeriodLevels::leq(std::size_t i) const
{
    const TRun* run = runAt(i);
    return run ? pieceOf(*run, i, i + 1).leq(0) : nan;
}

double TPeriodLevels::lpk(std::size_t i) const
{
    const TRun* run = runAt(i);
    return run ? pieceOf(*run, i, i + 1).lpk(0) : nan;
}

double TPeriodLevels::band(std::size_t i, std::size_t b) const
{
    const TRun* run = runAt(i);
    if (!run || b >= bandCount_)
        return nan;
    const TBandRow row = pieceOf(*run, i, i + 1).band(b);
    return row.empty() ? nan : row[0] + calibration_;
}

TLeqLpkSEL TPeriodLevels::record(std::size_t i) const
{
    TLeqLpkSEL r;
    r.firstBandRelInd = firstBandRelInd_;
    r.Leq = leq(i);
    r.Lpk = lpk(i);
    r.spect.resize(bandCount_);
    for (std::size_t b = 0; b < bandCount_; ++b)
        r.spect[b] = band(i, b);
    return r;
}

} // namespace snv
