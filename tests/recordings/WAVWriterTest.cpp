#include "recordings/WAVReader.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

WavFormat wavWriterFormat(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, std::uint32_t fs = 48000)
{
    WavFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.bits = bits;
    f.fs = fs;
    return f;
}

TWAVInfo infoOf(const WavFormat& f)
{
    TWAVInfo info;
    info.channels = f.channels;
    info.fs = static_cast<std::int32_t>(f.fs);
    info.bits = f.bits;
    info.audioFormat = f.formatTag;
    return info;
}

// Sample bytes that never repeat within a frame's worth of bytes.
std::string patternBytes(std::size_t n)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

std::size_t entriesIn(const std::filesystem::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

} // namespace

TEST(WAVCopy, RoundTripOfEachFormatKeepsFormatAndBytes)
{
    struct Case {
        const char* name;
        WavFormat source;
        std::uint16_t writtenTag;
    };
    WavFormat extensible24 = wavWriterFormat(1, 2, 24);
    extensible24.extensible = true;
    const Case cases[] = {
        {"16-bit stereo", wavWriterFormat(1, 2, 16), 1},
        {"24-bit stereo", wavWriterFormat(1, 2, 24), 1},
        {"32-bit PCM stereo", wavWriterFormat(1, 2, 32), 1},
        {"float stereo", wavWriterFormat(3, 2, 32), 3},
        {"24-bit mono at 96 kHz", wavWriterFormat(1, 1, 24, 96000), 1},
        {"extensible 24-bit written plain", extensible24, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t frameBytes = std::size_t(c.source.channels) * (c.source.bits / 8);
        const std::size_t frames = 2 * c.source.fs; // two seconds
        const std::string sampleBytes = patternBytes(frames * frameBytes);
        const std::string source = dir.file("source.wav");
        const std::string excerpt = dir.file("excerpt.wav");
        writeBytes(source, riff(chunk("fmt ", fmtBody(c.source)) + chunk("data", sampleBytes) +
                                chunk("LIST", "trailing")));

        ASSERT_TRUE(TWAVReader::copyWAV(source, excerpt, 500, 1000));
        // 500 ms .. 1500 ms of the source, under the plain 44-byte header.
        WavFormat written = c.source;
        written.extensible = false;
        written.formatTag = c.writtenTag;
        const std::size_t first = c.source.fs / 2 * frameBytes;
        EXPECT_EQ(readBytes(excerpt), wavFile(written, sampleBytes.substr(first, c.source.fs * frameBytes)));

        TWAVInfo info;
        ASSERT_TRUE(TWAVReader::readWAVHeader(excerpt, info));
        EXPECT_TRUE(info.canHandle());
        EXPECT_EQ(info.nSamples, c.source.fs);
    }
    EXPECT_EQ(entriesIn(dir.path()), 2u) << "no temporary file is left behind";
}

TEST(WAVCopy, WindowBeyondTheEndIsPaddedWithZeros)
{
    TempDir dir;
    const WavFormat f = wavWriterFormat(1, 1, 16);
    const std::string sampleBytes = patternBytes(96000); // one second
    const std::string source = dir.file("source.wav");
    const std::string excerpt = dir.file("excerpt.wav");
    writeBytes(source, riff(chunk("fmt ", fmtBody(f)) + chunk("data", sampleBytes) + chunk("LIST", "trailing")));
    ASSERT_TRUE(TWAVReader::copyWAV(source, excerpt, 750, 500));
    EXPECT_EQ(readBytes(excerpt), wavFile(f, sampleBytes.substr(72000) + std::string(24000, '\0')));
}

TEST(WAVCopy, SourceWithoutHeaderGivesFalseAndWritesNothing)
{
    TempDir dir;
    const std::string source = dir.file("source.wav");
    writeBytes(source, "RIFF\0\0\0\0WAVEfmt ");
    EXPECT_FALSE(TWAVReader::copyWAV(source, dir.file("excerpt.wav"), 0, 1000));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(WAVWriter, EachWriterGivesThePlainHeaderAndSamples)
{
    TempDir dir;
    const std::string file = dir.file("out.wav");
    const std::vector<std::int16_t> s16 = {1, -2, 32767, -32768};
    const std::vector<std::int32_t> s24 = {8388607, -8388608, -1, 0, 1, 2};
    const std::vector<std::int32_t> s32 = {2147483647, -2147483647 - 1};
    const std::vector<float> sf = {0.5f, -1.0f, 3.25f};

    TInteger24Array packed;
    for (std::int32_t v : s24) {
        const auto u = static_cast<std::uint32_t>(v);
        packed.push_back({std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16)});
    }

    ASSERT_TRUE(TWAVReader::writeWAV16(file, infoOf(wavWriterFormat(1, 2, 16)), s16));
    EXPECT_EQ(readBytes(file), wavFile(wavWriterFormat(1, 2, 16), samples16(s16)));
    ASSERT_TRUE(TWAVReader::writeWAV24(file, infoOf(wavWriterFormat(1, 3, 24, 96000)), packed));
    EXPECT_EQ(readBytes(file), wavFile(wavWriterFormat(1, 3, 24, 96000), samples24(s24)));
    ASSERT_TRUE(TWAVReader::writeWAV32PCM(file, infoOf(wavWriterFormat(1, 1, 32)), s32));
    EXPECT_EQ(readBytes(file), wavFile(wavWriterFormat(1, 1, 32), samples32(s32)));
    // The float writer writes format tag 3 whatever info says.
    ASSERT_TRUE(TWAVReader::writeWAV32(file, infoOf(wavWriterFormat(1, 1, 32, 44100)), sf));
    EXPECT_EQ(readBytes(file), wavFile(wavWriterFormat(3, 1, 32, 44100), samplesFloat(sf)));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(WAVWriter, FailureLeavesNoFile)
{
    TempDir dir;
    const std::vector<std::int16_t> s16 = {1, 2};
    EXPECT_THROW(TWAVReader::writeWAV16(dir.file("missing/out.wav"), infoOf(wavWriterFormat(1, 1, 16)), s16),
                 std::exception);
    EXPECT_EQ(entriesIn(dir.path()), 0u);
}
