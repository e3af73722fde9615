#pragma once

#include "dsp/LeqLpk.h"
#include "dsp/LeqLpkSEL.h"
#include "recordings/BandRow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace snv {

class TLevFile;
class THydrophone;
class TLevFileTimeline;

// The calibrated levels of one recorder over consecutive periods of a
// selection (period 0 the first), read in place from its level files: runs
// of periods that one file answers with consecutive periods of its own, and
// between them periods without levels (a gap between recordings, however
// long, costs nothing).  Levels are NaN where missing.  It holds the files it
// reads, so it stays valid after the project changes or goes.
class TPeriodLevels {
public:
    // Consecutive periods of the selection.
    struct TPiece {
        std::size_t first = 0;  // the selection's period of the piece's first
        std::size_t length = 0;
        const TLevFile* file = nullptr; // none: no levels in these periods
        std::size_t k0 = 0;             // the file's period of the piece's first
        double calibration = 0;         // added to every stored level

        bool hasLevels() const { return file != nullptr; }
        // Calibrated levels of the piece's period m (NaN without levels).
        double leq(std::size_t m) const;
        double lpk(std::size_t m) const;
        // The piece's stored (uncalibrated) levels of band b: shorter, or
        // empty, where the file holds fewer.
        TBandRow band(std::size_t b) const;
    };

    TPeriodLevels() = default;
    // Levels held in records, one per period (as tests and tools make
    // them), copied: see fromRecords.
    TPeriodLevels(std::span<const TLeqLpkSEL> records) : TPeriodLevels(fromRecords(records)) {}
    TPeriodLevels(const std::vector<TLeqLpkSEL>& records) : TPeriodLevels(fromRecords(records)) {}

    // The periods first ... first + count - 1 of the timeline's reference
    // grid of a recorder (all missing when it is not calibrated); its band
    // numbering is the recorder's.
    static TPeriodLevels of(const THydrophone& phone, const TLevFileTimeline& timeline, std::int64_t first,
                            std::int64_t count);
    // Levels held in records, one per period: band numbering and band count
    // those of the first record.
    static TPeriodLevels fromRecords(std::span<const TLeqLpkSEL> records);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Bands of each period (band 0 first, as a record's spect).
    std::size_t bandCount() const { return bandCount_; }
    std::int32_t firstBandRelInd() const { return firstBandRelInd_; }
    // Exact centre frequency of band b: 1000 * 10^((b + firstBandRelInd) / 10) Hz.
    double centreFreq(std::size_t b) const;
    // Some period has a level (of any kind) from a file.
    bool anyRun() const { return !runs_.empty(); }

    // Calibrated levels of period i (NaN where missing); a look-up each.
    double leq(std::size_t i) const;
    double lpk(std::size_t i) const;
    double band(std::size_t i, std::size_t b) const;
    // Period i as a record: Leq, Lpk, spect (bandCount levels) and the band
    // numbering; the other fields 0.
    TLeqLpkSEL record(std::size_t i) const;

    // piece(TPiece) for consecutive pieces covering periods from ... to - 1
    // in rising order, those without levels included.
    template <class Piece>
    void forEachPiece(std::size_t from, std::size_t to, Piece piece) const;

private:
    struct TRun {
        std::size_t first;
        std::size_t length;
        std::uint32_t file;
        std::size_t k0;
    };

    TPiece pieceOf(const TRun& run, std::size_t from, std::size_t to) const;
    // The run holding period i; nullptr when none.
    const TRun* runAt(std::size_t i) const;

    std::size_t size_ = 0;
    std::size_t bandCount_ = 0;
    std::int32_t firstBandRelInd_ = 0;
    double calibration_ = 0;
    std::vector<std::shared_ptr<const TLevFile>> files_;
    std::vector<TRun> runs_;
};

template <class Piece>
void TPeriodLevels::forEachPiece(std::size_t from, std::size_t to, Piece piece) const
{
    to = std::min(to, size_);
    if (from >= to)
        return;
    auto run = std::upper_bound(runs_.begin(), runs_.end(), from,
                                [](std::size_t i, const TRun& r) { return i < r.first; });
    if (run != runs_.begin() && std::prev(run)->first + std::prev(run)->length > from)
        --run;
    std::size_t at = from;
    for (; at < to && run != runs_.end(); ++run) {
        if (run->first >= to)
            break;
        if (run->first > at) {
            piece(TPiece{at, run->first - at, nullptr, 0, calibration_});
            at = run->first;
        }
        const std::size_t end = std::min(to, run->first + run->length);
        if (end > at) {
            piece(pieceOf(*run, at, end));
            at = end;
        }
    }
    if (at < to)
        piece(TPiece{at, to - at, nullptr, 0, calibration_});
}

// Per recorder id, the levels of every period of a selection.
using TPeriodLevelsMap = std::map<std::string, TPeriodLevels>;

} // namespace snv
