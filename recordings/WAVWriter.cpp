#include "recordings/WAVFileWriter.h"
#include "recordings/WAVReader.h"

#include <bit>

namespace snv {

static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

namespace {

template <class T>
bool writeSamples(const std::string& fileName, const TWAVInfo& info, TWAVAudioFormat format,
                  std::span<const T> samples)
{
    TWAVFileWriter out(fileName, info, static_cast<int>(format), sizeof(T), samples.size_bytes());
    out.append(samples.data(), samples.size_bytes());
    out.commit();
    return true;
}

} // namespace

bool TWAVReader::writeWAV16(const std::string& fileName, const TWAVInfo& info, std::span<const std::int16_t> samples)
{
    return writeSamples(fileName, info, TWAVAudioFormat::PCM, samples);
}

bool TWAVReader::writeWAV24(const std::string& fileName, const TWAVInfo& info, std::span<const TInteger24> samples)
{
    return writeSamples(fileName, info, TWAVAudioFormat::PCM, samples);
}

bool TWAVReader::writeWAV32PCM(const std::string& fileName, const TWAVInfo& info,
                               std::span<const std::int32_t> samples)
{
    return writeSamples(fileName, info, TWAVAudioFormat::PCM, samples);
}

bool TWAVReader::writeWAV32(const std::string& fileName, const TWAVInfo& info, std::span<const float> samples)
{
    return writeSamples(fileName, info, TWAVAudioFormat::IEEE754Float, samples);
}

} // namespace snv
