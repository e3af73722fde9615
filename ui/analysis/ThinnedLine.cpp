#include "ui/analysis/ThinnedLine.h"

#include <cmath>
#include <limits>

namespace snv {

QVector<QCPGraphData> thinnedLine(std::span<const double> keys, std::span<const double> values, std::size_t buckets)
{
    const std::size_t n = std::min(keys.size(), values.size());
    QVector<QCPGraphData> points;
    if (n <= 2 * buckets) {
        points.reserve(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i)
            points.append(QCPGraphData(keys[i], values[i]));
        return points;
    }
    points.reserve(static_cast<qsizetype>(2 * buckets));
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t first = n * b / buckets;
        const std::size_t last = n * (b + 1) / buckets;
        std::size_t lo = last;
        std::size_t hi = last;
        for (std::size_t i = first; i < last; ++i) {
            if (std::isnan(values[i]))
                continue;
            if (lo == last || values[i] < values[lo])
                lo = i;
            if (hi == last || values[i] > values[hi])
                hi = i;
        }
        if (lo == last) {
            points.append(QCPGraphData(keys[first], std::numeric_limits<double>::quiet_NaN()));
            continue;
        }
        const std::size_t early = std::min(lo, hi);
        const std::size_t late = std::max(lo, hi);
        points.append(QCPGraphData(keys[early], values[early]));
        if (late != early)
            points.append(QCPGraphData(keys[late], values[late]));
    }
    return points;
}

} // namespace snv
