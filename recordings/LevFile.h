#pragma once

#include "core/DateTime.h"
#include "core/Matrix.h"
#include "core/PeriodGrid.h"
#include "core/SynLZ.h"
#include "core/Progress.h"
#include "core/Tag.h"
#include "core/ThirdOctaveBands.h"
#include "core/TimeRange.h"
#include "core/WAVTypes.h"
#include "core/WrappedBool.h"
#include "dsp/LeqLpk.h"
#include "dsp/SNVFFT.h"
#include "recordings/BandRow.h"
#include "recordings/FileImage.h"
#include "recordings/LevFileOptions.h"
#include "recordings/StoredLevels.h"
#include "recordings/TempCalibration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace snv {

class IMessageBox;
class TLevFile;
class TWAVReader;

// The most periods a level file holds: each of its arrays is packed whole.
inline constexpr std::size_t maxLevFilePeriods = SynLZ::maxInputLength / sizeof(double);

// Memory a reader of level files keeps from file to file (its thread's):
// the file's text and the arrays being decoded.
struct TLevFileReadBuffers {
    TFileBuffer file;
    std::vector<std::uint8_t> bytes;
    std::vector<double> values;
};

// A level file read on its own, before a project takes it.
struct TLevFileRead {
    std::unique_ptr<TLevFile> file; // always an object: no levels when the file failed
    std::vector<TTag> tags;         // the tags it stores, in file order
    std::string failure;            // why it could not be read; empty when it was
    bool outOfMemory = false;       // its levels would not fit in the memory free
};

// What the user added to a level file: the tags stored in it, the
// calibration it carries and the name of the calibration file it came from;
// with the recording and channel its levels are of.
struct TLevFileUserWork {
    std::vector<TTag> tags;
    TTempCalibration calibration;
    std::string CALFileName;
    std::string WAVFilename;
    std::optional<std::int32_t> channel; // none when it could not be read
    // False when part of the tags or the calibration could not be read (a
    // file torn before its levels, a tag whose times are not dates): the
    // rest is here.
    bool whole = true;
};

// The user's work found in a level file: none when no file is there;
// unreadable when a file is there but nothing of it could be read.
struct TLevFileUserWorkRead {
    std::optional<TLevFileUserWork> work;
    bool unreadable = false;
};

// The level series of one recording: Leq and Lpk per period of dt seconds
// and, when computed, one third-octave band spectrum per period.  Levels are
// uncalibrated, dB re digital full scale; NaN marks a missing level.
//
// Made three ways: computed from a recording (createFromWavFilename, or
// createFromWAVChunk + calcChunk + tearDownAfterChunks), read from a level
// file (createFromXML), or empty.
class TLevFile {
public:
    // Every field zero or empty; no calibration embedded.
    TLevFile();
    ~TLevFile();
    TLevFile(TLevFile&&) noexcept;
    TLevFile& operator=(TLevFile&&) noexcept;
    TLevFile(const TLevFile&) = delete;
    TLevFile& operator=(const TLevFile&) = delete;

    // ---- Computation from a recording --------------------------------------

    // Reads the recording chunk by chunk and computes its level series: one
    // Leq, Lpk and, with spectra, band spectrum per whole period of the
    // recording.  The input filters start from a mirrored lead-in of the
    // recording's first samples (primingSamples), so its first period reads
    // as the same signal would in its middle.
    // The options' highF and lowF are the pre-filter corners in Hz, NaN for none; a
    // low-pass corner at or above half the rate also means none.  None (and a
    // message shown in messages) when the recording cannot be read, is
    // shorter than one period or would give more periods than a level file
    // holds, or the averaging period or a pre-filter cannot be used with its
    // rate; samples that were not numbers and failed transforms are also told
    // there.  After a cancel the result holds the whole periods fed until
    // then.  progress, when given, is told the maximum, then every 40 chunks
    // the position and a step text such as "12.5% in 30 s", and then
    // processes pending messages.
    static std::unique_ptr<TLevFile> createFromWavFilename(
        const std::string& filename, const TWAVMeta* meta, TWAVReader& wr, const TLevFileOptions& options,
        TWrappedBool& cancel, IProgress* progress, IMessageBox& messages);
    // Samples of the mirrored lead-in at fs Hz: about 2 s, long enough for
    // the default 10 Hz high-pass to settle.
    static std::int64_t primingSamples(double fs);

