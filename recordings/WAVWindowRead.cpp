#include "recordings/WAVFileWriter.h"
#include "recordings/WAVHeader.h"
#include "recordings/WAVReader.h"

#include "core/Errors.h"
#include "core/SampleFrames.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace snv {

namespace {

// Samples per block of a window read.
constexpr std::int64_t windowBlockSamples = 4096;
constexpr std::int64_t progressEveryBlocks = 50000;
constexpr std::size_t copyBlockBytes = 1 << 20;

struct Window {
    std::int64_t firstFrame = 0;
    std::int64_t frames = 0;
};

Window windowOf(const TWAVInfo& info, int startMilliSecs, int lengthMilliSecs)
{
    const double fs = info.fs;
    Window w;
    w.firstFrame = framesInMillis(startMilliSecs, fs);
    w.frames = std::max<std::int64_t>(0, framesInMillis(lengthMilliSecs, fs));
    return w;
}

// Opens the file and reads its header into info; the error when that fails.
std::optional<TWAVInputFile> openWithHeader(const std::string& name, TWAVInfo& info, TWAVReadError& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        error = TWAVReadError::TFileNotFound;
        return std::nullopt;
    }
    try {
        std::optional<TWAVInputFile> file(std::in_place, name);
        if (!scanWAVHeader(*file, info)) {
            error = TWAVReadError::TWAVHeaderError;
            return std::nullopt;
        }
        return file;
    } catch (const EFileError&) {
        error = TWAVReadError::TReadFileError;
        return std::nullopt;
    }
}

// Reads frames [w.firstFrame, +w.frames) of one channel, or of all when
// channel < 0, into result as raw samples of type T.  Frames outside the data
// chunk stay 0.
template <class T>
void readWindow(const TWAVInputFile& file, const TWAVInfo& info, int channel, Window w, std::vector<T>& result,
                IProgress* progress)
{
    const std::int64_t channels = info.channels;
    const bool allChannels = channel < 0;
    const std::int64_t wantedPerFrame = allChannels ? channels : 1;
    result.assign(static_cast<std::size_t>(w.frames * wantedPerFrame), T{});
    if (progress) {
        progress->setMaximum(static_cast<double>(w.frames));
        progress->setPosition(0);
        progress->processMessages();
    }
    if (!allChannels && channel >= channels)
        return;

    const std::int64_t dataSamples = info.dataSize / static_cast<std::int64_t>(sizeof(T));
    const std::int64_t blockFrames = std::max<std::int64_t>(1, windowBlockSamples / channels);
    std::vector<T> block(allChannels ? 0 : static_cast<std::size_t>(blockFrames * channels));
    // Frames that hold at least one sample inside the data chunk.
    const std::int64_t windowEnd = w.firstFrame + w.frames;
    const std::int64_t lastFrame = std::min(windowEnd, (dataSamples + channels - 1) / channels);
    std::int64_t blockIndex = 0;
    for (std::int64_t f = std::max<std::int64_t>(0, w.firstFrame); f < lastFrame; f += blockFrames, ++blockIndex) {
        const std::int64_t firstSample = f * channels;
        const std::int64_t frames = std::min(blockFrames, windowEnd - f);
        const std::int64_t samples = std::min(frames * channels, dataSamples - firstSample);
        const std::int64_t offset = info.samplesOffset + firstSample * static_cast<std::int64_t>(sizeof(T));
        const std::size_t bytes = static_cast<std::size_t>(samples) * sizeof(T);
        const std::size_t outFrame = static_cast<std::size_t>(f - w.firstFrame);
        std::size_t got = 0;
        if (allChannels) {
            got = file.readAt(offset, result.data() + outFrame * channels, bytes) / sizeof(T);
        } else {
            got = file.readAt(offset, block.data(), bytes) / sizeof(T);
            const auto stride = static_cast<std::size_t>(channels);
            const auto first = static_cast<std::size_t>(channel);
            for (std::size_t i = 0; i * stride + first < got; ++i)
                result[outFrame + i] = block[i * stride + first];
        }
        if (progress && blockIndex % progressEveryBlocks == 0) {
            progress->setPosition(static_cast<double>(f - w.firstFrame));
            progress->processMessages();
        }
        if (got * sizeof(T) < bytes)
            break;
    }
}

