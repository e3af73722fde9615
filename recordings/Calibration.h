#pragma once

#include "core/TimeRange.h"

#include <limits>
#include <string>

namespace snv {

class IMessageBox;
class TLevFile;

// Relates uncalibrated levels (dB re full scale) to physical levels: the
// true level of a reference signal and the level the recording gave for it.
// The factor actualLevel - wavFileLevel + calibVerLevCorrection is added to
// every uncalibrated level of the recorder.
class TCalibration {
public:
    TCalibration() { clear(); }

    double actualLevel = std::numeric_limits<double>::quiet_NaN();   // dB, e.g. re 1 uPa
    double wavFileLevel = std::numeric_limits<double>::quiet_NaN();  // dB re full scale
    // 90.309 dB (20 log10 32768) when read from a version-1 file, else 0.
    double calibVerLevCorrection = 0;

    // Uncalibrated: both levels NaN, no correction.
    void clear();
    // A valid calibration with factor 0.
    void zero();
    bool isOK() const;
    double calibrationFactor() const;

    // The fragment a level file embeds: "<calibration>" with version 2 and
    // both levels, "</calibration>"; empty when not valid.  A calibration
    // read from a version-1 file is written in version-2 terms, so the
    // fragment gives the same factor.
    std::string simpleXML() const;

    // Reads a .cal file.  A missing file (or an empty name) gives false and
    // changes nothing.  Otherwise the calibration starts from empty values and
    // takes what the file holds, so a partial or faulty file leaves it
    // missing rather than keeping an older level: false, with an error naming
    // the file in messages (no header, a wrong version, a level missing, not
    // a number or not finite).  A caller that must keep a good calibration
    // reads into another object first.
    bool readFromCALFile(const std::string& filename, IMessageBox& messages);

    // The full form beside the level file's recording (getCALFileName), the
    // start time with the separators of format (the user's locale); returns
    // its name.  Written through a temporary file; throws EFileError when it
    // cannot be written or a name is not UTF-8.
    static std::string writeCALFile(const TLevFile& levFile, double actualSoundLevel, double wavFileLevel,
                                    const TFormatSettings& format);
    // The same with the measured level averaged over a selection given in
    // seconds from the start of the level file.
    static std::string writeCALFile(const TLevFile& levFile, double inputLevel, const TTimeRange& timeSelection,
                                    const TFormatSettings& format);
    // The short form (version and both levels) to filename; returns filename.
    static std::string writeDefaultCALFile(const std::string& filename, double actualSoundLevel,
                                           double wavFileLevel);
    // The recording's folder and name with the extension .cal.
    static std::string getCALFileName(const TLevFile& levFile);
};

} // namespace snv
