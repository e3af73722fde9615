/*
 * Builds one recorder's sample stream for a selection from its WAV recordings. The constructor
 * collects the level files the selection touches, and addSegment opens each one as a Segment.
 * layOut then places those segments on one frame grid and sets the length, the rate and the
 * covered time range. readRange zeroes the requested span and lets the segments, in vector order,
 * write their frames over it as floats scaled to ±1. readNext hands samples out through a
 * TParallelDCBlocker built over this object on the first call; rewind drops that blocker so the
 * next readNext starts again at sample 0.
 */
#include "analysis/FFTRecordingSource.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/SampleFrames.h"
#include "recordings/Hydrophone.h"
#include "recordings/LevFileList.h"
#include "recordings/WAVHeader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace snv {

namespace {

// The p of the DC blocker's y = p y[-1] + x - x[-1], given to the TParallelDCBlocker made in
// readNext.
constexpr double dcBlockerCoefficient = 0.99998;

enum class Depth { Int16, Int24, Int32, Float32 };

// 24 bits give Int24, 32-bit PCM gives Int32 and other 32-bit formats give Float32; any other bit
// count is read as Int16.
Depth depthOf(const TWAVInfo& info)
{
    if (info.bits == 24)
        return Depth::Int24;
    if (info.bits == 32)
        return info.format() == TWAVAudioFormat::PCM ? Depth::Int32 : Depth::Float32;
    return Depth::Int16;
}

int bytesOf(Depth depth)
{
    switch (depth) {
    case Depth::Int16: return 2;
    case Depth::Int24: return 3;
    default: return 4;
    }
}

// Integers are divided by 2^(bits-1), so Int16 -32768 becomes -1.0 and 32767 about 0.99997;
// Float32 is taken as stored.
float scaleOf(Depth depth)
{
    switch (depth) {
    case Depth::Int16: return 1.0f / 32768.0f;
    case Depth::Int24: return 1.0f / 8388608.0f;
    case Depth::Int32: return 1.0f / 2147483648.0f;
    default: return 1.0f;
    }
}

// The raw value of one stored sample as a float, as the window reads give it.
float rawValue(const char* p, Depth depth)
{
    switch (depth) {
    case Depth::Int16: {
        std::int16_t v;
        // memcpy reads the bytes in host order with no alignment demand on p.
        std::memcpy(&v, p, 2);
        return static_cast<float>(v);
    }
    case Depth::Int24: {
        const auto* b = reinterpret_cast<const std::uint8_t*>(p);
        // The three little-endian bytes go to the top of a 32-bit word, and the arithmetic shift
        // right by 8 sign-extends them: bytes FF FF FF give 0xFFFFFF00, which is -256, and -256 >>
        // 8 is -1.
        const std::uint32_t raw = (std::uint32_t(b[2]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[0]) << 8);
        return static_cast<float>(static_cast<std::int32_t>(raw) >> 8);
    }
    case Depth::Int32: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return static_cast<float>(v);
    }
    case Depth::Float32: {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
    // Reached only for a value outside the four depths.
    return 0;
}

int windowMillis(TDateTime a, TDateTime b)
{
    // The milliseconds are capped at INT_MAX (about 24.8 days) before the int cast, which also
    // truncates them to whole milliseconds.
    return static_cast<int>(std::min(THelper::millisBetween(a, b), static_cast<double>(INT_MAX)));
}

} // namespace

// One recording's part of the selection: frames [fileFirst, fileFirst +
// frames) of its channel, placed at offset of the laid-out samples.
struct TFFTRecordingSource::Segment {
    TWAVInputFile file;
    TWAVInfo info;
    Depth depth = Depth::Int16;
    TDateTime startTime = 0;
    // First frame read from the recording, counted from the start of its data.
    std::int64_t fileFirst = 0;
    std::int64_t frames = 0;
    // Position of the segment's first frame in the laid-out samples; count can be smaller than
    // frames where the segment reaches past the end.
    std::int64_t offset = 0;
    std::int64_t count = 0; // frames of the segment inside the laid-out samples

