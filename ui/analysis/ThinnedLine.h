#pragma once

#include <qcustomplot.h>

#include <cstddef>
#include <span>

namespace snv {

// Enough points for a line across any chart width on a screen.
inline constexpr std::size_t thinnedLineBuckets = 4096;

// The points of a line for a chart: up to 2 * buckets points are kept as
// they are (a NaN value is a null point that breaks the line).  A longer
// series is cut into `buckets` runs of consecutive points; each run gives its
// lowest and highest value in time order, or one null point when it holds
// no value, so that peaks and long gaps stay visible while the chart draws
// a few thousand points instead of millions.
QVector<QCPGraphData> thinnedLine(std::span<const double> keys, std::span<const double> values,
                                  std::size_t buckets = thinnedLineBuckets);

} // namespace snv
