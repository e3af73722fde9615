// Cutting a recorder's selection into segments, working each out and
// joining them (see StatisticsSegments.h).

#include "recordings/StatisticsSegments.h"

#include "core/Helper.h"
#include "core/NotANumber.h"
#include "recordings/LevelEnergy.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace snv::statistics {

namespace {

// Periods between two looks at the stop flag and the progress count.
constexpr std::int64_t workChunk = 4096;
// Periods whose band energies are worked out together, small enough for
// the rows read to stay in the cache.
constexpr std::size_t energyBlock = 2048;

// Exclusion of times that never decrease.
class TExclusionCursor {
public:
    // Holds the spans by reference, so they must outlive the cursor. The spans must be sorted by
    // first and must not overlap, as excludedSpans returns them.
    explicit TExclusionCursor(const std::vector<TMillisSpan>& spans) : spans_(spans) {}
    // Times passed in must never decrease. Spans that end before t are skipped for good. Example
    // with spans [10,20] and [30,40]: t=25 moves next_ to 1 and is not excluded, then t=35 is
    // excluded.
    bool excluded(std::int64_t t)
    {
        while (next_ < spans_.size() && spans_[next_].last < t)
            ++next_;
        return next_ < spans_.size() && spans_[next_].first <= t;
    }

private:
    const std::vector<TMillisSpan>& spans_;
    std::size_t next_ = 0;
};

// The periods [first, last] of the selection for one recorder.
class TSegmentStatistics {
public:
    // f_ is the calibration factor, which is added to every stored level before it is used.
    TSegmentStatistics(const THydrophone& phone, const TLevFileTimeline& timeline, const TSelection& selection,
                       const std::vector<double>& gains, TSharedProgress& progress, std::int64_t first,
                       std::int64_t last, std::vector<double>& weightedSums)
        : phone_(phone), timeline_(timeline), selection_(selection), gains_(gains), progress_(progress),
          f_(phone.calibration.calibrationFactor()), first_(first), last_(last), weightedSums_(weightedSums)
    {
    }

    // False when stopped before the end.
    bool compute(TSegmentTotals& out)
    {
        // The band count comes from the weighting's gains, so every per-band output is sized to
        // it.
        const std::size_t bandCount = gains_.size();
        out.bandEnergy.assign(bandCount, 0.0);
        out.ranges.assign(bandCount, TBandRange{});
        // Progress still counts all the segment's periods, and the output stays empty with zero
        // sums. The result is true, so the segment joins as one without data.
        if (!phone_.calibration.isOK()) {
            // An uncalibrated recorder has no values at all.
            progress_.addPeriods(last_ - first_ + 1);
            return true;
        }
        // The order is fixed. bandPass needs the runs and periodsWithData from findRuns, and
        // weightedPass and dayNightPass read the weightedSums_ that bandPass fills.
        if (!findRuns(out))
            return false;
        levelPass(out);
        if (!bandPass(out))
            return false;
        weightedPass(out);
        if (selection_.dayNight.showDayNightLevel)
            dayNightPass(out);
        return true;
    }

private:
    bool findRuns(TSegmentTotals& out)
    {
        TLevFileTimeline::Cursor files = timeline_.periodCursor();
        TExclusionCursor exclusion(selection_.excluded);
        std::vector<TRun>& runs = out.runs;
        std::size_t withData = 0;
        for (std::int64_t ind = first_; ind <= last_; ++ind) {
            if ((ind - first_) % workChunk == workChunk - 1) {
                progress_.addPeriods(workChunk);
                if (progress_.stopRequested())
                    return false;
            }
            const std::int64_t t = selection_.grid.startOf(ind);
            // Periods with no start time, periods in an excluded span and periods with no file are
            // skipped. None of them count as periods with data.
            if (t == TPeriodGrid::noTime || exclusion.excluded(t))
                continue;
            const int file = files.fileAt(ind);
            if (file < 0)
                continue;
            // k is the period's index within the file's own data.
            const std::int64_t k = timeline_.span(file).periodOf(ind, t);
            // The last run is extended only when the file is the same and both the file period and
            // the project index follow it directly. Example: run {file 2, k0 50, ind0 1000, length
            // 3} takes ind 1003 with k 53. A k of 54, or an excluded ind 1003, starts a new run
            // instead.
            if (!runs.empty()) {
                TRun& run = runs.back();
                const auto length = static_cast<std::int64_t>(run.length);
                if (run.file == file && run.k0 + length == k && run.ind0 + length == ind) {
                    ++run.length;
                    ++withData;
                    continue;
                }
            }
            // j0 is the count of earlier periods with data. This keeps the weighted sums dense:
            // index j0+m is used for each period of the run.
            runs.push_back({file, k, ind, withData, 1});
            ++withData;
        }
        progress_.addPeriods((last_ - first_ + 1) % workChunk);
        out.periodsWithData = withData;
        return true;
    }

