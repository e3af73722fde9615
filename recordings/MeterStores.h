#pragma once

#include "core/DateTime.h"
#include "recordings/DuoTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

class IMessageBox;

// The level stores of a 01dB/ACOEM measurement folder, little-endian 16-bit
// signed integers in hundredths of a dB:
//   LZeq.bid, LZpeak.bid   one value per recording interval
//   OctLeq3.bid            one 72-byte record per interval: the third-octave
//                          Leq of the 36 bands 6.3 Hz .. 20 kHz, ascending
// A store's length in values is its size / 2 rounded (halves to even), its
// records that count / 36 rounded the same way, so a store cut short within
// its last value or record reports a read error there.  Values that could
// not be read are NaN, the missing level.  A store that cannot be opened or
// read shows the decoder's message in messages and gives what was read.

inline constexpr int meterBandCount = 36;

// The whole store.
std::vector<double> ProcessBinaryFile(const std::string& fileName, IMessageBox& messages);
// The whole store, [band 0..35][record].
TSpectralLevelsArray ProcessSpectralBinaryFile(const std::string& fileName, IMessageBox& messages);

// A store read by position: only the records asked for are read, so what a
// conversion holds does not grow with the size of the stores.  Messages are
// those of the whole-store decoders.
class TMeterStore {
public:
    enum class TKind { Broadband, ThirdOctave };

    // The store's records as the whole-store decoder counts them.  A last
    // record that the rounding counts but the file does not hold whole is
    // reported here, once, as the decoder reports it when it reaches it.
    // A file that cannot be opened (also one that is there but is no regular
    // file) shows the decoder's message and holds no records.
    static TMeterStore open(const std::string& fileName, TKind kind, IMessageBox& messages);
    // A store of that name whose records are not to be used: it reads as missing.
    static TMeterStore holdingNothing(const std::string& fileName, TKind kind);

    const std::string& fileName() const { return fileName_; }
    TKind kind() const { return kind_; }
    int valuesPerRecord() const { return kind_ == TKind::Broadband ? 1 : meterBandCount; }
    std::int64_t records() const { return records_; }

    // Records first .. first + count - 1, [value in record][record - first],
    // in dB; NaN for a record the store does not hold or that could not be
    // read (a read error shows the decoder's message).
    std::vector<std::vector<double>> read(std::int64_t first, std::int64_t count, IMessageBox& messages) const;

    // The decoder's message for an error, "class:message".
    std::string failureMessage(const std::string& error) const;

private:
    std::string fileName_;
    TKind kind_ = TKind::Broadband;
    std::int64_t records_ = 0;      // as counted from the size
    std::int64_t wholeRecords_ = 0; // held whole by the file
};

// The time of day written as six digits hhnnss, as a fraction of a day; 0
// (midnight) for a token that is not six characters long.  Six characters
// that are not a valid time give NaN.
TDateTime timeOfDayFromToken(std::string_view token);

} // namespace snv
