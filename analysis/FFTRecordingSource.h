#pragma once

#include "analysis/FFTSampleSource.h"
#include "analysis/ParallelDCBlocker.h"
#include "core/TimeRange.h"
#include "core/WAVTypes.h"
#include "recordings/WAVInfo.h"
#include "recordings/WAVInputFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace snv {

class THydrophone;
class TLevFile;
class TLevFileList;

// One recorder's samples of a selection, read from its recordings block by
// block.  The samples are laid out as the recorder's selectedSamples lays
// them out (one recording holding the whole selection, else every recording
// the selection touches placed at its time, later recordings over earlier
// ones, gaps silent), scaled to +-1, and pass through the DC blocker as they
// are read; with several read threads, blocks ahead are read and filtered on
// threads of their own (TParallelDCBlocker), with the same bits.
class TFFTRecordingSource final : public IFFTSampleSource, public IFFTRangeReader {
public:
    // Opens the recordings of the selection.  A recording that is not found
    // adds its level file to missing (when given); error tells the last
    // failure, TNone when every touched recording could be opened.
    TFFTRecordingSource(THydrophone& phone, const TTimeRange& selection, TLevFileList* missing);
    ~TFFTRecordingSource() override;

    std::int64_t length() const override { return length_; }
    void readNext(std::span<float> out) override;
    void setReadThreads(unsigned threads) override { readThreads_ = threads; }
    bool rewind() override;
    // The blocks the read threads take; told before the first readNext.
    void setBlockLayout(const TParallelDCBlocker::Layout& layout) { blockLayout_ = layout; }
    // The laid-out samples before the DC blocker.
    void readRange(std::int64_t first, std::span<float> out, std::vector<char>& scratch) const override;

    double fs() const { return fs_; }
    // The part of the selection the recordings actually cover.
    const TTimeRange& actualTimeRange() const { return actual_; }
    TWAVReadError error() const { return error_; }

private:
    struct Segment;
    // The recording's samples from windowStart for lengthMillis, placed at
    // groupStart; false when the recording cannot be opened.
    bool addSegment(TLevFile& file, TDateTime groupStart, TDateTime windowStart, TDateTime windowEnd,
                    TLevFileList* missing);
    void layOut(bool singleRecording, TDateTime selectionStart, TDateTime selectionEnd);
    void readSegment(const Segment& s, std::int64_t first, std::span<float> out, std::vector<char>& scratch) const;

    std::vector<std::unique_ptr<Segment>> segments_;
    std::size_t widestFrameBytes_ = 0;
    std::int64_t length_ = 0;
    std::int64_t next_ = 0;
    double fs_ = 0;
    TTimeRange actual_;
    TWAVReadError error_ = TWAVReadError::TNone;
    unsigned readThreads_ = 1;
    TParallelDCBlocker::Layout blockLayout_;
    std::unique_ptr<TParallelDCBlocker> dcBlocker_;
};

} // namespace snv
