/*
 * Copies each line point's key and value, in order, into the chart's graph data, reserving the
 * full size first.
 */
#include "ui/analysis/ThinnedLine.h"

namespace snv {

QVector<QCPGraphData> chartPoints(std::span<const TLinePoint> points)
{
    QVector<QCPGraphData> data;
    data.reserve(static_cast<qsizetype>(points.size()));
    for (const TLinePoint& p : points)
        data.append(QCPGraphData(p.key, p.value));
    return data;
}

} // namespace snv