    Segment(const std::string& name) : file(name) {}
    TDateTime endTime() const { return timeAfterFrames(startTime, frames, info.fs); }
};

TFFTRecordingSource::~TFFTRecordingSource() = default;

TFFTRecordingSource::TFFTRecordingSource(THydrophone& phone, const TTimeRange& selection, TLevFileList* missing)
{
    const TDateTime start = selection.startTime;
    const TDateTime end = selection.endTime;
    std::vector<TLevFile*> touched;
    for (std::size_t i = 0; i < phone.count(); ++i) {
        TLevFile& file = phone.levFileForEdit(i);
        // A file is touched when it holds either end of the selection or lies wholly between them.
        if (file.containsTime(start) || file.containsTime(end) || file.isBetween(start, end))
            touched.push_back(&file);
    }
    for (TLevFile* file : touched) {
        if (file->containsTime(start) && file->containsTime(end)) {
            // The selection lies in one recording.
            segments_.clear();
            error_ = TWAVReadError::TNone;
            // On failure layOut is skipped, so length_ stays 0 and error_ tells why.
            if (addSegment(*file, start, start, end, missing))
                layOut(true, start, end);
            return;
        }
    }
    bool failed = false;
    // A file between the ends gives all of itself, the file holding start gives start to its end,
    // and any other gives its start to end. Example: for 10:00-11:00, a file of 09:30-10:20 gives
    // 20 minutes from 30 minutes into it, and one of 10:40-12:00 gives its first 20 minutes.
    for (TLevFile* file : touched) {
        bool added = false;
        if (file->isBetween(start, end))
            added = addSegment(*file, file->startTime, file->startTime, file->endTime(), missing);
        else if (file->containsTime(start))
            added = addSegment(*file, start, start, file->endTime(), missing);
        else
            added = addSegment(*file, file->startTime, file->startTime, end, missing);
        // error_ keeps the last failure even when other recordings were added.
        failed = failed || !added;
    }
    if (segments_.empty()) {
        // With no failure, an empty list means no file was touched.
        if (!failed)
            error_ = TWAVReadError::TNotInTimeRange;
        return;
    }
    layOut(false, start, end);
}

bool TFFTRecordingSource::addSegment(TLevFile& file, TDateTime groupStart, TDateTime windowStart,
                                     TDateTime windowEnd, TLevFileList* missing)
{
    std::error_code ec;
    // The error_code form does not throw; a missing path or a filesystem error both count as not
    // found.
    if (!std::filesystem::is_regular_file(file.WAVFilename, ec)) {
        error_ = TWAVReadError::TFileNotFound;
        if (missing)
            missing->add(file);
        return false;
    }
    try {
        // Opening or scanning the file may throw EFileError, which is caught below as a read
        // error.
        auto s = std::make_unique<Segment>(file.WAVFilename);
        s->info.activeChannel = file.channel;
        // fs and channels must be positive, since readSegment divides by the frame size.
        if (!scanWAVHeader(s->file, s->info) || s->info.fs <= 0 || s->info.channels <= 0) {
            error_ = TWAVReadError::TWAVHeaderError;
            return false;
        }
        s->depth = depthOf(s->info);
        s->startTime = groupStart;
        const double fs = s->info.fs;
        // The frame in the file where windowStart falls.
        s->fileFirst = framesInMillis(windowMillis(windowStart, file.startTime), fs);
        // An end before the start gives an empty segment instead of a negative count.
        s->frames = std::max<std::int64_t>(0, framesInMillis(windowMillis(windowEnd, windowStart), fs));
        segments_.push_back(std::move(s));
        return true;
    } catch (const EFileError&) {
        error_ = TWAVReadError::TReadFileError;
        return false;
    }
}

void TFFTRecordingSource::layOut(bool singleRecording, TDateTime selectionStart, TDateTime selectionEnd)
{
    // All placement uses the first segment's rate.
    fs_ = segments_.front()->info.fs;
    if (singleRecording) {
        Segment& s = *segments_.front();
        s.offset = 0;
        s.count = s.frames;
        length_ = s.frames;
        // The covered range is the selection as asked; frames past the data read as silence.
        actual_ = TTimeRange(selectionStart, selectionEnd);
    } else {
        // The grid runs from the earliest segment start to the latest segment end, so the covered
        // range can be narrower than the selection.
        TDateTime first = segments_.front()->startTime;
        TDateTime last = segments_.front()->endTime();
        for (const auto& s : segments_) {
            first = std::min(first, s->startTime);
            last = std::max(last, s->endTime());
        }
        length_ = framesBetween(last, first, fs_);
        for (const auto& s : segments_) {
            s->offset = framesBetween(s->startTime, first, fs_);
            // A segment starting at or past length_ gets a count of 0.
            s->count = s->offset < length_ ? std::min(s->frames, length_ - s->offset) : 0;
        }
        actual_ = TTimeRange(first, last);
    }
    // The widest frame sizes the scratch buffer in readRange: 2 channels of Int24 make 6 bytes, so
    // the scratch is 98304 bytes.
    for (const auto& s : segments_)
        widestFrameBytes_ =
            std::max(widestFrameBytes_, static_cast<std::size_t>(s->info.channels * bytesOf(s->depth)));
}

void TFFTRecordingSource::readSegment(const Segment& s, std::int64_t first, std::span<float> out,
                                      std::vector<char>& scratch) const
{
    // The part of [first, first + out.size()) that the segment covers.
    const std::int64_t from = std::max(first, s.offset);
    // Example: first 1000 with 500 samples and a segment at offset 1200 with count 100 give from
    // 1200, to 1300, written to out[200..300).
    const std::int64_t to = std::min(first + static_cast<std::int64_t>(out.size()), s.offset + s.count);
    const int sampleBytes = bytesOf(s.depth);
    const std::int64_t channels = s.info.channels;
    const std::int64_t frameBytes = channels * sampleBytes;
    // Whole frames in the data chunk; a partial frame at its end is not read.
    const std::int64_t dataFrames = s.info.dataSize / frameBytes;
    const float scale = scaleOf(s.depth);
    const std::int64_t chunkFrames = static_cast<std::int64_t>(scratch.size()) / frameBytes;
    for (std::int64_t pos = from; pos < to;) {
        const std::int64_t fileFrame = s.fileFirst + (pos - s.offset);
        const std::int64_t n = std::min(to - pos, chunkFrames);
        float* dst = out.data() + (pos - first);
        // Frames the data chunk does not hold are silent.
        const std::int64_t held = std::clamp<std::int64_t>(dataFrames - fileFrame, 0, n);
        // A negative channel is read as channel 0; one at or past channels skips the read, leaving
        // zeros.
        const std::int64_t channel = std::clamp<std::int64_t>(s.info.activeChannel, 0, channels - 1);
        std::size_t got = 0;
        if (held > 0 && s.info.activeChannel < channels)
            got = s.file.readAt(s.info.samplesOffset + fileFrame * frameBytes, scratch.data(),
                                static_cast<std::size_t>(held * frameBytes));
        // Only whole frames that readAt returned are converted; the rest of the chunk is filled
        // with 0.
        const auto gotFrames = static_cast<std::int64_t>(got) / frameBytes;
        for (std::int64_t i = 0; i < gotFrames; ++i)
            dst[i] = rawValue(scratch.data() + i * frameBytes + channel * sampleBytes, s.depth) * scale;
        std::fill(dst + gotFrames, dst + n, 0.0f);
        pos += n;
    }
}

void TFFTRecordingSource::readRange(std::int64_t first, std::span<float> out, std::vector<char>& scratch) const
{
    // The scratch holds 16384 frames of the widest segment, so every segment's chunk has at least
    // that many frames.
    scratch.resize(widestFrameBytes_ * 16384);
    // Gaps between segments stay 0; where segments overlap, the later segment's frames, silent
    // ones included, replace the earlier ones.
    std::fill(out.begin(), out.end(), 0.0f);
    for (const auto& s : segments_)
        readSegment(*s, first, out, scratch);
}

void TFFTRecordingSource::readNext(std::span<float> out)
{
    // The thread count, the coefficient and the layout set by setBlockLayout are taken only here,
    // so changing them later has no effect until rewind; one read thread is passed as 0.
    if (!dcBlocker_)
        dcBlocker_ = std::make_unique<TParallelDCBlocker>(*this, length_, dcBlockerCoefficient,
                                                          readThreads_ > 1 ? readThreads_ : 0, blockLayout_);
    dcBlocker_->readNext(out);
}

bool TFFTRecordingSource::rewind()
{
    // The DC blocker starts from the first sample again with a new one.
    dcBlocker_.reset();
    // Always succeeds: the segments stay open and the new blocker reads from sample 0.
    return true;
}

} // namespace snv
