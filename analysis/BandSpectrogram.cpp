/*
 * Turns stored band levels into the band spectrogram's picture, its colour limits and the level
 * shown under the mouse. For the picture, parallel tasks of 16 pixel columns each find the highest
 * weighted cell of every band over the periods a column covers, filling missing levels from
 * neighbouring periods. A second pass maps each pixel row to a band and colours that cell by its
 * place between the limits. The limits come from two edit texts read in the locale, or else from
 * the finite range of all stored levels. The hover value reads raw stored levels, with no weight
 * and no filling.
 */
#include "analysis/BandSpectrogram.h"

#include "analysis/PeriodBlocks.h"
#include "core/ColumnItems.h"
#include "core/NotANumber.h"
#include "core/Parallel.h"
#include "core/ThreadCount.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace snv {

namespace {

// A negative index gives NaN, as a non-finite stored level does, so callers may pass t - 1 at t =
// 0 and treat both cases alike.
double levelAt(const TPeriodLevels& periods, int t, int b)
{
    if (b < 0 || t < 0)
        return nan;
    const double v = periods.band(static_cast<std::size_t>(t), static_cast<std::size_t>(b));
    return std::isfinite(v) ? v : nan;
}

bool hasBandLevels(const TPeriodLevels& periods) { return !periods.empty() && periods.bandCount() != 0; }

// A missing level filled from the levels before and after it (NaN where
// missing), as bandSpectrogramCell fills it away from the ends.
double filledFrom(double before, double after)
{
    // Before 60 and after 70 give 65, before 60 and after NaN give 60, and before NaN gives the
    // after value even when that is NaN too.
    if (std::isnan(before))
        return after;
    if (!std::isnan(after))
        return (before + after) / 2;
    return before;
}

double finiteOr(double v) { return std::isfinite(v) ? v : nan; }

// The highest weighted cell of band b over the periods first ... last,
// missing levels filled as bandSpectrogramCell fills them.  Where a run of
// periods has no level of the band (a gap between recordings, or a band the
// file holds fewer periods of), only its ends and the selection's ends can be
// filled: a period inside has none on either side.
double highestCell(const TPeriodLevels& periods, std::size_t first, std::size_t last, int b, double weight)
{
    const auto n = static_cast<int>(periods.size());
    // highest starts as NaN, and !(v <= highest) is true while it is NaN, so the first finite v
    // replaces it and later values replace it only when they are larger.
    double highest = nan;
    const auto take = [&](double v) {
        if (std::isfinite(v) && !(v <= highest))
            highest = v;
    };
    const auto cellAt = [&](std::size_t t) { take(bandSpectrogramCell(periods, static_cast<int>(t), b, weight)); };
    periods.forEachPiece(first, last + 1, [&](const TPeriodLevels::TPiece& piece) {
        // A piece without level files gives an empty row, so stored is 0 and every period of the
        // piece goes to the run handling below.
        const TBandRow row = piece.hasLevels() ? piece.band(static_cast<std::size_t>(b)) : TBandRow();
        const std::size_t stored = std::min(row.size(), piece.length);
        row.subrow(0, stored).visit([&](auto values) {
            const double f = piece.calibration;
            for (std::size_t m = 0; m < values.size(); ++m) {
                // Stored values are relative to the piece's calibration, and adding it gives the
                // level in dB.
                const double level = finiteOr(values[m] + f);
                if (!std::isnan(level)) {
                    take(level + weight);
                    continue;
                }
                const std::size_t t = piece.first + m;
                // Neighbours are read straight from this row only when both lie in it; the first
                // and last period of all follow the end rules, and n > 2 matches
                // bandSpectrogramCell, so both paths give the same cell.
                const bool inside = m > 0 && m + 1 < values.size() && t != 0 && t + 1 != static_cast<std::size_t>(n);
                if (inside && n > 2)
                    take(filledFrom(finiteOr(values[m - 1] + f), finiteOr(values[m + 1] + f)) + weight);
                else
                    cellAt(t);
            }
        });
        if (stored < piece.length) {
            const std::size_t a = piece.first + stored;
            const std::size_t z = piece.first + piece.length - 1;
            cellAt(a);
            cellAt(z);
            if (n > 0 && a < static_cast<std::size_t>(n) - 1 && static_cast<std::size_t>(n) - 1 < z)
                cellAt(static_cast<std::size_t>(n) - 1);
        }
    });
    return highest;
}

std::optional<double> readNumber(const std::string& text, char decimalSeparator)
{
    // On a copy, trims spaces and tabs and turns the locale's separator into '.'; any other '.' is
    // refused, so with ',' " 87,5 " reads as 87.5 and "1.000,5" fails, and an all-blank text trims
    // to empty.
    std::string s = text;
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    for (char& c : s)
        if (c == decimalSeparator)
            c = '.';
        else if (c == '.')
            return std::nullopt;
    // from_chars does not take a leading '+', so it is dropped here.
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A partial read such as "87dB", out-of-range text, and inf or nan all count as no number.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<TBandLevelLimits> bandSpectrogramLevelRange(const TPeriodLevels& periods, const TWrappedBool* cancel)
{
    if (!hasBandLevels(periods))
        return std::nullopt;
    // The bounds start inverted, so a selection without any finite level leaves lo > hi and gives
    // none.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    forEachBandBlock(periods, 0, periods.size(), periods.bandCount(), cancel,
                     [&](std::size_t, std::size_t, auto values, double calibration) {
                         for (const auto stored : values) {
                             const double v = stored + calibration;
                             if (std::isfinite(v)) {
                                 lo = std::min(lo, v);
                                 hi = std::max(hi, v);
                             }
                         }
                     });
    if (isCancelled(cancel) || !(lo <= hi))
        return std::nullopt;
    return TBandLevelLimits{lo, hi};
}

std::optional<TBandLevelLimits> bandSpectrogramLimits(const std::string& minText, const std::string& maxText,
                                                      std::optional<TBandLevelLimits> dataRange,
                                                      const TFormatSettings& format)
{
    const auto lo = readNumber(minText, format.decimalSeparator);
    const auto hi = readNumber(maxText, format.decimalSeparator);
    // Both texts must read as numbers: min "40" with an empty max still falls back to the data's
    // range.
    std::optional<TBandLevelLimits> limits = lo && hi ? TBandLevelLimits{*lo, *hi} : dataRange;
    // This also refuses a data range whose ends are equal, which would make the colour span zero.
    if (!limits || !std::isfinite(limits->min) || !std::isfinite(limits->max) || !(limits->min < limits->max))
        return std::nullopt;
    return limits;
}

int bandSpectrogramBandOfRow(int y, int ih, int nb)
{
    // The product is taken in 64 bits. With ih = 101 and nb = 43, y = 0 gives band 42 at the top,
    // y = 50 gives 21 and y = 100 gives 0.
    const long long product = static_cast<long long>(nb - 1) * (ih - 1 - y);
    const int band = static_cast<int>(std::nearbyint(static_cast<double>(product) / (ih - 1)));
    return std::min(band, nb - 1);
}

int bandSpectrogramPeriodOfColumn(int x, int iw, int n)
{
    // The clamp keeps the result a valid period even where firstItemOfColumn reaches n.
    return static_cast<int>(std::min<std::int64_t>(firstItemOfColumn(x, iw, n), n - 1));
}

TColumnPeriods bandSpectrogramPeriodsOfColumn(int x, int iw, int n)
{
    const int first = bandSpectrogramPeriodOfColumn(x, iw, n);
    // With iw = 100 and n = 1000, column 3 covers periods 30 ... 39. With iw = 1000 and n = 100,
    // columns 35 and 36 both start at 3, so last = max(3, 2) = 3.
    const auto next = static_cast<int>(std::min<std::int64_t>(firstItemOfColumn(x + 1, iw, n), n));
    return {first, std::max(first, next - 1)};
}

double bandSpectrogramCell(const TPeriodLevels& periods, int t, int b, double weight)
{
    const int n = static_cast<int>(periods.size());
    double v = levelAt(periods, t, b);
    if (std::isnan(v) && n > 2) {
        if (t == 0)
            v = levelAt(periods, 1, b);
        else if (t == n - 1)
            v = levelAt(periods, n - 2, b);
        else
            v = filledFrom(levelAt(periods, t - 1, b), levelAt(periods, t + 1, b));
    }
    // A NaN or infinite weight makes the cell NaN, so a band without a gain is drawn in the
    // no-data colour.
    const double weighted = v + weight;
    return std::isfinite(weighted) ? weighted : nan;
}

TBandImage bandSpectrogramImage(const TPeriodLevels& periods, std::span<const double> weights, const TColourMap& map,
                                TBandLevelLimits limits, int iw, int ih, unsigned maxWorkers)
{
    // ih >= 2 because bandSpectrogramBandOfRow divides by ih - 1, and a zero span would break the
    // colour fraction.
    if (!hasBandLevels(periods) || iw < 1 || ih < 2 || !(limits.min < limits.max))
        return {};
    const int nb = static_cast<int>(periods.bandCount());
    const int n = static_cast<int>(periods.size());
    std::vector<double> weightOf(static_cast<std::size_t>(nb));
    for (std::size_t b = 0; b < weightOf.size(); ++b)
        weightOf[b] = b < weights.size() ? weights[b] : nan;
    // Per column the highest cell of every band over the periods it covers,
    // band by band.
    constexpr std::size_t columnsPerTask = 16;
    // Ceiling division: iw = 100 gives 7 tasks, and the last one covers columns 96 ... 99.
    const auto tasks = (static_cast<std::size_t>(iw) + columnsPerTask - 1) / columnsPerTask;
    const auto taskColumns = parallelMap<std::vector<double>>(tasks, threadsFor(maxWorkers), [&](std::size_t task) {
        const int x0 = static_cast<int>(task * columnsPerTask);
        const int x1 = std::min(iw, x0 + static_cast<int>(columnsPerTask));
        // A task's result holds nb values per column, laid out column after column, all NaN until
        // filled.
        std::vector<double> highest(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(nb), nan);
        for (int x = x0; x < x1; ++x) {
            const TColumnPeriods covered = bandSpectrogramPeriodsOfColumn(x, iw, n);
            double* column = highest.data() + static_cast<std::size_t>(x - x0) * static_cast<std::size_t>(nb);
            for (int b = 0; b < nb; ++b)
                column[b] = highestCell(periods, static_cast<std::size_t>(covered.first),
                                        static_cast<std::size_t>(covered.last), b, weightOf[static_cast<std::size_t>(b)]);
        }
        return highest;
    });
    const double span = limits.max - limits.min;
    TBandImage image(iw, ih, map.noDataColour);
    for (int y = 0; y < ih; ++y) {
        const int b = bandSpectrogramBandOfRow(y, ih, nb);
        for (int x = 0; x < iw; ++x) {
            // Column x is found again at slot x % 16 of task x / 16, the same split the tasks
            // used.
            const std::vector<double>& task = taskColumns[static_cast<std::size_t>(x) / columnsPerTask];
            const auto column = static_cast<std::size_t>(x) % columnsPerTask;
            const double v = task[column * static_cast<std::size_t>(nb) + static_cast<std::size_t>(b)];
            // With limits 30 ... 90, v = 60 gives 0.5; levels outside the limits take the end
            // colours.
            if (!std::isnan(v))
                image.at(x, y) = map.colour(std::clamp((v - limits.min) / span, 0.0, 1.0));
        }
    }
    return image;
}

std::optional<double> bandSpectrogramHoverLevel(const TPeriodLevels& periods, TBandSpectrogramLayout layout, double x,
                                                double y)
{
    // H - 31 is the image's last row, the ih - 1 of bandSpectrogramBandOfRow, so the band found
    // here is the one painted at that row.
    const int h = layout.H - 31;
    if (periods.empty() || layout.imageWidth() < 1 || h < 1)
        return std::nullopt;
    // x = W - 60 passes this test but gives column iw, which the test below refuses.
    if (!(x >= TBandSpectrogramLayout::imageLeft && x <= layout.W - 60 && y <= layout.H - 30))
        return std::nullopt;
    const int n = static_cast<int>(periods.size());
    const int nb = static_cast<int>(periods.bandCount());
    const double column = std::floor(x - TBandSpectrogramLayout::imageLeft);
    // With no bands, nb - 1 is -1, so b is at most -1 and the b >= 0 test gives none.
    const double b = std::min<double>(std::nearbyint(static_cast<double>(nb - 1) * (h - std::floor(y)) / h), nb - 1);
    const int iw = layout.imageWidth();
    if (!(column >= 0 && column < iw && b >= 0))
        return std::nullopt;
    const TColumnPeriods covered = bandSpectrogramPeriodsOfColumn(static_cast<int>(column), iw, n);
    double highest = nan;
    periods.forEachPiece(static_cast<std::size_t>(covered.first), static_cast<std::size_t>(covered.last) + 1,
                         [&](const TPeriodLevels::TPiece& piece) {
                             if (!piece.hasLevels())
                                 return;
                             piece.band(static_cast<std::size_t>(b)).visit([&](auto values) {
                                 for (const auto stored : values) {
                                     // The raw level plus calibration, with no weight and no
                                     // filling, so it can differ from the painted cell.
                                     const double v = finiteOr(stored + piece.calibration);
                                     if (!std::isnan(v) && !(v <= highest))
                                         highest = v;
                                 }
                             });
                         });
    if (std::isnan(highest))
        return std::nullopt;
    return highest;
}

} // namespace snv
