#pragma once

#include <cstdint>
#include <string>

namespace snv {

// The averaging periods the level computation can use, for those that hold
// or read a period before any recording is seen: the settings file, the Set
// up dialog, level files and the meter converter.  A period is usable when
// it is finite, positive and at most maxAveragingPeriod, and either lies on
// the millisecond grid of the program's times (1 ms or more) or is a whole
// number of samples at some sampling rate the computation takes.

inline constexpr double maxAveragingPeriod = 1e6;      // s
inline constexpr double shortestGridPeriod = 0.001;    // s
// The sampling rates the computation takes (those of its FFT table), Hz.
inline constexpr std::int32_t lowestComputedRate = 12000;
inline constexpr std::int32_t highestComputedRate = 999999;

// At least one sample of fs long, and 1 ms or more unless a whole number of
// samples.
bool averagingPeriodFitsRate(double dt, double fs);

// Usable at one rate of the computation at least.
bool isUsableAveragingPeriod(double dt);

// Why a period is not usable, as the end of a sentence: "a period of 5e-324 s
// is below 1 ms and no whole number of samples at any sampling rate";
// empty for a usable period.
std::string averagingPeriodProblem(double dt);

} // namespace snv
