#pragma once

#include "core/DateTime.h"
#include "recordings/DuoTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace snv {

// The level stores of a 01dB/ACOEM measurement folder, little-endian 16-bit
// signed integers in hundredths of a dB:
//   LZeq.bid, LZpeak.bid   one value per recording interval
//   OctLeq3.bid            one 72-byte record per interval: the third-octave
//                          Leq of the 36 bands 6.3 Hz .. 20 kHz, ascending
// A store is read whole.  Its length in values is the file size / 2 rounded
// (halves to even), its records that count / 36 rounded the same way, so a
// store cut short within its last value or record reports a read error
// there.  Values that could not be read are NaN, the missing level.  A store
// that cannot be read shows the message and gives what was read.

inline constexpr int meterBandCount = 36;

std::vector<double> ProcessBinaryFile(const std::string& fileName);
// [band 0..35][record]
TSpectralLevelsArray ProcessSpectralBinaryFile(const std::string& fileName);

// The time of day written as six digits hhnnss, as a fraction of a day; 0
// (midnight) for a token that is not six characters long.  Six characters
// that are not a valid time give NaN.
TDateTime timeOfDayFromToken(std::string_view token);

} // namespace snv
