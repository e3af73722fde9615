/*
 * Computes each line's percentile levels, extremes, count, 1 dB density and Leq from a level
 * matrix. The range of all levels, found in parallel over frames unless given, fixes the number of
 * quarter-decibel bins; lines are split into groups whose histograms take about groupCountBytes,
 * and one LineGroupWorker per thread runs its groups through two passes over the frames, counting
 * and then gathering. Workers write disjoint lines of one shared result; Leq comes last from the
 * power sums.
 */
#include "analysis/FFTLineStatistics.h"

#include "core/NotANumber.h"
#include "core/Parallel.h"
#include "core/ThreadCount.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace snv {

namespace {

// Lines counted together: their bins stay in a core's cache while the frames
// are read row by row.  Fewer lines when the levels span a very wide range.
constexpr int linesPerGroup = 256;
// Lower bound on a group's lines, so a very wide range may make a group's histograms exceed
// groupCountBytes.
constexpr int fewestLinesPerGroup = 8;
constexpr std::size_t groupCountBytes = std::size_t(1) << 20;
constexpr int binsPerDecibel = 4;
constexpr std::int64_t prefetchFrames = 8;
// The percentiles in the order of TFFTLineStatistics' vectors.
constexpr std::array<int, 5> percentileNumbers = {1, 5, 50, 95, 99};

// Floor(4 v) without a library call (the baseline instruction set has no
// rounding instruction); 4 v is exact, so is the bin.
std::int64_t binOf(float v)
{
    // Example: v = -1.3 gives x = -5.2 and t = -5, truncated toward zero; -5 > -5.2, so the bin is
    // -6, the floor. v = 2.25 gives 9 exactly.
    const float x = v * static_cast<float>(binsPerDecibel);
    const auto t = static_cast<std::int64_t>(x);
    return static_cast<float>(t) > x ? t - 1 : t;
}

// Floor division for a positive b: a = -5, b = 4 gives -((5 + 3) / 4) = -2, the floor of -1.25.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

TFFTLevelRange rangeOf(const TFFTLevelMatrix& levels, std::int64_t from, std::int64_t to)
{
    TFFTLevelRange r;
    for (std::int64_t f = from; f < to; ++f)
        for (float v : levels.frame(f))
            if (!std::isnan(v))
                r.add(v);
    return r;
}

// The range of all levels, the frames split over the threads.
TFFTLevelRange rangeOf(const TFFTLevelMatrix& levels, unsigned threads)
{
    const std::int64_t frames = levels.frames();
    // At most one part per 1024 frames and at least one: 8 threads and 3000 frames give 2 parts.
    const std::int64_t parts = std::max<std::int64_t>(1, std::min<std::int64_t>(threads, frames / 1024));
    std::vector<TFFTLevelRange> ranges(static_cast<std::size_t>(parts));
    parallelFor(ranges.size(), static_cast<unsigned>(parts), [&](std::size_t part) {
        const auto p = static_cast<std::int64_t>(part);
        // Part p covers frames [frames p / parts, frames (p + 1) / parts), so consecutive parts
        // meet and each frame is read once.
        ranges[part] = rangeOf(levels, frames * p / parts, frames * (p + 1) / parts);
    });
    TFFTLevelRange r;
    for (const TFFTLevelRange& part : ranges)
        r.add(part);
    return r;
}

// Counts, selects and fills the statistics of lines [first, first + n).
class LineGroupWorker {
public:
    LineGroupWorker(const TFFTLevelMatrix& levels, std::int64_t baseBin, std::size_t bins, int groupLines,
                    TFFTLineStatistics& out, const TWrappedBool* cancel)
        : levels_(levels), baseBin_(baseBin), bins_(bins), out_(out), cancel_(cancel),
          hist_(static_cast<std::size_t>(groupLines) * bins), slots_(hist_.size())
    {
    }