    // Prepares a computation from a reader whose header has been read: the
    // metadata, the empty series and the working set, sized once.  Throws
    // std::invalid_argument for a rate outside the FFT table, an averaging
    // period that is not finite or shorter than one sample, or a recording
    // of more periods than a level file holds.
    // Of the options it takes the period, the spectra switch, the lines a
    // band needs and the medium; the pre-filters are the caller's.
    static std::unique_ptr<TLevFile> createFromWAVChunk(const std::string& filename, const TWAVReader& wr,
                                                        const TLevFileOptions& options);
    // The input filters' output over a lead-in before the recording's first
    // sample, in pieces of any length, before the first chunk: it brings the
    // low bands' anti-alias filter to the state it would have in the middle
    // of a signal, and counts nowhere else.
    void primeWithLeadIn(std::span<const double> filtered);
    // Feeds the next chunk; it must hold fftLength() samples.  Allocates
    // nothing.  Throws std::logic_error after the final chunk or
    // tearDownAfterChunks.
    void calcChunk(const TWAVReader& wr, std::span<const double> buffer);
    // The same with the chunk's decimated samples given (fftLength() div
    // decimateFactor() of them, the anti-alias filter's output at every
    // decimateFactor()-th sample of the chunk), for a caller that decimates
    // in its own way.  The kept decimator is not used.
    void calcChunk(const TWAVReader& wr, std::span<const double> buffer, std::span<const double> decimated);
    // The recording's last samples, fewer than fftLength() (possibly none),
    // after its last whole chunk; with decimated, the anti-alias filter's
    // output at every decimateFactor()-th of them, the first at samples[0].
    void calcFinalChunk(const TWAVReader& wr, std::span<const double> samples);
    void calcFinalChunk(const TWAVReader& wr, std::span<const double> samples, std::span<const double> decimated);
    // Ends the recording after the samples fed: completes the blocks that
    // reach its end, closes its last whole period, trims the series to the
    // whole periods (a period that the recording ends in is not written) and
    // releases the working set (and the FFT library).
    void tearDownAfterChunks();

    // Transform length N (also the chunk length), decimation factor of the
    // low-band path, and the first band taken from the full-rate path.
    std::int32_t fftLength() const { return fftLength_; }
    std::int32_t decimateFactor() const { return decimateFactor_; }
    std::int32_t fftCrossoverInd() const { return fftCrossoverInd_; }
    // Status of the FFT set-up (0 when ready or when no spectra are computed).
    std::int32_t fftSetupStatus() const { return fftSetupStatus_; }
    // Transforms that failed; their blocks were left out of the band sums.
    std::int64_t failedTransforms() const { return failedTransforms_; }

    // ---- Level file ----------------------------------------------------------

    // Reads a level file; its spectrum is in the third-octave bands of
    // medium.  Tags found in it are added to tags, those already
    // there not again (TTagList::addStored).  Always returns an object; when
    // the file cannot be read a message is shown in messages and the object
    // holds no levels, no spectrum and added no tags.
    static std::unique_ptr<TLevFile> createFromXML(const std::string& filename, TTagList& tags,
                                                   IMessageBox& messages, TMedium medium = TMedium::Water);
    // The same without a project: the message of a file that cannot be read
    // and the tags found come back for the caller to show and add.  Safe on
    // any thread; buffers, when given, are the calling thread's memory for
    // the file's text and arrays.
    static TLevFileRead readXML(const std::string& filename, TMedium medium = TMedium::Water,
                                TLevFileReadBuffers* buffers = nullptr);
    // The tags and embedded calibration of a level file, read from the part
    // before its levels alone (a file torn in its levels gives them whole).
    // Shows no message.
    static TLevFileUserWorkRead readUserWork(const std::string& filename);
    // Writes the level file to LVXFilename through a temporary file, so the
    // previous file survives any failure.  formattedCalibration is the
    // recorder's calibration fragment, empty when uncalibrated.  Band levels
    // kept in single precision are written as they were stored, taken again
    // from the file they were read from or last written to.  Throws
    // EFileError when the file cannot be written, a text is not UTF-8, or
    // the stored band levels are no longer in that file as they were.
    void writeXML(const TTagList* tags, const std::string& formattedCalibration) const;

    // ---- Time ----------------------------------------------------------------

