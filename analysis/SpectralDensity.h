#pragma once

#include "analysis/FFTResultSet.h"
#include "core/ColourMap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace snv {

// The level rows of a density map: 1 dB rows from lo up to hi.
struct TDensityLevelRange {
    int lo = 0;
    int hi = 0;
    int rows() const { return hi - lo; }
};

// lo is the lowest level rounded down to a multiple of 10 dB, so every level
// lies in a row; hi is the highest level rounded to the nearest multiple of
// 10 (halves to even) plus 10.  None when the recorder has no level.
std::optional<TDensityLevelRange> densityLevelRange(const TFFTLineStatistics& statistics);

// The spectral probability density of one recorder: for each FFT line and
// each 1 dB row, the share of all levels in that cell as a density per hertz
// and per decibel, count / total * N / fs, so the cells times fs / N sum to
// one.
struct TSpectralDensityMap {
    std::string hydrophoneId;
    double fs = 0;
    int N = 0;
    int lo = 0;   // dB of row 0's lower edge
    int rows = 0;
    int lines = 0;
    double maxPD = 0;
    std::vector<double> pd; // [line * rows + row]

    double density(int line, int row) const
    {
        return pd[static_cast<std::size_t>(line) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row)];
    }
};

// None when the recorder has no level.
std::optional<TSpectralDensityMap> spectralDensityMap(const TFFTTraceResult& trace, int N);

// ---- spectra -------------------------------------------------------------------

// A group of adjacent FFT lines drawn as one point at line `centre`.
struct TFFTLineGroup {
    int first = 0;
    int count = 0;
    int centre = 0;
};

// The line groups of the percentile spectra: on a linear axis groups of
// Floor((N/2) / 200) lines from line 1; on a logarithmic axis groups growing
// by 5 % each (a line can fall between two groups).
std::vector<TFFTLineGroup> fftLineGroups(int N, bool logFreq);

struct TSeriesPoint {
    double x = 0;
    double y = 0;
};

// The points of one statistic (L1, L5, L50, L95, L99 or Leq) over frequency:
// each group gives its energy mean at its centre's frequency, or no point
// when a line of the group has no level.
std::vector<TSeriesPoint> percentileSeries(const TFFTLineStatistics& statistics, TPercentile p, int N, double fs,
                                           bool logFreq);

// The statistics drawn, in drawing order.
inline constexpr TPercentile spectrumPercentiles[] = {TPercentile::L1, TPercentile::L5, TPercentile::L50,
                                                      TPercentile::L95, TPercentile::L99, TPercentile::Leq};

// ---- pictures ----------------------------------------------------------------------

// An ARGB picture, row 0 at the top.
struct TArgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// The line each column of the density picture shows: column x shows line x
// on a linear axis; on a logarithmic one line Round(10^(x / u) 10^(-1 / u))
// with u = (N/2 - 2) / log10(N/2 - 1), so columns 0 and 1 show line 1 and
// the last column line N/2 - 1.
std::vector<int> densityColumnLines(int N, bool logFreq);

// The density picture: N/2 columns, one row per dB (lowest level at the
// bottom), each cell in the colour of its density over the largest one.
// painted false: all white (the density is switched off).
TArgbImage densityImage(const TSpectralDensityMap& map, const TColourMap& colours, bool logFreq, bool painted);

// Where the colour bar goes beside a plot area, and its picture: 10 pixels
// wide, height - 2 high, the colour of 1 at the top.  Empty for a plot too
// low to hold one.
struct TPixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
TPixelRect colourBarRect(int plotLeft, int plotTop, int plotWidth, int plotHeight);
TArgbImage colourBarImage(int plotHeight, const TColourMap& colours);

} // namespace snv