    // False when cancelled on the way.
    bool run(int first, int n)
    {
        // The steps need each other's results in this order: locate needs every count, gather the
        // slots locate marks, select the gathered levels.
        if (!count(first, n))
            return false;
        for (int j = 0; j < n; ++j)
            locate(first, j);
        if (!gather(first, n))
            return false;
        for (int j = 0; j < n; ++j)
            select(first, j);
        return true;
    }

private:
    struct Wanted {
        std::int64_t rank = -1; // within the bin
        int slot = -1;
    };

    std::uint32_t* histOf(int j) { return hist_.data() + static_cast<std::size_t>(j) * bins_; }

    // Asks for the group's part of a row some frames ahead: rows lie far
    // apart, which the processor's own prefetching does not follow.
    void prefetch(std::int64_t f, int first, int n) const
    {
        if (f >= levels_.frames())
            return;
        const char* p = reinterpret_cast<const char*>(levels_.frame(f).data() + first);
        for (int offset = 0; offset < n * static_cast<int>(sizeof(float)); offset += 64)
            __builtin_prefetch(p + offset);
    }

    // The cancel flag is read every few thousand frames, a few milliseconds.
    bool cancelledAt(std::int64_t f) const { return (f & 4095) == 4095 && cancel_ && cancel_->isSet(); }

    bool count(int first, int n)
    {
        // Only the n lines in use are cleared; the last group may be shorter than the worker's
        // size.
        std::fill(hist_.begin(), hist_.begin() + static_cast<std::ptrdiff_t>(n * bins_), 0u);
        for (int j = 0; j < n; ++j) {
            min_[j] = std::numeric_limits<float>::infinity();
            max_[j] = -std::numeric_limits<float>::infinity();
        }
        for (std::int64_t f = 0; f < levels_.frames(); ++f) {
            if (cancelledAt(f))
                return false;
            prefetch(f + prefetchFrames, first, n);
            const float* row = levels_.frame(f).data() + first;
            for (int j = 0; j < n; ++j) {
                const float v = row[j];
                if (std::isnan(v))
                    continue;
                // The index lies in 0 ... bins_ - 1 only because the range holds every level of
                // the matrix.
                ++histOf(j)[static_cast<std::size_t>(binOf(v) - baseBin_)];
                min_[j] = std::min(min_[j], v);
                max_[j] = std::max(max_[j], v);
            }
        }
        return true;
    }

    // Finds the bin of each wanted rank of line j and marks it for gathering.
    void locate(int first, int j)
    {
        const std::uint32_t* hist = histOf(j);
        std::uint8_t* slots = slots_.data() + static_cast<std::size_t>(j) * bins_;
        std::fill(slots, slots + bins_, std::uint8_t{0});
        std::int64_t total = 0;
        for (std::size_t b = 0; b < bins_; ++b)
            total += hist[b];
        const auto line = static_cast<std::size_t>(first + j);
        // The total is the count of non-NaN levels of the line.
        out_.count[line] = total;
        slotBins_[j].clear();
        for (std::size_t p = 0; p < percentileNumbers.size(); ++p) {
            wanted_[j][p] = {};
            const std::int64_t index = percentileIndex(percentileNumbers[p], total);
            if (index < 0)
                continue;
            std::int64_t below = 0;
            std::size_t b = 0;
            // Ends at the first bin whose running count passes index, reached because index <
            // total. Counts 3, 0, 5 and index 4: below becomes 3 at bin 2, and the wanted level is
            // rank 1 there.
            while (below + hist[b] <= index)
                below += hist[b++];
            // Slots are numbered from 1, 0 meaning not gathered; percentiles falling into one bin
            // share its slot, so a line has at most five slots.
            if (slots[b] == 0) {
                slotBins_[j].push_back(b);
                slots[b] = static_cast<std::uint8_t>(slotBins_[j].size());
            }
            wanted_[j][p] = {index - below, slots[b] - 1};
        }
        for (std::size_t s = 0; s < slotBins_[j].size(); ++s) {
            gathered_[j][s].clear();
            gathered_[j][s].reserve(hist[slotBins_[j][s]]);
        }
    }

