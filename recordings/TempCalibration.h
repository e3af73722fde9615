#pragma once

#include <cmath>
#include <limits>

namespace snv {

// Two calibration levels calibrate when both are finite and so is the
// factor they give, actualLevel - wavFileLevel + correction.
inline bool isCalibratingPair(double actualLevel, double wavFileLevel, double correction = 0)
{
    return std::isfinite(actualLevel) && std::isfinite(wavFileLevel) &&
           std::isfinite(actualLevel - wavFileLevel + correction);
}

// A calibration found embedded in a level file, kept until the recorder
// adopts it.  Both levels in dB; NaN when the file carried none.
struct TTempCalibration {
    double actualLevel = std::numeric_limits<double>::quiet_NaN();
    double wavFileLevel = std::numeric_limits<double>::quiet_NaN();

    void init()
    {
        actualLevel = std::numeric_limits<double>::quiet_NaN();
        wavFileLevel = std::numeric_limits<double>::quiet_NaN();
    }
    bool isOK() const { return isCalibratingPair(actualLevel, wavFileLevel); }
};

} // namespace snv
