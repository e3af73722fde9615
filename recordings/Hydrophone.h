#pragma once

#include "core/DateTime.h"
#include "core/PeriodGrid.h"
#include "core/Progress.h"
#include "core/Tag.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "core/WAVTypes.h"
#include "dsp/LeqLpk.h"
#include "recordings/AlphaColorF.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "recordings/LevFileList.h"
#include "recordings/LevFileTimeline.h"
#include "recordings/SpectrogramCache.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace snv {

class IMessageBox;
class TWeighting;

// Consecutive periods first ... last of a grid.
struct TPeriodSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;

    std::int64_t count() const { return last - first + 1; }
    bool operator==(const TPeriodSpan&) const = default;
};

// One recorder (a hydrophone, or a microphone in air): the level files it
// produced, in the order they were added, with its calibration, chart colour,
// visibility switches and band layout.  It answers every question asked by
// time: calibrated levels at an instant, level and band series of its span,
// and the audio samples of a time window across its recordings.
//
// Levels are stored uncalibrated; every level handed out has the
// calibration factor added, and an uncalibrated recorder hands out NaN.
//
// Where level files overlap in time, the file added first answers: look-ups,
// statistics, chart series and band images all follow that one rule.
class THydrophone {
public:
    // Owns its level files.  Bands of medium until its first file gives them.
    explicit THydrophone(TMedium medium = TMedium::Water);
    ~THydrophone();
    THydrophone(const THydrophone&) = delete;
    THydrophone& operator=(const THydrophone&) = delete;

    TAlphaColorF color;            // opaque black
    bool visibleLeq = true;        // Leq series shown on the level chart
    bool visibleLpk = false;       // Lpk series shown on the level chart
    bool activeSpectrogram = false; // feeds the spectrogram image
    double eventCounts = 0;        // kept for the owner; never changed here
    // Start times of the events the last statistics run found.
    TDateTimeDynArray eventTimes;
    TCalibration calibration;      // not calibrated until set
    TThirdOctaveBands bands;       // layout of the recorder's spectra

    // ---- Level files -------------------------------------------------------

    std::size_t count() const { return files_.size(); }
    bool empty() const { return files_.empty(); }
    const TLevFile& levFile(std::size_t i) const { return files_[i]; }
    // The files in the order they were added.
    const TLevFileList& levFiles() const { return files_; }
    // A file to change in place; its periods are looked up afresh afterwards.
    TLevFile& levFileForEdit(std::size_t i);
    // File i, shared: levels read on while the project changes keep it.
    std::shared_ptr<const TLevFile> sharedLevFile(std::size_t i) const { return files_.shared(i); }

    // Adds a level file.  Refused, with a message in messages, when its
    // period differs from the recorder's by more than a thousandth or a file
    // of the same LVX name (letter case ignored) is held; levFile is then left
    // with the caller.  An embedded calibration is adopted when the recorder
    // has none.
    bool addLevFile(std::unique_ptr<TLevFile>& levFile, IMessageBox& messages);
    bool levFileLoaded(const TLevFile& levFile) const;
    // Some level file of the recorder has this name, letter case ignored.
    bool levFileLoaded(const std::string& lvxFileName) const;

    // ---- Identity and span --------------------------------------------------

    // The first file's recorder id without NUL characters; empty when none.
    std::string id() const;
    // The ids are equal, letter case and NUL characters aside.
    bool idMatch(const std::string& otherId) const;
    // The first file's period, s; NaN when empty.
    double dt() const;
    // Earliest start and latest end of the files that have a start; the null
    // date when there is none.
    TDateTime startTime() const;
    TDateTime endTime() const;
    double totalTimeSeconds() const;
    // The recorder's own periods, period 0 at its start; not usable when it
    // has no start.
    TPeriodGrid periodGrid() const;
    // The recorder's own period holding the file's start.
    std::int64_t startSampleForFile(const TLevFile& levFile) const;
    // Some file with a start overlaps ts (bounds included).
    bool hasDataForTimeRange(const TTimeRange& ts) const;
    bool timeHasData(TDateTime atime) const;
    // The colour of the Lpk series: color darkened to 60 %, opaque.
    TAlphaColorF colorPk() const;

    // ---- Look-ups by time (calibrated; NaN when not calibrated or no file
    // holds a period at the time) --------------------------------------------

    TLeqLpk getSample(TDateTime time) const;
    double spectrumAtTime(TDateTime time, int bandIndex) const;
    // Energy sum of the period's bands with the weighting's gain at each
    // band's exact centre frequency.
    double LeqWeightedAtTime(TDateTime time, const TWeighting& weighting) const;
    // The weighting's gain, dB, for each of the recorder's bands.
    std::vector<double> weightArray(const TWeighting& weighting) const;
    // Which file answers at which time and for which period of a reference
    // grid (the project's, or by default the recorder's own).  Kept for the
    // last reference asked for and rebuilt after the files change; callers
    // hold what they were given while they read it, so other threads may
    // ask for another reference meanwhile.  Not to be used while the files
    // change.
    std::shared_ptr<const TLevFileTimeline> timeline(const TPeriodGrid& reference) const;
    std::shared_ptr<const TLevFileTimeline> timeline() const;
    // The periods of a reference grid that some file answers for, as spans
    // in rising order; spans at most joinGap periods apart are joined (the
    // periods between them answered by none).  Whatever lies between the
    // spans returned holds no level: a recorder's series, caches and exports
    // keep only these.
    std::vector<TPeriodSpan> periodSpans(const TPeriodGrid& reference, std::int64_t joinGap) const;