    const TLevFile& fileOf(const TRun& run) const { return phone_.levFile(static_cast<std::size_t>(run.file)); }

    // The series events are looked for in; none when detection is off.
    std::optional<TEventType> eventList() const
    {
        if (!selection_.events.enabled)
            return std::nullopt;
        return selection_.events.eventType;
    }

    void levelPass(TSegmentTotals& out)
    {
        // At most one of the Leq, peak and weighted lists is kept, because the event type and the
        // weighting exclude each other. This makes listedPeriods parallel to whichever list is
        // filled.
        const bool leqEvents = eventList() == TEventType::LeqThreshold && selection_.linearWeighting;
        const bool keepPeaks = eventList() == TEventType::LpkThreshold;
        if (leqEvents)
            out.leqList.reserve(out.periodsWithData);
        for (const TRun& run : out.runs) {
            const TLevFile& file = fileOf(run);
            for (std::size_t m = 0; m < run.length; ++m) {
                const TLeqLpk s = file.data[static_cast<std::size_t>(run.k0) + m].calibrated(f_);
                const std::int64_t ind = run.ind0 + static_cast<std::int64_t>(m);
                // A NaN Leq adds no energy and is not counted in leqCount.
                if (!std::isnan(s.Leq)) {
                    out.LeqEnergy += energyOfLevel(s.Leq);
                    ++out.leqCount;
                    if (leqEvents) {
                        out.leqList.push_back(s.Leq);
                        out.listedPeriods.push_back(ind);
                    }
                    if (s.Leq > out.LeqLinMax)
                        out.LeqLinMax = s.Leq;
                    if (out.LeqLinMin > s.Leq)
                        out.LeqLinMin = s.Leq;
                }
                if (!std::isnan(s.Lpk)) {
                    if (keepPeaks) {
                        out.lpkList.push_back(s.Lpk);
                        out.listedPeriods.push_back(ind);
                    }
                    if (s.Lpk > out.Lpk)
                        out.Lpk = s.Lpk;
                }
            }
        }
    }

