#pragma once

#include "core/DateTime.h"
#include "core/PeriodGrid.h"

#include <qcustomplot.h>

#include <QVector>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace snv {

class THydrophone;
class TWeighting;
struct TWrappedBool;

// The points a level-chart series draws, as the chart holds them (handed
// to it without a copy): a NaN value is a null point that breaks the line.
struct TLevelSeriesPoints {
    QVector<QCPGraphData> data;

    std::size_t size() const { return static_cast<std::size_t>(data.size()); }
    double key(std::size_t i) const { return data[static_cast<qsizetype>(i)].key; }
    double value(std::size_t i) const { return data[static_cast<qsizetype>(i)].value; }
    std::vector<double> keys() const;
    std::vector<double> values() const;
    void reserve(std::size_t n);
    void push(double key, double value) { data.append(QCPGraphData(key, value)); }
};

// The lowest and highest level added to a recorder's series.
struct TLevelExtent {
    double lo = 2147483647.0;
    double hi = -2147483647.0;

    bool empty() const { return lo > hi; }
};

// Adds a level at x.  A missing level after a present one adds a null point
// at x; after a missing one it adds nothing.  prev becomes v.
void addLevelPoint(TLevelSeriesPoints& points, double x, double v, double& prev, TLevelExtent& extent);

// One level per period of a recorder's span on the project's grid (NaN: no
// level), kept compact: the chart draws from it what a span needs.  Only
// the periods near the recorder's levels are held, in parts: the periods
// between parts (a gap between recordings, however long) hold no level and
// cost nothing.
struct TLevelTrace {
    std::int64_t firstPeriod = 0; // the recorder's first period in the project, from 0
    TPeriodGrid grid;             // the project's periods
    // Per block of blockLength periods of a part the places (within the
    // part) of its lowest and highest level and of its first missing one
    // (noPeriod: none), so that a long span is thinned without reading every
    // period.
    static constexpr std::size_t blockLength = 64;
    static constexpr std::uint32_t noPeriod = 0xFFFFFFFF;
    struct TBlock {
        std::uint32_t lo = noPeriod;
        std::uint32_t hi = noPeriod;
        std::uint32_t gap = noPeriod;
    };
    struct TPart {
        std::size_t first = 0; // the trace's period of the part's first, a multiple of blockLength
        std::vector<float> levels;
        std::vector<TBlock> blocks;

        std::size_t end() const { return first + levels.size(); }
    };
    std::size_t length = 0;   // the trace's periods
    std::vector<TPart> parts; // in rising periods, apart

    std::size_t size() const { return length; }
    // The level of period i; NaN between parts.
    float level(std::size_t i) const;
    // Every period held in one part.
    void setLevels(std::vector<float> levels);
    // Fills every part's blocks from its levels.
    void summarise();
    // The start of the trace's period i: the project's period firstPeriod + i.
    TDateTime timeAt(std::size_t i) const;
    // The first of the trace's periods starting at or after t (to the
    // millisecond), within 0 ... size().
    std::size_t indexAt(TDateTime t) const;
};

// The points a chart of `pixels` columns draws of a trace between the times
// from and to.  While a column holds at most two periods, every period (a
// missing level after a present one as a null point, as addLevelPoint);
// otherwise per bucket of periods (a power of two, about one column, counted
// from the trace's start so that a pan keeps the buckets) its lowest and
// highest level and its first missing one in time order, so that peaks and
// gaps survive.  A period or bucket either side carries the line to the
// edges.  points is replaced.
void traceDrawPoints(const TLevelTrace& trace, double from, double to, int pixels, TLevelSeriesPoints& points);

// The RMS trace (weighted unless the weighting is linear) and the peak
// trace of one recorder, made away from the window, and the lowest and
// highest of their levels (the peaks count also when their series is
// hidden).
struct TRecorderLevels {
    std::size_t index = 0; // the recorder's place in the project
    TLevelTrace rms;
    TLevelTrace peak;
    TLevelExtent extent;
};

// The traces of one recorder whose first period is period firstPeriod (from
// 0) of the project's grid, each period holding what the recorder reads for
// it (as the statistics do), read in slices of its periods on up to
// `workers` threads, so that no array of the whole span is made: the parts
// hold the periods its files answer for, and gaps between files of up to
// traceJoinGap periods.  No slice is begun once cancel is set (the traces
// keep what was read; the rest stays missing).  The memory of `reuse`, an
// earlier load's traces, is filled again, which spares fresh memory on a
// reload.
inline constexpr std::int64_t traceJoinGap = 1 << 16;
TRecorderLevels recorderLevels(const THydrophone& phone, std::size_t index, std::int64_t firstPeriod,
                               const TPeriodGrid& project, const TWeighting& weighting, const TWrappedBool& cancel,
                               unsigned workers = 1, TRecorderLevels reuse = {});

// The level axis of a chart whose levels run from lo to hi: Floor(lo) and
// Ceil(hi) each rounded to the nearest multiple of 10 (halves to even), 5 dB
// beyond; nullopt when no level was seen.
std::optional<std::pair<double, double>> levelAxisRange(const TLevelExtent& extent);

} // namespace snv