    // ---- Series over the recorder's span -------------------------------------

    // Leq, Lpk and weighted Leq of the periods of the recorder's span, for
    // the level chart, with the time of each period on the project's grid:
    // phoneStartIndex is the recorder's first period within the project
    // (counted from 0) and startTime the project's start.  Each element
    // holds what the recorder reads for that project period, as the
    // statistics do.  Of a stretch of periods that no file answers (a gap
    // between recordings, however long) only the first is given, without
    // levels, so a line through the elements breaks there as it would over
    // every period.  Nothing changes when the recorder is not calibrated.
    void allSamplesLeqLpkTime(std::vector<double>& Leqs, std::vector<double>& Lpeaks,
                              std::vector<double>& LeqWeighteds, std::vector<TDateTime>& phoneTimeValues,
                              double phoneStartIndex, TDateTime startTime, const TWeighting& weighting,
                              IProgress* pb) const;
    // The whole periods of the recorder's span on its own grid (0 when it
    // has no usable span).
    std::size_t periodCount() const;
    // The periods of a reference grid from first (the one holding the
    // recorder's start) to the one holding its last millisecond: those the
    // level chart shows for it.
    std::size_t periodCount(const TPeriodGrid& reference, std::int64_t first) const;
    // Calibrated Leq and Lpk of the periods first ... first + leqs.size() - 1
    // of a reference grid (NaN where no file answers for a period), and
    // their weighted Leq when weighteds is not empty, the weighting's gains
    // given linear (weightGains).  The spans are of one length.  For reading
    // a long recorder in slices without whole-span arrays; slices read on
    // several threads need timeline(reference) asked for first.  Nothing is
    // written when the recorder is not calibrated.
    void periodLevels(const TPeriodGrid& reference, std::int64_t first, std::span<double> leqs,
                      std::span<double> lpeaks, std::span<double> weighteds,
                      std::span<const double> weightGains) const;
    // The weighting's gain for each of the recorder's bands as a factor on
    // energy.
    std::vector<double> weightGains(const TWeighting& weighting) const;
    // Calibrated band levels as whole decibels 1 ... 255 (0: no value) into
    // rows startSampleForPhone + period of the recorder.  Rows are set to 0
    // first; rows and bands the array does not hold are skipped.  Nothing
    // happens when the recorder is not calibrated or holds no file.
    void allSamplesSpectrumByte(std::vector<std::vector<std::uint8_t>>& spectrumByteArray,
                                std::int64_t startSampleForPhone) const;
    // The same into the rows a spectrogram cache holds, row r being period r
    // of the project's grid.
    void allSamplesSpectrumByte(TSpectrogramRows& cache, const TPeriodGrid& project) const;
    // The whole periods of the selection, each read at its start on the
    // grid from tr.startTime.  Throws ENotEnoughMemory when they cannot fit.
    std::vector<TLeqLpk> allLevsInTimeSelection(const TTimeRange& tr) const;
    // periodCount() calibrated records of the recorder's own period
    // numbering (NaN where no file holds the period); empty when not
    // calibrated.  Throws ENotEnoughMemory when they cannot fit.
    std::vector<TLeqLpk> allSamples() const;

    // ---- Files and samples ----------------------------------------------------

    // Rewrites every level file with the tags and the calibration.  A file
    // that cannot be written keeps what it held and the others are still
    // written; the result holds the failures' messages, one a line (empty
    // when every file was written).
    [[nodiscard]] std::string saveAll(const TTagList& tags, IProgress* progressBar) const;
    // The first file holding both ends writes the window to a WAV file; false
    // when no single file holds both.
    bool exportSelectedAsWAV(TDateTime exportStart, TDateTime exportEnd, const std::string& outFilename) const;
    // The audio of a window as floats (integer recordings scaled to +-1),
    // across as many recordings as it touches, gaps as silence.  Level files
    // whose recording is missing are added to wavFilePatches (a list that
    // refers to its files), when given, for the caller to locate them.  A
    // window needing more than budgetBytes of memory (see
    // SampleWindowBudget.h) is refused with a message in messages (error
    // TReadFileError, no samples).
    void selectedSamples(TDateTime exportStart, TDateTime exportEnd, TDateTime& actualStart, TDateTime& actualEnd,
                         double& fs, std::vector<float>& result, TWAVReadError& error,
                         TLevFileList* wavFilePatches, IMessageBox& messages, std::size_t budgetBytes);

private:
    // The file holding a period at time, with that period's index.
    const TLevFile* fileAt(TDateTime time, std::int64_t& period) const;
    void invalidateTimeline();

    TLevFileList files_{true};
    mutable std::mutex timelineMutex_;
    mutable std::shared_ptr<const TLevFileTimeline> timeline_;
};

// The messages of a refused level file, naming it.
std::string differentPeriodMessage(const std::string& lvxFileName);
std::string alreadyLoadedMessage(const std::string& lvxFileName);

} // namespace snv
