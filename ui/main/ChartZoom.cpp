#include "ui/main/ChartZoom.h"

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

constexpr double zoomStep = 0.4;
constexpr double wheelStep = 0.004;
constexpr double largestWheelFactor = 0.9;

} // namespace

TTimeRange zoomInRange(const TTimeRange& shown, const TTimeRange& selection)
{
    TTimeRange r = shown;
    if (selection.exists()) {
        r.startTime += zoomStep * (selection.startTime - shown.startTime);
        r.endTime += zoomStep * (selection.endTime - shown.endTime);
    } else {
        r.startTime += zoomStep * (r.endTime - r.startTime) / 2;
        r.endTime -= zoomStep * (r.endTime - r.startTime) / 2;
    }
    return r;
}

TTimeRange zoomOutRange(const TTimeRange& shown, const TTimeRange& selection)
{
    TTimeRange r = shown;
    if (selection.exists()) {
        r.startTime -= zoomStep * (selection.startTime - shown.startTime);
        r.endTime -= zoomStep * (selection.endTime - shown.endTime);
    } else {
        r.startTime -= zoomStep * (r.endTime - r.startTime) / 2;
        r.endTime += zoomStep * (r.endTime - r.startTime) / 2;
    }
    return r;
}

double wheelZoomFactor(int delta)
{
    return std::min(delta * wheelStep, largestWheelFactor);
}

TTimeRange wheelZoomRange(const TTimeRange& shown, double pointerTime, int delta)
{
    if (std::isnan(pointerTime))
        return shown;
    const double b = wheelZoomFactor(delta);
    TTimeRange r = shown;
    r.startTime += (pointerTime - shown.startTime) * b;
    r.endTime -= (shown.endTime - pointerTime) * b;
    return r;
}

} // namespace snv