    bool gather(int first, int n)
    {
        for (std::int64_t f = 0; f < levels_.frames(); ++f) {
            if (cancelledAt(f))
                return false;
            prefetch(f + prefetchFrames, first, n);
            const float* row = levels_.frame(f).data() + first;
            for (int j = 0; j < n; ++j) {
                const float v = row[j];
                if (std::isnan(v))
                    continue;
                const std::uint8_t slot =
                    slots_[static_cast<std::size_t>(j) * bins_ + static_cast<std::size_t>(binOf(v) - baseBin_)];
                if (slot != 0)
                    gathered_[j][slot - 1].push_back(v);
            }
        }
        return true;
    }

    void select(int first, int j)
    {
        const auto line = static_cast<std::size_t>(first + j);
        std::array<std::vector<double>*, 5> targets = {&out_.L1, &out_.L5, &out_.L50, &out_.L95, &out_.L99};
        for (std::size_t p = 0; p < percentileNumbers.size(); ++p) {
            const Wanted w = wanted_[j][p];
            if (w.slot < 0) {
                (*targets[p])[line] = nan;
                continue;
            }
            auto& values = gathered_[j][static_cast<std::size_t>(w.slot)];
            // nth_element only reorders the bin's levels, so a percentile sharing this slot still
            // finds its own rank among them.
            std::nth_element(values.begin(), values.begin() + w.rank, values.end());
            (*targets[p])[line] = values[static_cast<std::size_t>(w.rank)];
        }
        // Without levels min_ and max_ still hold the infinities they started with.
        const bool any = out_.count[line] > 0;
        out_.min[line] = any ? min_[j] : nan;
        out_.max[line] = any ? max_[j] : nan;
        fillDensity(line, histOf(j));
    }

    void fillDensity(std::size_t line, const std::uint32_t* hist)
    {
        // Each line owns densityRows counts, so workers on different lines write apart.
        std::uint32_t* rows = out_.densityCounts.data() + line * static_cast<std::size_t>(out_.densityRows);
        for (std::size_t b = 0; b < bins_; ++b) {
            if (hist[b] == 0)
                continue;
            // Floor(bin / 4) is the floor of the level in dB: bin -6 (levels -1.5 ... -1.25) goes
            // to -2, then offset by densityLo.
            const std::int64_t row = floorDiv(baseBin_ + static_cast<std::int64_t>(b), binsPerDecibel) - out_.densityLo;
            rows[row] += hist[b];
        }
    }

    const TFFTLevelMatrix& levels_;
    std::int64_t baseBin_;
    std::size_t bins_;
    TFFTLineStatistics& out_;
    const TWrappedBool* cancel_;
    std::vector<std::uint32_t> hist_;
    std::vector<std::uint8_t> slots_;
    std::array<float, linesPerGroup> min_{};
    std::array<float, linesPerGroup> max_{};
    std::array<std::array<Wanted, 5>, linesPerGroup> wanted_{};
    std::array<std::vector<std::size_t>, linesPerGroup> slotBins_{};
    std::array<std::array<std::vector<float>, 5>, linesPerGroup> gathered_{};
};

void sizeFor(TFFTLineStatistics& s, int lines)
{
    const auto n = static_cast<std::size_t>(lines);
    // Every statistic starts as NaN and every count as 0, which is what stays for a matrix without
    // levels.
    for (auto* v : {&s.L1, &s.L5, &s.L50, &s.L95, &s.L99, &s.Leq, &s.min, &s.max})
        v->assign(n, nan);
    s.count.assign(n, 0);
}

void fillLeq(TFFTLineStatistics& s, std::span<const double> powerSums, double calibrationFactor)
{
    for (std::size_t k = 0; k < s.count.size(); ++k) {
        // A line beyond powerSums counts as a zero sum, hence NaN.
        const double sum = k < powerSums.size() ? powerSums[k] : 0.0;
        // Leq is the decibel level of the mean power: count 4 and sum 4e-4 give 10 log10(1e-4) + c
        // = c - 40.
        s.Leq[k] = s.count[k] > 0 && sum > 0 ? 10.0 * std::log10(sum / static_cast<double>(s.count[k])) + calibrationFactor
                                             : nan;
    }
}

} // namespace