    int dataLength() const { return static_cast<int>(data.size()); }
    // The periods of the series on the time line, period 0 at the start.
    TPeriodGrid periodGrid() const { return TPeriodGrid(startTime, dt); }
    // The end of the last period, to the millisecond; the missing date when
    // dt is NaN.
    TDateTime endTime() const;
    double totalTimeSeconds() const { return dataLength() * dt; }
    // startTime <= time <= endTime, compared in whole milliseconds.
    bool containsTime(TDateTime time) const;
    // The file lies strictly inside start .. finish.
    bool isBetween(TDateTime start, TDateTime finish) const;
    // The tag's span meets the file's: an end lies in the file, or the file
    // lies inside the tag.  The writer stores exactly these tags.
    bool meetsTag(const TTag& tag) const;
    // The period holding time, uncalibrated; NaN levels outside the series.
    TLeqLpk getSample(TDateTime time) const;
    // The band rows, whichever form holds them (rows may be empty: bands the
    // file holds no levels of).
    std::size_t bandRowCount() const { return compact_ ? compactSpectrum_.size() : spectrum.size(); }
    TBandRow bandRow(std::size_t band) const;
    bool hasSpectrum() const { return bandRowCount() != 0; }
    // Band levels are kept in single precision: always for a file read from
    // disk, and for a computed one once it has been written (compactBands).
    bool bandsCompact() const { return compact_; }
    // Keeps the band levels in single precision from now on, when the file
    // they were last written to still holds them; false (and nothing
    // changes) otherwise.
    bool compactBands();
    // Where the band levels are stored on disk; none known until the file
    // is read or written.
    const TStoredLevels& storedLevels() const { return stored_; }
    // The reader's: band rows in single precision as the file stores them
    // (stored.bandTexts parallel to rows).
    void takeCompactBands(std::vector<std::vector<float>> rows, TStoredLevels stored);
    double spectrumAtTime(TDateTime time, int bandIndex, double calibrationFactor) const;
    // Energy sum of the period's band levels with weightingArray[i] (dB) and
    // the calibration factor added; NaN when no band has a value.
    double LeqWeighted(int periodIndex, double calibrationFactor, std::span<const double> weightingArray) const;
    double LeqWeightedAtTime(TDateTime time, double calibrationFactor,
                             std::span<const double> weightingArray) const;
    // Energy mean of the periods of a selection given in seconds from the
    // file's start, uncalibrated: from the period starting nearest its start
    // to the one starting nearest its end (halves to the even period).
    // Periods the series does not hold are skipped; NaN when none is left.
    double averageLevelWithTimeSelection(const TTimeRange& timeSelection) const;

    // ---- Samples of the recording ------------------------------------------

    void selectedSamples16(TDateTime exportStart, TDateTime exportEnd, double& fs,
                           std::vector<std::int16_t>& result, TWAVReadError& error) const;
    void selectedSamples24(TDateTime exportStart, TDateTime exportEnd, double& fs, TInteger24Array& result,
                           TWAVReadError& error) const;
    void selectedSamples32PCM(TDateTime exportStart, TDateTime exportEnd, double& fs,
                              std::vector<std::int32_t>& result, TWAVReadError& error) const;
    void selectedSamples32(TDateTime exportStart, TDateTime exportEnd, double& fs, std::vector<float>& result,
                           TWAVReadError& error) const;
    bool exportSelectedAsWAV(TDateTime exportStart, TDateTime exportEnd, const std::string& outFilename) const;

    // ---- The level file proper -----------------------------------------------

    // dB added to every level read from a version-1 file; 0 otherwise.
    double LVXverLevCorrection = 0;
    std::string hydrophoneID;
    TDateTime startTime = 0;
    double dt = 0;  // s
    std::int32_t bits = 0;
    TWAVAudioFormat audioFormat = TWAVAudioFormat::Invalid;
    TLeqLpkArray data;
    std::int32_t channel = 0;
    std::string WAVFilename;
    std::string LVXFilename;
    std::string CALFileName;
    // Band levels [band index][period], dB, while the series is built (the
    // computation, a conversion, a new level file); empty without spectra,
    // and once the levels are kept compact (bandRow reads either form).
    TMatrix spectrum;
    TTempCalibration tempCalibration;
    TThirdOctaveBands bands;

private:
    struct TComputation;

    // Leq and Lpk of the samples, and with spectra the band paths.
    void feedSamples(std::span<const double> samples, std::span<const double> decimated);
    void closePeriod();
    void accumulateSegment(std::span<const double> samples);
    std::int64_t nextPeriodStart() const;
    // Turns the band energies of the periods that no block can add to any
    // more, up to `periods`, into levels.
    void settleBands(std::int64_t periods);
    bool selectionIsInFile(TDateTime exportStart, TDateTime exportEnd) const;
    int periodIndexAt(TDateTime time) const;

    std::unique_ptr<TComputation> computation_;
    // Band rows in single precision when compact_.
    bool compact_ = false;
    std::vector<std::vector<float>> compactSpectrum_;
    // Follows the file on disk as it is written; only the writer changes it.
    mutable TStoredLevels stored_;
    std::int32_t fftLength_ = 0;
    std::int32_t decimateFactor_ = 0;
    std::int32_t fftCrossoverInd_ = 0;
    std::int32_t fftSetupStatus_ = 0;
    std::int64_t failedTransforms_ = 0;
};

} // namespace snv
