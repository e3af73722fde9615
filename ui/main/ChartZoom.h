#pragma once

#include "core/TimeRange.h"

namespace snv {

// The arithmetic of the level chart's zoom buttons and wheel.  Every range
// is (start, end) in the program's date-times.

// Moves the shown span 40 % of the way towards the selection; without a
// selection it shrinks to 0.64 of its width (20 % off the left, then 16 % of
// the original off the right).
TTimeRange zoomInRange(const TTimeRange& shown, const TTimeRange& selection);
// The same with the signs reversed.
TTimeRange zoomOutRange(const TTimeRange& shown, const TTimeRange& selection);

// The wheel's factor for a delta: delta x 0.004, held below 1 so that no
// step, however large, collapses the span or turns it backwards.
double wheelZoomFactor(int delta);
// A positive delta narrows the span around pointerTime (a notch of 120 by
// 48 %), a negative one widens it.  A pointer time that is not a number
// leaves the span as it is.
TTimeRange wheelZoomRange(const TTimeRange& shown, double pointerTime, int delta);

} // namespace snv
