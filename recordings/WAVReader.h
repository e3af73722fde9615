#pragma once

#include "core/Progress.h"
#include "core/WAVTypes.h"
#include "recordings/WAVInfo.h"
#include "recordings/WAVInputFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace snv {

class IMessageBox;
class TWeighting;

// Reads WAV recordings: the header, the recorder id and start time of the
// file name, one channel chunk after chunk as normalised doubles, and windows
// of raw samples; writes WAV files and excerpts.
//
// A chunked read: readWAVInfo, setupForReadChunk, readChunk until it returns
// false, teardownAfterChunks (the destructor also closes the file), then
// clear before the next file.
class TWAVReader {
public:
    TWAVReader();

    // Header and file-name convention (or meta when given) into the reader's
    // record, chunkSize from the sampling rate.  Shows a message in messages
    // and returns false for a missing file, a rate outside the FFT table or an
    // unreadable header.
    bool readWAVInfo(const std::string& filename, const TWAVMeta* meta, IMessageBox& messages);
    // Opens the file at its first sample; buffer gets chunkSize doubles.
    // Throws EFileError when the file cannot be opened.
    void setupForReadChunk(const std::string& filename, std::vector<double>& buffer);
    // The next chunk of the active channel, scaled to +-1; frames the file
    // does not hold are 0.  False once a chunk comes out short.
    // NaN and infinite float samples are read as 0 and counted.
    bool readChunk(std::span<double> buffer);
    // The frames of the recording that the last readChunk gave (a whole
    // chunk, or those of the short one at the end).
    std::size_t lastChunkFrames() const { return lastChunkFrames_; }
    // Samples of the active channel read as 0 because they were NaN or
    // infinite, since the last setupForReadChunk.
    std::int64_t nonFiniteSamples() const { return nonFiniteSamples_; }
    void teardownAfterChunks();
    void clear();

    // The header alone.  False when the file holds no usable WAV header;
    // throws EFileError when it cannot be opened or read.
    static bool readWAVHeader(const std::string& filename, TWAVInfo& info);
    // The file exists and its name carries a recorder id and start time.
    static bool hasHydrophoneFilename(const std::string& filename);

    // Raw samples of a window of one channel (below 0: all, interleaved).  The
    // result holds floor(length / 1000 * fs) frames; what the file does not
    // hold stays 0, and so does a channel beyond the last.  fs is -1 when the
    // header cannot be read.  error is set only on failure.
    static void selectedSamples16(const std::string& inFilename, int channel, int startMilliSecs,
                                  int lengthMilliSecs, double& fs, std::vector<std::int16_t>& result,
                                  TWAVReadError& error, IProgress* progress = nullptr);
    static void selectedSamples24(const std::string& inFilename, int channel, int startMilliSecs,
                                  int lengthMilliSecs, double& fs, TInteger24Array& result,
                                  TWAVReadError& error, IProgress* progress = nullptr);
    static void selectedSamples32PCM(const std::string& inFilename, int channel, int startMilliSecs,
                                     int lengthMilliSecs, double& fs, std::vector<std::int32_t>& result,
                                     TWAVReadError& error, IProgress* progress = nullptr);
    static void selectedSamples32(const std::string& inFilename, int channel, int startMilliSecs,
                                  int lengthMilliSecs, double& fs, std::vector<float>& result,
                                  TWAVReadError& error, IProgress* progress = nullptr);

    // Writes a window of every channel into a new WAV file of the same sample
    // format.  False when the source has no usable header; write failures
    // throw EFileError.
    static bool copyWAV(const std::string& inFilename, const std::string& outFilename, int startMilliSecs,
                        int lengthMilliSecs);

    // A plain 44-byte-header WAV file of info's channels, rate and bits
    // holding the samples as given; throws EFileError on failure.
    static bool writeWAV16(const std::string& fileName, const TWAVInfo& info,
                           std::span<const std::int16_t> samples);
    static bool writeWAV24(const std::string& fileName, const TWAVInfo& info,
                           std::span<const TInteger24> samples);
    static bool writeWAV32PCM(const std::string& fileName, const TWAVInfo& info,
                              std::span<const std::int32_t> samples);
    static bool writeWAV32(const std::string& fileName, const TWAVInfo& info, std::span<const float> samples);

    const std::string& hydrophoneID() const { return fInfo.hydrophoneID; }
    std::int32_t fs() const { return fInfo.fs; }
    std::int32_t bits() const { return fInfo.bits; }
    TWAVAudioFormat audioFormat() const { return fInfo.format(); }
    std::int32_t channels() const { return fInfo.channels; }
    std::int64_t nSamples() const { return fInfo.nSamples; }
    TDateTime startTime() const { return fInfo.startTime; }
    std::int32_t activeChannel() const { return fInfo.activeChannel; }
    const TWAVInfo& info() const { return fInfo; }

    // Filters over a whole recording held in weighted, at the file's rate.
    // DC removal with the leaky differentiator (coefficient 0.99998).
    void leakyDifferentiator(IProgress* pb = nullptr);
    // A-weights the samples when w is labelled "A" (stored filter at 48000 and
    // 44100 Hz, the designed one at other rates); any other weighting leaves
    // them.  False, samples unchanged, when the rate has no A-weighting filter.
    bool applyWeighting(const TWeighting& w);
    // Second-order high-pass at highF, then low-pass at lowF (Q 0.707); a NaN
    // corner skips its filter.  False when a corner cannot be designed at the
    // file's rate (above fs/2, not positive): that filter is skipped.
    bool highAndLow(double highF, double lowF, IProgress* pb = nullptr);
    // The same on one chunk, filters starting at rest each call.
    bool chunkHighAndLow(double highF, double lowF, std::span<double> buffer) const;

    // Whole-recording samples of the filter operations.
    std::vector<float> weighted;
    // Frames per chunk: the FFT length of the recording's rate.
    std::int32_t chunkSize = 4096;

private:
    enum class SampleLayout { Int16, Int24, Int32, Float32 };
    static SampleLayout layoutOf(const TWAVInfo& info);

    // The raw buffer that fits the file, its bytes and the bytes of a sample.
    std::byte* rawBytes();
    std::size_t bytesPerSample() const;
    // Moves the raw bytes not yet decoded to the front and reads as many
    // more of the data chunk as the buffer holds.
    void readAhead();

    // Raw buffers; the one that fits the file is sized at set-up to hold
    // several chunks, read in one stream read: a read costs a system call,
    // which costs more than the copy of a chunk of 16-bit samples.
    std::vector<std::int16_t> intBuffer16;
    TInteger24Array buffer24;
    std::vector<float> buffer32;
    std::vector<std::int32_t> intBuffer32;

    TWAVInfo fInfo;
    std::optional<TWAVInputFile> fileStream;
    SampleLayout layout_ = SampleLayout::Int16;
    std::int64_t readPosition_ = 0; // next byte of the data chunk to read
    std::int64_t dataEnd_ = 0;      // end of the data chunk
    std::size_t rawStart_ = 0;      // first raw byte not yet decoded
    std::size_t rawEnd_ = 0;        // end of the raw bytes read
    std::size_t rawCapacity_ = 0;   // raw bytes the buffer holds (whole chunks)
    bool exhausted_ = false;        // a chunk came out short
    std::size_t lastChunkFrames_ = 0;
    std::int64_t nonFiniteSamples_ = 0;
};

} // namespace snv
