/*
 * Turns each way of entering a calibration into the pair of levels a calibration file is written
 * with, or into a refusal carrying one of the header's messages. Each function tests its inputs
 * for finiteness first, and a refusal keeps both levels NaN.
 */
#include "recordings/CalibrationLevels.h"

#include "recordings/LevFile.h"

#include <cmath>

namespace snv {

namespace {

TCalibrationLevels refused(const char* message)
{
    TCalibrationLevels levels;
    levels.problem = message;
    return levels;
}

TCalibrationLevels levels(double actualSoundLevel, double wavFileLevel)
{
    TCalibrationLevels result;
    result.actualSoundLevel = actualSoundLevel;
    result.wavFileLevel = wavFileLevel;
    return result;
}

bool isNumber(double value) { return std::isfinite(value); }

} // namespace

// The order of checks decides the message: an unparsable level is reported even when no file or
// selection exists.
TCalibrationLevels referenceSignalLevels(const TLevFile* levFile, double inputLevel, const TTimeRange& selection)
{
    if (!isNumber(inputLevel))
        return refused(unparsableLevelMessage);
    if (!levFile)
        return refused(noReferenceMessage);
    if (!selection.exists())
        return refused(noSelectionMessage);
    const double measured = levFile->averageLevelWithTimeSelection(selection);
    if (!isNumber(measured))
        return refused(badSelectionMessage);
    return levels(inputLevel, measured);
}

TCalibrationLevels explicitValueLevels(double wavLevel, double actualLevel)
{
    if (!isNumber(wavLevel) || !isNumber(actualLevel))
        return refused(unparsableLevelMessage);
    return levels(actualLevel, wavLevel);
}

TCalibrationLevels endToEndLevels(double endToEnd)
{
    if (!isNumber(endToEnd))
        return refused(unparsableLevelMessage);
    // 20 log10(1) is 0, full scale being 0 dB re full scale, so an end-to-end value of 176 gives
    // factor 176 - 0 = 176.
    return levels(endToEnd, 20.0 * std::log10(1.0));
}

TCalibrationLevels systemSpecificationLevels(double sensitivityDB, double gainDB, double fullScaleVolts)
{
    if (!isNumber(gainDB) || !isNumber(sensitivityDB) || !isNumber(fullScaleVolts))
        return refused(unparsableLevelMessage);
    if (!(fullScaleVolts > 0))
        return refused(fullScaleVoltageMessage);
    // The sum S + G - 20 log10(V) is negated: S -170, G 10 and V 2 give -170 + 10 - 6.02 =
    // -166.02, so actual level 166.02 and factor 166.02.
    return levels(-(sensitivityDB + gainDB + 20.0 * std::log10(1.0 / fullScaleVolts)), 0);
}

} // namespace snv
