#pragma once

#include "core/TimeRange.h"

#include <limits>
#include <string>

namespace snv {

class TLevFile;

// The two levels a calibration file is written with, or the message that
// refuses the entries they would come from.
struct TCalibrationLevels {
    double actualSoundLevel = std::numeric_limits<double>::quiet_NaN(); // dB, true level
    double wavFileLevel = std::numeric_limits<double>::quiet_NaN();     // dB re full scale
    std::string problem;                                                // empty when accepted

    bool accepted() const { return problem.empty(); }
    double calibrationFactor() const { return actualSoundLevel - wavFileLevel; }
};

inline constexpr const char* unparsableLevelMessage = "Unable to parse input sound level, check and retry";
inline constexpr const char* noSelectionMessage = "Set time selection before writing calibration file";
inline constexpr const char* badSelectionMessage = "A problem occured with the selected time, reselect and retry";
inline constexpr const char* noReferenceMessage = "Load a reference signal before writing calibration file";
inline constexpr const char* fullScaleVoltageMessage =
    "ADC zero-to-fullscale voltage must be greater than 0 V, check and retry";

// A reference signal of inputLevel dB recorded in levFile (10 ms levels):
// the measured level is the energy mean of the periods of selection, given
// in seconds from the start of the recording, in the order it was dragged.
TCalibrationLevels referenceSignalLevels(const TLevFile* levFile, double inputLevel, const TTimeRange& selection);

// Both levels given explicitly.
TCalibrationLevels explicitValueLevels(double wavLevel, double actualLevel);

// An end-to-end calibration value (dB) such as a SoundTrap's: the level of
// digital full scale.
TCalibrationLevels endToEndLevels(double endToEnd);

// A measuring chain: hydrophone sensitivity S (dB re 1 V/uPa, usually
// negative), amplifier gain G (dB, may be negative) and the converter's
// zero-to-full-scale voltage V.  Full scale is then 20 log10(V) - S - G dB.
TCalibrationLevels systemSpecificationLevels(double sensitivityDB, double gainDB, double fullScaleVolts);

} // namespace snv
