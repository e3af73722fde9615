#pragma once

#include <limits>
#include <vector>

namespace snv {

// The equivalent and peak level of one averaging period, dB; NaN when missing.
struct TLeqLpk {
    double Leq = 0;
    double Lpk = 0;

    void init()
    {
        Leq = std::numeric_limits<double>::quiet_NaN();
        Lpk = std::numeric_limits<double>::quiet_NaN();
    }
    static TLeqLpk withVal(double d) { return {d, d}; }
    // Levels are stored uncalibrated; the recorder adds its factor on reading.
    TLeqLpk calibrated(double calibrationFactor) const
    {
        return {Leq + calibrationFactor, Lpk + calibrationFactor};
    }
};

// One recording's level series, one element per averaging period.
using TLeqLpkArray = std::vector<TLeqLpk>;

} // namespace snv
