#pragma once

#include "analysis/FFTLevelRange.h"
#include "analysis/FFTResultSet.h"
#include "core/WrappedBool.h"

#include <optional>
#include <span>

namespace snv {

// The statistics of every line of a level matrix.
//
// Method: each line's levels are counted into quarter-decibel bins (a level
// v goes to bin Floor(4 v), which is exact in binary and keeps the bins in
// the levels' order); the running counts tell which bin holds the level of
// each wanted rank, and only the levels of that bin are gathered and the
// wanted one selected among them (nth_element).  Every level in a lower bin
// is lower, so the selected level is the one a full sort would put at that
// rank.  The 1 dB density rows are sums of four bins.  Lines are taken in
// groups spread over the given number of threads (0: all cores).
//
// powerSums holds per line the sum of the frame powers 10^((L - c) / 10)
// behind the levels, from which Leq is taken without a second power per
// level.  None when cancel is set during the work.
std::optional<TFFTLineStatistics> computeFFTLineStatistics(const TFFTLevelMatrix& levels,
                                                           std::span<const double> powerSums,
                                                           double calibrationFactor, unsigned threads,
                                                           const TWrappedBool* cancel);
// The same with the range of the matrix's levels known: its lowest and
// highest level exactly.
std::optional<TFFTLineStatistics> computeFFTLineStatistics(const TFFTLevelMatrix& levels, const TFFTLevelRange& range,
                                                           std::span<const double> powerSums,
                                                           double calibrationFactor, unsigned threads,
                                                           const TWrappedBool* cancel);

// The index of percentile n in a sorted list of count values,
// Round((100 - n) / 100 count) with halves to even; -1 when it reaches
// count (the list holds too few values).
std::int64_t percentileIndex(int n, std::int64_t count);

} // namespace snv
