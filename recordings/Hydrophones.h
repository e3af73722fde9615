#pragma once

#include "core/DateTime.h"
#include "core/DayNightDefinition.h"
#include "core/EventSettings.h"
#include "core/Progress.h"
#include "core/Tag.h"
#include "core/TimeRange.h"
#include "core/WAVTypes.h"
#include "core/WrappedBool.h"
#include "dsp/LeqLpkSEL.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/Weighting.h"
#include "recordings/AlphaColorF.h"
#include "recordings/Hydrophone.h"
#include "recordings/PeriodLevels.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace snv {

// A callback handed to levelsMapsWithTimeRange; the computation does not call it.
using TContinueFunc = std::function<bool()>;

// Per recorder id, one level record per period of a selection.
using TLevelMaps = std::map<std::string, std::vector<TLeqLpkSEL>>;

// The recorder model of one project: its recorders, its tags and the
// weighting the user has selected.  Matches each new level file to its
// recorder by id, defines the project's span and its grid of periods, and
// computes what the tables, charts and analysis windows show for a time
// selection.
//
// The project's period index i (counted from 0) is the period that starts at
// startTime + i dt, period i of periodGrid(); the project's periods are
// 0 ... totalSamples - 1, those starting before endTime.  Every recorder is
// read on that one grid, so a recorder that starts off the grid is read at
// the project's periods its periods hold: its last one may lie in the
// project's last period, which the end then cuts short.
class THydrophones {
public:
    // Colours beyond the table come from a generator seeded once from the
    // system's random source; a given seed makes them repeatable.
    THydrophones();
    explicit THydrophones(std::uint_fast32_t colourSeed);
    ~THydrophones();
    THydrophones(const THydrophones&) = delete;
    THydrophones& operator=(const THydrophones&) = delete;

    TTagList tags;                  // tags with exclude set leave the statistics
    TDateTimeDynArray allEventTimes; // not filled here
    TWeighting weighting;           // the selected weighting

    // ---- Recorders and level files -----------------------------------------

    std::size_t count() const { return phones_.size(); }
    bool empty() const { return phones_.empty(); }
    THydrophone& operator[](std::size_t i) { return *phones_[i]; }
    const THydrophone& operator[](std::size_t i) const { return *phones_[i]; }
    // Removes every recorder (and with it every level file).
    void clear()
    {
        phones_.clear();
        coloured_ = 0;
    }

    // Adds a level file to the recorder of its id, creating the recorder when
    // there is none.  nullptr, with a message, when its period differs from
    // the project's by more than a thousandth; otherwise the recorder, also
    // when that recorder refused the file as a duplicate (levFile is then
    // still the caller's).  The messages go to messages.
    THydrophone* addLevFile(std::unique_ptr<TLevFile>& levFile, IMessageBox& messages);
    // Whether a level file of this name and period would join the project,
    // asked before its levels are computed: false, with addLevFile's message
    // shown in report, when its period differs from the project's or some
    // recorder already holds a level file of that name (writing it would
    // replace that file).  With report nullptr it only answers.
    bool canTakeLevFile(const std::string& lvxFileName, double levFileDt, IMessageBox* report) const;
    THydrophone* phoneMatchingLevFile(const TLevFile& levFile) const;
    THydrophone* phoneMatchingId(const std::string& id) const;
    int phoneIndexMatchingId(const std::string& id) const;
    // The recorder with the most bands (the earlier on a tie); nullptr when
    // none has more than one.
    THydrophone* maxBandPhone() const;
    THydrophone* activeSpectrogram() const;
    bool anyVisibleSeries() const;
    bool anyCalibrated() const;
    std::vector<THydrophone*> phonesWithDataForTimeRange(const TTimeRange& ts) const;
    // Each level file meeting ts (an end inside it, or lying inside ts) with
    // its recorder, in parallel arrays.
    void levFilesAcrossTimeRange(const TTimeRange& ts, std::vector<const TLevFile*>& levFileArray,
                                 std::vector<THydrophone*>& phoneArray);
    // Gives the recorders that joined since the last call their default
    // colours; those coloured before keep theirs (the user may have picked it).
    void generateColors();
    // The table colour for indices 0 ... 25, a random opaque colour beyond.
    TAlphaColorF defaultColor(int ind);

    // ---- Span and grid --------------------------------------------------------