template <class T>
void selectedSamples(const std::string& inFilename, int channel, int startMilliSecs, int lengthMilliSecs, double& fs,
                     std::vector<T>& result, TWAVReadError& error, IProgress* progress)
{
    result.clear();
    fs = -1;
    TWAVInfo info;
    info.activeChannel = channel;
    const auto file = openWithHeader(inFilename, info, error);
    if (!file)
        return;
    fs = info.fs;
    try {
        readWindow(*file, info, channel, windowOf(info, startMilliSecs, lengthMilliSecs), result, progress);
    } catch (const EFileError&) {
        error = TWAVReadError::TReadFileError;
    } catch (const std::bad_alloc&) {
        error = TWAVReadError::TReadFileError;
    } catch (const std::length_error&) {
        error = TWAVReadError::TReadFileError;
    }
}

// Copies bytes [begin, end) of the data chunk, counted from its first
// sample, to out; what lies outside the chunk, or after a failed read, is
// written as zeros.
void copyDataBytes(const TWAVInputFile& in, const TWAVInfo& info, std::int64_t begin, std::int64_t end,
                   TWAVFileWriter& out)
{
    std::int64_t pos = begin;
    if (pos < 0) {
        const std::int64_t zeros = std::min<std::int64_t>(end, 0) - pos;
        out.appendZeros(static_cast<std::uint64_t>(std::max<std::int64_t>(0, zeros)));
        pos = 0;
    }
    const std::int64_t inDataEnd = std::min(end, info.dataSize);
    std::vector<char> block(static_cast<std::size_t>(std::clamp<std::int64_t>(inDataEnd - pos, 0, copyBlockBytes)));
    while (pos < inDataEnd) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(inDataEnd - pos, block.size()));
        std::size_t got = 0;
        try {
            got = in.readAt(info.samplesOffset + pos, block.data(), wanted);
        } catch (const EFileError&) {
        }
        out.append(block.data(), got);
        pos += static_cast<std::int64_t>(got);
        if (got < wanted)
            break;
    }
    if (end > pos)
        out.appendZeros(static_cast<std::uint64_t>(end - pos));
}

} // namespace

void TWAVReader::selectedSamples16(const std::string& inFilename, int channel, int startMilliSecs,
                                   int lengthMilliSecs, double& fs, std::vector<std::int16_t>& result,
                                   TWAVReadError& error, IProgress* progress)
{
    selectedSamples(inFilename, channel, startMilliSecs, lengthMilliSecs, fs, result, error, progress);
}

void TWAVReader::selectedSamples24(const std::string& inFilename, int channel, int startMilliSecs,
                                   int lengthMilliSecs, double& fs, TInteger24Array& result, TWAVReadError& error,
                                   IProgress* progress)
{
    selectedSamples(inFilename, channel, startMilliSecs, lengthMilliSecs, fs, result, error, progress);
}

void TWAVReader::selectedSamples32PCM(const std::string& inFilename, int channel, int startMilliSecs,
                                      int lengthMilliSecs, double& fs, std::vector<std::int32_t>& result,
                                      TWAVReadError& error, IProgress* progress)
{
    selectedSamples(inFilename, channel, startMilliSecs, lengthMilliSecs, fs, result, error, progress);
}

void TWAVReader::selectedSamples32(const std::string& inFilename, int channel, int startMilliSecs,
                                   int lengthMilliSecs, double& fs, std::vector<float>& result,
                                   TWAVReadError& error, IProgress* progress)
{
    selectedSamples(inFilename, channel, startMilliSecs, lengthMilliSecs, fs, result, error, progress);
}

bool TWAVReader::copyWAV(const std::string& inFilename, const std::string& outFilename, int startMilliSecs,
                         int lengthMilliSecs)
{
    const TWAVInputFile in(inFilename);
    TWAVInfo info;
    if (!scanWAVHeader(in, info))
        return false;
    info.activeChannel = -1;

    // The excerpt keeps the source's sample format; depths other than 24 and
    // 32 bits go through the 16-bit form.
    int formatTag = static_cast<int>(TWAVAudioFormat::PCM);
    int bytesPerSample = 2;
    if (info.bits == 24) {
        bytesPerSample = 3;
    } else if (info.bits == 32) {
        bytesPerSample = 4;
        if (info.format() != TWAVAudioFormat::PCM)
            formatTag = static_cast<int>(TWAVAudioFormat::IEEE754Float);
    }
    const Window w = windowOf(info, startMilliSecs, lengthMilliSecs);
    const std::int64_t frameBytes = std::int64_t(info.channels) * bytesPerSample;
    TWAVFileWriter out(outFilename, info, formatTag, bytesPerSample, static_cast<std::uint64_t>(w.frames * frameBytes));
    copyDataBytes(in, info, w.firstFrame * frameBytes, (w.firstFrame + w.frames) * frameBytes, out);
    out.commit();
    return true;
}

} // namespace snv