    // Band energies and, bands in rising order within each period, the
    // weighted energy of every period, file by file so that a file's rows
    // are read while they are in the cache.
    bool bandPass(TSegmentTotals& out)
    {
        // A period's band energies go into energies at the same index m as its level, and are
        // refilled for each band of each block.
        const std::size_t bandCount = gains_.size();
        std::vector<double> energies(energyBlock);
        // Scratch kept by the worker from segment to segment: fresh pages
        // cost more here than the sums themselves.
        weightedSums_.assign(out.periodsWithData, 0.0);
        for (const TRun& run : out.runs) {
            if (progress_.stopRequested())
                return false;
            // Runs are worked in blocks of up to 2048 periods, with every band visited per block.
            // A run of 5000 gives blocks at 0, 2048 and 4096, the last holding 904 periods.
            for (std::size_t first = 0; first < run.length; first += energyBlock) {
                double* sums = weightedSums_.data() + run.j0 + first;
                for (std::size_t b = 0; b < bandCount; ++b) {
                    // A file's band row may be shorter than the run, or empty. A block starting
                    // past its end adds nothing for that band.
                    const TBandRow row = bandLevels(phone_, run, b);
                    if (first >= row.size())
                        continue;
                    const double gain = gains_[b];
                    row.subrow(first, energyBlock).visit([&](auto levels) {
                        energiesOfLevels(levels, f_, energies);
                        // Kept in registers: the stores to sums could otherwise alias them.
                        double energy = out.bandEnergy[b];
                        TBandRange range = out.ranges[b];
                        // A NaN level gives no energy, no count and no share of the period's
                        // weighted sum. Bands are added in rising order, so each sum is the same
                        // on every run.
                        for (std::size_t m = 0; m < levels.size(); ++m) {
                            const double level = levels[m] + f_;
                            if (std::isnan(level))
                                continue;
                            const double e = energies[m];
                            energy += e;
                            // The weighted sum of period j0+first+m collects each band's energy
                            // times that band's gain.
                            sums[m] += e * gain;
                            range.add(level);
                        }
                        out.bandEnergy[b] = energy;
                        out.ranges[b] = range;
                    });
                }
            }
        }
        return true;
    }

    // The weighted list is used for events only with Leq-threshold detection and a non-linear
    // weighting.
    void weightedPass(TSegmentTotals& out)
    {
        const bool weightedEvents = eventList() == TEventType::LeqThreshold && !selection_.linearWeighting;
        out.weightedList.reserve(out.periodsWithData);
        for (const TRun& run : out.runs)
            for (std::size_t m = 0; m < run.length; ++m) {
                const double sum = weightedSums_[run.j0 + m];
                // A zero sum means no band gave the period an energy, so the period gets no
                // weighted level and is not counted.
                if (sum != 0) { // a NaN sum counts as a value
                    out.weightedList.push_back(10 * std::log10(sum));
                    out.weightedEnergy += sum;
                    if (weightedEvents)
                        out.listedPeriods.push_back(run.ind0 + static_cast<std::int64_t>(m));
                }
            }
    }

    void dayNightPass(TSegmentTotals& out)
    {
        const TDayNightDefinition& dn = selection_.dayNight;
        // Night periods are weighted by 10^(penalty/10). For example, a 10 dB penalty multiplies
        // their energy by 10.
        const double nightFactor = std::pow(10.0, 0.1 * dn.nightPenaltydB);
        for (const TRun& run : out.runs)
            for (std::size_t m = 0; m < run.length; ++m) {
                const double sum = weightedSums_[run.j0 + m];
                // Day or night is judged by the period's start time. Periods with a zero sum add
                // nothing.
                const bool day = startsInDaytime(dn, selection_.grid.startOf(run.ind0 + static_cast<std::int64_t>(m)));
                out.dayNightEnergy += day ? sum : sum * nightFactor;
            }
    }

    const THydrophone& phone_;
    const TLevFileTimeline& timeline_;
    const TSelection& selection_;
    const std::vector<double>& gains_;
    TSharedProgress& progress_;
    const double f_;
    const std::int64_t first_;
    const std::int64_t last_;
    std::vector<double>& weightedSums_;
};

} // namespace

// Only excluding tags with both times are used, and spans that end before they start are dropped.
// Sorted by first, spans that overlap or touch are merged: [0,10] and [11,20] give [0,20], while
// [0,10] and [5,8] give [0,10] through the max.
std::vector<TMillisSpan> excludedSpans(const TTagList& tags)
{
    std::vector<TMillisSpan> spans;
    for (const TTag& tag : tags)
        if (tag.exclude && !std::isnan(tag.startTime) && !std::isnan(tag.endTime)) {
            const TMillisSpan s{dateTimeToMillis(tag.startTime), dateTimeToMillis(tag.endTime)};
            if (s.first <= s.last)
                spans.push_back(s);
        }
    std::sort(spans.begin(), spans.end(), [](const TMillisSpan& a, const TMillisSpan& b) { return a.first < b.first; });
    std::vector<TMillisSpan> merged;
    for (const TMillisSpan& s : spans) {
        if (!merged.empty() && s.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, s.last);
        else
            merged.push_back(s);
    }
    return merged;
}