std::int64_t percentileIndex(int n, std::int64_t count)
{
    // Halves round to even under the default rounding mode: count 50 and n 1 give 49.5, rounded to
    // 50, which is not below count, so -1; count 200 gives 198.
    const double index = std::nearbyint((100.0 - n) / 100.0 * static_cast<double>(count));
    return index < static_cast<double>(count) ? static_cast<std::int64_t>(index) : -1;
}

std::optional<TFFTLineStatistics> computeFFTLineStatistics(const TFFTLevelMatrix& levels,
                                                           std::span<const double> powerSums,
                                                           double calibrationFactor, unsigned threads,
                                                           const TWrappedBool* cancel)
{
    // The range is found before any histogram so that the bins can be sized; a cancel during it
    // ends the work at once.
    const TFFTLevelRange range = rangeOf(levels, threadsFor(threads));
    if (cancel && cancel->isSet())
        return std::nullopt;
    return computeFFTLineStatistics(levels, range, powerSums, calibrationFactor, threads, cancel);
}

std::optional<TFFTLineStatistics> computeFFTLineStatistics(const TFFTLevelMatrix& levels, const TFFTLevelRange& range,
                                                           std::span<const double> powerSums,
                                                           double calibrationFactor, unsigned threads,
                                                           const TWrappedBool* cancel)
{
    TFFTLineStatistics stats;
    const int lines = levels.lines();
    sizeFor(stats, lines);
    threads = threadsFor(threads);
    if (!range.any()) {
        // Without any level every count is 0, so the lines' Leq come out NaN as well.
        fillLeq(stats, powerSums, calibrationFactor);
        return stats;
    }
    const std::int64_t baseBin = binOf(range.lowest);
    // Example: levels -20.1 ... 80.3 give bins -81 and 321, so 403 bins.
    const auto bins = static_cast<std::size_t>(binOf(range.highest) - baseBin + 1);
    stats.densityLo = static_cast<int>(std::floor(range.lowest));
    // Same range: rows from -21 dB to 80 dB, 102 of them.
    stats.densityRows = static_cast<int>(std::floor(range.highest)) - stats.densityLo + 1;
    stats.densityCounts.assign(static_cast<std::size_t>(lines) * static_cast<std::size_t>(stats.densityRows), 0u);

    // 403 bins give 1 MiB / 1612 bytes = 650 lines, clamped to 256; 100000 bins give 2, raised to
    // 8.
    const int groupLines = static_cast<int>(std::clamp<std::size_t>(groupCountBytes / (bins * sizeof(std::uint32_t)),
                                                                     fewestLinesPerGroup, linesPerGroup));
    const int groups = (lines + groupLines - 1) / groupLines;
    // Each worker keeps its counts from group to group.
    std::vector<std::unique_ptr<LineGroupWorker>> workers(parallelWorkers(static_cast<std::size_t>(groups), threads));
    TParallelOptions options;
    options.cancel = cancel;
    const bool complete = parallelFor(
        static_cast<std::size_t>(groups), threads,
        [&](std::size_t group, unsigned w) {
            // A worker is built on its first group; each holds its own histograms and gathered
            // levels.
            if (!workers[w])
                workers[w] = std::make_unique<LineGroupWorker>(levels, baseBin, bins, groupLines, stats, cancel);
            const int first = static_cast<int>(group) * groupLines;
            return workers[w]->run(first, std::min(groupLines, lines - first));
        },
        options);
    // A cancelled or incomplete run discards the partly filled statistics.
    if (!complete || isCancelled(cancel))
        return std::nullopt;
    fillLeq(stats, powerSums, calibrationFactor);
    return stats;
}

} // namespace snv