    TDateTime startTime() const;
    TDateTime endTime() const;
    double totalTimeSeconds() const;
    // The first recorder's period, s; NaN when empty.
    double dt() const;
    // Period 0 at startTime, of dt; not usable without recorders.
    TPeriodGrid periodGrid() const;
    // The periods that start within the project's span, from its start to
    // where the last recorder's last period ends.
    std::int64_t totalSamples() const;
    // The project period holding the recorder's start, counted from 0.
    std::int64_t startSampleForPhone(const THydrophone& phone) const;
    // The project period indices of the first and last period of a
    // selection, limited to the project's periods: the period before the one
    // holding each end of the selection (the last whole period before it),
    // and the last period of the project for a selection reaching its end;
    // endInd < startInd for none.  Loops from startInd to endInd keep the
    // periods whose time lies within the selection.
    void startEndIndexWithTimeRange(const TTimeRange& tr, std::int64_t& startInd, std::int64_t& endInd) const;
    // The project periods a selection reads, first ... last (first > last for
    // none): those of startEndIndexWithTimeRange whose time lies within the
    // selection; when none does (a selection inside one period, or across
    // one boundary that loop does not reach), the periods it overlaps.
    void selectedPeriodRange(const TTimeRange& tr, std::int64_t& first, std::int64_t& last) const;
    TDateTime visibleLeqLpkStartTime() const;
    TDateTime visibleLeqLpkEndTime() const;
    TDateTime timeAtPortion(double p) const;
    double startDelay(const THydrophone& phone) const;

    // ---- Statistics and series ------------------------------------------------

    // The statistics of every recorder over a selection, in list order (see
    // HydrophonesStatistics.cpp).  Empty for an empty project, a selection
    // that does not exist, or after a cancel.  With event detection on,
    // each recorder's eventTimes is overwritten.  Recorders are computed on
    // worker threads; progress and pending messages run on the calling thread.
    std::vector<TLevelsStatistics> levelsWithTimeRange(const TTimeRange& tr, const TWeighting& weighting,
                                                       const TEventSettings& eventSettings,
                                                       const TDayNightDefinition& dayNight, IProgress* progressBar,
                                                       TWrappedBool* cancelPointer);
    // Per recorder id, the levels and band spectrum of every period of a
    // selection (periods between the first and last period time within the
    // selection).  Tags exclude nothing here.  Empty after a cancel or for a
    // selection holding fewer than two period times.  Throws
    // ENotEnoughMemory, before making any record, when the records cannot
    // fit (periodLevelsWithTimeRange reads the same levels in place).
    void levelsMapsWithTimeRange(const TTimeRange& tr, const TWeighting& weighting, TLevelMaps& result,
                                 const TContinueFunc& continueFunc, IProgress* progressBar,
                                 TWrappedBool* cancelPointer) const;
    // The levels of the same periods per recorder id, read in place from the
    // level files: nothing is copied, so a selection of months costs little,
    // and gaps between recordings cost nothing.  Empty where
    // levelsMapsWithTimeRange gives nothing.
    TPeriodLevelsMap periodLevelsWithTimeRange(const TTimeRange& tr) const;
    // The time the periods of levelsMapsWithTimeRange of tr span: from the
    // start of the first to the end of the last, so that record p of n lies
    // at p / n of it; empty (no times) when it gives none.
    TTimeRange levelsMapsSpan(const TTimeRange& tr) const;

    // ---- Samples, export, saving ------------------------------------------------

    // The recorder's samples of ts with the DC offset removed; see
    // THydrophone::selectedSamples.
    void selectedSamples(int phoneIndex, const TTimeRange& ts, TTimeRange& actualTimeRange, double& fs,
                         std::string& hydrophoneId, std::vector<float>& result, TWAVReadError& error,
                         TLevFileList* wavFilePatches, IMessageBox& messages, std::size_t budgetBytes);
    bool exportSelectedAsWAV(int phoneIndex, const TTimeRange& ts, const std::string& outFilename) const;
    // Rewrites every level file with the project's tags and its recorder's
    // calibration; the messages of the files that could not be written, one
    // a line, as THydrophone::saveAll.
    [[nodiscard]] std::string saveAll(IProgress* progressBar) const;

private:
    // The project indices i ... endInd of the periods levelsMapsWithTimeRange
    // reads; false when fewer than two.
    bool mapPeriodRange(const TTimeRange& tr, std::int64_t& i, std::int64_t& endInd) const;
    std::vector<std::unique_ptr<THydrophone>> phones_;
    std::minstd_rand colourRandom_;
    std::size_t coloured_ = 0; // recorders 0 ... coloured_ - 1 have had their colour
};

} // namespace snv
