#include "recordings/WAVReader.h"

#include "core/FFTParameter.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "dsp/SampleKernels.h"
#include "recordings/FileProblemMessages.h"
#include "recordings/WAVFileName.h"
#include "recordings/WAVHeader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <type_traits>

namespace snv {

static_assert(std::endian::native == std::endian::little, "WAV samples are read in place");

namespace {

constexpr double scale16 = 1.0 / 32768.0;
constexpr double scale24 = 1.0 / 8388608.0;
constexpr double scale32 = 1.0 / 2147483648.0;

// Raw bytes read ahead in one stream read (whole chunks, at least one).
constexpr std::size_t readAheadBytes = std::size_t{128} << 10;

bool isExistingFile(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

// One 24-bit sample through a 4-byte load; the byte after the sample is read
// and shifted out, so the raw buffer carries one spare sample at its end.
inline std::int32_t load24(const std::uint8_t* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return static_cast<std::int32_t>(word << 8) >> 8;
}

void decode24(const std::uint8_t* raw, std::size_t stride, std::size_t frames, double* out)
{
    if (stride == 3)
        return detail::sampleKernels().decodeInt24(raw, frames, scale24, out);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = load24(raw + i * stride) * scale24;
}

template <class T>
void decodeStrided(const T* raw, std::size_t stride, std::size_t frames, double scale, double* out)
{
    if constexpr (std::is_same_v<T, std::int16_t>) {
        if (stride == 1)
            return detail::sampleKernels().decodeInt16(raw, frames, scale, out);
    }
    if (stride == 1) {
        for (std::size_t i = 0; i < frames; ++i)
            out[i] = raw[i] * scale;
        return;
    }
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = raw[i * stride] * scale;
}

// Float samples as doubles; a NaN or infinite sample becomes 0 (the filters
// would carry it into every later sample).  Returns how many were replaced.
std::size_t decodeFloat(const float* raw, std::size_t stride, std::size_t frames, double* out)
{
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = raw[i * stride];
        const bool finite = std::isfinite(v);
        replaced += !finite;
        out[i] = finite ? v : 0.0;
    }
    return replaced;
}

} // namespace

TWAVReader::TWAVReader()
{
    fInfo.clear();
    fInfo.activeChannel = 0;
    chunkSize = 4096;
}

TWAVReader::SampleLayout TWAVReader::layoutOf(const TWAVInfo& info)
{
    if (info.format() == TWAVAudioFormat::IEEE754Float)
        return SampleLayout::Float32;
    switch (info.bits) {
    case 24: return SampleLayout::Int24;
    case 32: return SampleLayout::Int32;
    default: return SampleLayout::Int16;
    }
}

bool TWAVReader::readWAVHeader(const std::string& filename, TWAVInfo& info)
{
    const TWAVInputFile file(filename);
    return scanWAVHeader(file, info);
}

bool TWAVReader::hasHydrophoneFilename(const std::string& filename)
{
    TWAVInfo info;
    return isExistingFile(filename) && hydrophoneFromFilename(filename, info);
}

bool TWAVReader::readWAVInfo(const std::string& filename, const TWAVMeta* meta, IMessageBox& messages)
{
    if (!isExistingFile(filename)) {
        messages.showError(isPresentButNotRegular(filename) ? notRegularFileMessage(filename)
                                                            : problemWithFile(filename, "File does not exist"));
        return false;
    }
    if (meta) {
        fInfo.startTime = meta->startTime;
        fInfo.hydrophoneID = meta->hydrophoneId.substr(0, TWAVInfo::maxHydrophoneIDLength);
        fInfo.activeChannel = meta->activeChannel;
    } else {
        hydrophoneFromFilename(filename, fInfo);
    }
    const bool headerRead = readWAVHeader(filename, fInfo);
    chunkSize = TFFTParameter::FFTlength(fInfo.fs);
    if (chunkSize == 0) {
        messages.showError(problemWithFile(filename, "Sampling rate out of range"));
        return false;
    }
    if (!headerRead) {
        // A header that fails after another file was read leaves that file's
        // rate in the record, so the rate test above does not catch it.
        messages.showError(filename + " is not a readable file and can't be processed.");
        return false;
    }
    return true;
}

void TWAVReader::setupForReadChunk(const std::string& filename, std::vector<double>& buffer)
{
    teardownAfterChunks();
    fileStream.emplace(filename);
    readPosition_ = fInfo.samplesOffset;
    nonFiniteSamples_ = 0;
    dataEnd_ = fInfo.samplesOffset + fInfo.dataSize;
    layout_ = layoutOf(fInfo);

    rawStart_ = 0;
    rawEnd_ = 0;
    exhausted_ = false;

    const std::size_t frames = chunkSize > 0 ? static_cast<std::size_t>(chunkSize) : 0;
    const std::size_t chunkSamples = fInfo.channels > 0 ? frames * static_cast<std::size_t>(fInfo.channels) : 0;
    const std::size_t chunkBytes = chunkSamples * bytesPerSample();
    const std::size_t chunksPerRead = chunkBytes > 0 ? std::max<std::size_t>(1, readAheadBytes / chunkBytes) : 1;
    const std::size_t samples = chunksPerRead * chunkSamples;
    rawCapacity_ = samples * bytesPerSample();
    buffer.assign(frames, 0.0);
    intBuffer16 = {};
    buffer24 = {};
    buffer32 = {};
    intBuffer32 = {};
    switch (layout_) {
    case SampleLayout::Float32: buffer32.resize(samples); break;
    case SampleLayout::Int24: buffer24.resize(samples + 1); break; // spare sample for load24
    case SampleLayout::Int32: intBuffer32.resize(samples); break;
    case SampleLayout::Int16: intBuffer16.resize(samples); break;
    }
}

std::byte* TWAVReader::rawBytes()
{
    switch (layout_) {
    case SampleLayout::Float32: return reinterpret_cast<std::byte*>(buffer32.data());
    case SampleLayout::Int24: return reinterpret_cast<std::byte*>(buffer24.data());
    case SampleLayout::Int32: return reinterpret_cast<std::byte*>(intBuffer32.data());
    case SampleLayout::Int16: return reinterpret_cast<std::byte*>(intBuffer16.data());
    }
    return nullptr;
}

std::size_t TWAVReader::bytesPerSample() const
{
    switch (layout_) {
    case SampleLayout::Float32:
    case SampleLayout::Int32: return 4;
    case SampleLayout::Int24: return 3;
    case SampleLayout::Int16: return 2;
    }
    return 2;
}

void TWAVReader::readAhead()
{
    std::byte* raw = rawBytes();
    const std::size_t kept = rawEnd_ - rawStart_;
    if (kept > 0 && rawStart_ > 0)
        std::memmove(raw, raw + rawStart_, kept);
    rawStart_ = 0;
    rawEnd_ = kept;
    const std::int64_t left = std::max<std::int64_t>(0, dataEnd_ - readPosition_);
    const std::size_t request = static_cast<std::size_t>(std::min<std::int64_t>(rawCapacity_ - kept, left));
    const std::size_t got = request > 0 ? fileStream->readAt(readPosition_, raw + kept, request) : 0;
    readPosition_ += static_cast<std::int64_t>(got);
    rawEnd_ += got;
}

bool TWAVReader::readChunk(std::span<double> buffer)
{
    const std::size_t frames = std::min<std::size_t>(buffer.size(), chunkSize > 0 ? chunkSize : 0);
    if (!fileStream || frames == 0 || fInfo.channels <= 0) {
        std::fill(buffer.begin(), buffer.end(), 0.0);
        lastChunkFrames_ = 0;
        return false;
    }
    const auto channels = static_cast<std::size_t>(fInfo.channels);
    const std::size_t frameBytes = channels * bytesPerSample();
    const std::size_t wanted = static_cast<std::size_t>(chunkSize) * frameBytes;
    if (!exhausted_ && rawEnd_ - rawStart_ < wanted)
        readAhead();
    const std::size_t got = exhausted_ ? 0 : std::min(wanted, rawEnd_ - rawStart_);
    // The chunk's samples are counted from its first frame.
    const std::size_t chunkStart = rawStart_ / bytesPerSample();
    rawStart_ += got;
    exhausted_ = exhausted_ || got < wanted;

    const std::size_t decoded = std::min(got / frameBytes, frames);
    lastChunkFrames_ = decoded;
    const bool channelExists = fInfo.activeChannel >= 0 && fInfo.activeChannel < fInfo.channels;
    const std::size_t first = chunkStart + (channelExists ? static_cast<std::size_t>(fInfo.activeChannel) : 0);
    double* out = buffer.data();
    if (!channelExists) {
        std::fill(out, out + decoded, 0.0);
    } else {
        switch (layout_) {
        case SampleLayout::Float32:
            nonFiniteSamples_ += static_cast<std::int64_t>(decodeFloat(buffer32.data() + first, channels, decoded, out));
            break;
        case SampleLayout::Int24:
            decode24(reinterpret_cast<const std::uint8_t*>(buffer24.data() + first), channels * 3, decoded, out);
            break;
        case SampleLayout::Int32:
            decodeStrided(intBuffer32.data() + first, channels, decoded, scale32, out);
            break;
        case SampleLayout::Int16:
            decodeStrided(intBuffer16.data() + first, channels, decoded, scale16, out);
            break;
        }
    }
    std::fill(out + decoded, buffer.data() + buffer.size(), 0.0);
    return got == wanted;
}

void TWAVReader::teardownAfterChunks() { fileStream.reset(); }

void TWAVReader::clear()
{
    weighted.clear();
    fInfo.clear();
}

} // namespace snv
