#pragma once

#include "analysis/SoundExposure.h"

#include <qcustomplot.h>

#include <cstddef>
#include <span>

namespace snv {

// Enough points for a line across any chart width on a screen.
inline constexpr std::size_t thinnedLineBuckets = 4096;

// A line's points as the chart holds them (a NaN value is a null point that
// breaks the line).
QVector<QCPGraphData> chartPoints(std::span<const TLinePoint> points);

} // namespace snv