TBandRow bandLevels(const THydrophone& phone, const TRun& run, std::size_t b)
{
    const TLevFile& file = phone.levFile(static_cast<std::size_t>(run.file));
    // Bands beyond the file's band set or its rows give an empty row.
    if (static_cast<int>(b) > file.bands.maxBandInd() || b >= file.bandRowCount())
        return {};
    return file.bandRow(b).subrow(static_cast<std::size_t>(run.k0), run.length);
}

// Each file span is clipped to the selection and then cut from its clipped start. A span of
// 0..150000 with selection 10..200000 gives [10,65545], [65546,131081] and [131082,150000]. A span
// outside the selection gives none.
std::vector<TSegment> recorderSegments(const THydrophone& phone, const TSelection& selection)
{
    std::vector<TSegment> segments;
    for (const TPeriodSpan& span : phone.periodSpans(selection.grid, segmentPeriods)) {
        const std::int64_t from = std::max(selection.first, span.first);
        const std::int64_t to = std::min(selection.last, span.last);
        for (std::int64_t first = from; first <= to; first += segmentPeriods)
            segments.push_back({first, std::min(to, first + segmentPeriods - 1)});
    }
    return segments;
}

bool computeSegment(const THydrophone& phone, const TLevFileTimeline& timeline, const TSelection& selection,
                    const std::vector<double>& gains, TSharedProgress& progress, TSegment segment,
                    std::vector<double>& weightedSums, TSegmentTotals& out)
{
    TSegmentStatistics stats(phone, timeline, selection, gains, progress, segment.first, segment.last, weightedSums);
    return stats.compute(out);
}

// The band vectors and ranges are reset here, but the scalar sums and extremes are added to
// whatever totals already holds. Runs are appended to runs.
void joinSegments(const std::vector<TSegmentTotals>& segments, std::size_t bandCount, TRecorderTotals& totals,
                  std::vector<TRun>& runs, std::vector<TBandRange>& ranges)
{
    totals.bandEnergy.assign(bandCount, 0.0);
    totals.bandCount.assign(bandCount, 0);
    ranges.assign(bandCount, TBandRange{});
    std::size_t withData = 0;
    for (const TSegmentTotals& s : segments) {
        for (TRun run : s.runs) {
            // j0 is shifted by the periods with data of earlier segments. For segments of 100 and
            // 50 such periods, the second segment's j0 of 0 becomes 100.
            run.j0 += withData;
            runs.push_back(run);
        }
        withData += s.periodsWithData;
        totals.LeqEnergy += s.LeqEnergy;
        totals.leqCount += s.leqCount;
        totals.weightedCount += s.weightedList.size();
        totals.dayNightEnergy += s.dayNightEnergy;
        totals.Lpk = std::max(totals.Lpk, s.Lpk);
        totals.LeqLinMax = std::max(totals.LeqLinMax, s.LeqLinMax);
        totals.LeqLinMin = std::min(totals.LeqLinMin, s.LeqLinMin);
        // A segment with fewer bands, such as an uncalibrated one whose vectors are empty, adds
        // only the bands it has.
        for (std::size_t b = 0; b < bandCount && b < s.bandEnergy.size(); ++b) {
            totals.bandEnergy[b] += s.bandEnergy[b];
            totals.bandCount[b] += s.ranges[b].count;
            TBandRange& r = ranges[b];
            r.count += s.ranges[b].count;
            r.lo = std::min(r.lo, s.ranges[b].lo);
            r.hi = std::max(r.hi, s.ranges[b].hi);
        }
        totals.weightedEnergy += s.weightedEnergy;
    }
}

} // namespace snv::statistics
