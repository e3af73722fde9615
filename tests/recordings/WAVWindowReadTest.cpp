#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

WavFormat wavWindowReadPcm(std::uint16_t channels, std::uint16_t bits, std::uint16_t tag = 1)
{
    WavFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.bits = bits;
    f.fs = 48000;
    return f;
}

// A distinct value for every frame and channel.
std::int32_t sampleValue(std::int64_t frame, int channel, int bits)
{
    const std::int64_t range = std::int64_t(1) << bits;
    return static_cast<std::int32_t>((frame * 7919 + channel * 104729) % range - range / 2);
}

std::vector<std::int16_t> wavWindowReadValues16(std::int64_t frames, int channels)
{
    std::vector<std::int16_t> v;
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v.push_back(static_cast<std::int16_t>(sampleValue(f, c, 16)));
    return v;
}

std::vector<std::int32_t> values32(std::int64_t frames, int channels, int bits)
{
    std::vector<std::int32_t> v;
    for (std::int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            v.push_back(sampleValue(f, c, bits));
    return v;
}

class WAVWindowRead : public ::testing::Test {
protected:
    // Two seconds of stereo 16-bit audio at 48 kHz, with a chunk after the data.
    void SetUp() override
    {
        stereo = dir.file("stereo.wav");
        writeBytes(stereo, riff(chunk("fmt ", fmtBody(wavWindowReadPcm(2, 16))) + chunk("data", samples16(wavWindowReadValues16(96000, 2))) +
                                chunk("LIST", std::string(4000, '\x7F'))));
    }
    TempDir dir;
    std::string stereo;
};

} // namespace

TEST_F(WAVWindowRead, AllChannelsInterleaved)
{
    double fs = 0;
    std::vector<std::int16_t> result;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples16(stereo, -1, 500, 1000, fs, result, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    EXPECT_EQ(fs, 48000.0);
    ASSERT_EQ(result.size(), 96000u);
    for (std::size_t i = 0; i < result.size(); ++i)
        ASSERT_EQ(result[i], sampleValue(24000 + std::int64_t(i / 2), int(i % 2), 16)) << i;
}

TEST_F(WAVWindowRead, OneChannel)
{
    double fs = 0;
    std::vector<std::int16_t> result;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples16(stereo, 1, 500, 1000, fs, result, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    ASSERT_EQ(result.size(), 48000u);
    for (std::size_t i = 0; i < result.size(); ++i)
        ASSERT_EQ(result[i], sampleValue(24000 + std::int64_t(i), 1, 16)) << i;
}

TEST_F(WAVWindowRead, ChannelBeyondTheLastGivesZerosAndNoError)
{
    double fs = 0;
    std::vector<std::int16_t> result;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples16(stereo, 2, 0, 100, fs, result, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    EXPECT_EQ(result, std::vector<std::int16_t>(4800, 0));
}

TEST_F(WAVWindowRead, PastTheEndOfTheDataIsZero)
{
    // Frames 72000..119999: the file holds 96000, then a chunk that is not audio.
    double fs = 0;
    std::vector<std::int16_t> result;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples16(stereo, -1, 1500, 1000, fs, result, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    ASSERT_EQ(result.size(), 96000u);
    for (std::size_t i = 0; i < 48000; ++i)
        ASSERT_EQ(result[i], sampleValue(72000 + std::int64_t(i / 2), int(i % 2), 16)) << i;
    for (std::size_t i = 48000; i < result.size(); ++i)
        ASSERT_EQ(result[i], 0) << i;
}

TEST_F(WAVWindowRead, ThreeChannels24BitOnChannel2AcrossBlocks)
{
    const std::string file = dir.file("three.wav");
    writeBytes(file, wavFile(wavWindowReadPcm(3, 24), samples24(values32(20000, 3, 24))));
    double fs = 0;
    TInteger24Array result;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples24(file, 2, 100, 300, fs, result, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    ASSERT_EQ(result.size(), 14400u);
    for (std::size_t i = 0; i < result.size(); ++i)
        ASSERT_EQ(result[i].value(), sampleValue(4800 + std::int64_t(i), 2, 24)) << i;
}

TEST_F(WAVWindowRead, RawSamplesOf32BitAndFloatFiles)
{
    const std::string pcm32 = dir.file("pcm32.wav");
    const std::string float32 = dir.file("float.wav");
    const std::vector<std::int32_t> ints = {2147483647, -2147483647 - 1, 5, -5};
    const std::vector<float> floats = {1.5f, -0.25f, 1e-30f, -3.0f};
    writeBytes(pcm32, wavFile(wavWindowReadPcm(2, 32), samples32(ints)));
    writeBytes(float32, wavFile(wavWindowReadPcm(2, 32, 3), samplesFloat(floats)));

    // 2 frames are 41.67 us at 48 kHz: a window of 1 ms holds 48 frames.
    double fs = 0;
    TWAVReadError error = TWAVReadError::TNone;
    std::vector<std::int32_t> gotInts;
    TWAVReader::selectedSamples32PCM(pcm32, -1, 0, 1, fs, gotInts, error);
    ASSERT_EQ(gotInts.size(), 96u);
    EXPECT_EQ(std::vector<std::int32_t>(gotInts.begin(), gotInts.begin() + 4), ints);
    EXPECT_EQ(gotInts[4], 0);
    std::vector<float> gotFloats;
    TWAVReader::selectedSamples32(float32, 0, 0, 1, fs, gotFloats, error);
    ASSERT_EQ(gotFloats.size(), 48u);
    EXPECT_EQ(gotFloats[0], 1.5f);
    EXPECT_EQ(gotFloats[1], 1e-30f);
    EXPECT_EQ(error, TWAVReadError::TNone);
}

TEST_F(WAVWindowRead, FailuresReportThroughErrorAndRate)
{
    const std::string broken = dir.file("broken.wav");
    writeBytes(broken, "RIFF....WAVEjunk");
    struct Case {
        const char* name;
        std::string file;
        TWAVReadError error;
    };
    const Case cases[] = {
        {"missing", dir.file("none.wav"), TWAVReadError::TFileNotFound},
        {"folder", dir.path().string(), TWAVReadError::TFileNotFound},
        {"broken header", broken, TWAVReadError::TWAVHeaderError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double fs = 0;
        std::vector<std::int16_t> result(3, 1);
        TWAVReadError error = TWAVReadError::TNone;
        TWAVReader::selectedSamples16(c.file, 0, 0, 1000, fs, result, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fs, -1.0);
        EXPECT_TRUE(result.empty());
    }
}

TEST_F(WAVWindowRead, ProgressCountsTakenSamples)
{
    RecordingProgress progress;
    double fs = 0;
    std::vector<std::int16_t> result;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples16(stereo, 0, 0, 1000, fs, result, error, &progress);
    EXPECT_EQ(progress.maximum, 48000.0);
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.front(), 0.0);
}

// A window of whole milliseconds holds Floor(ms * fs / 1000) frames from
// frame Floor(start * fs / 1000), worked out exactly: at 44100 Hz 700 ms is
// 30870 frames, which 700 / 1000 * 44100 in floating point floors to 30869.
TEST_F(WAVWindowRead, WholeMillisecondsGiveExactFrames)
{
    WavFormat format = wavWindowReadPcm(1, 16);
    format.fs = 44100;
    const std::string mono = dir.file("mono44.wav");
    writeBytes(mono, riff(chunk("fmt ", fmtBody(format)) + chunk("data", samples16(wavWindowReadValues16(88200, 1)))));
    struct Case {
        int start, length;
        std::int64_t first, frames;
    };
    const Case cases[] = {{0, 700, 0, 30870}, {300, 700, 13230, 30870}, {700, 100, 30870, 4410}, {1, 1, 44, 44}};
    for (const Case& c : cases) {
        double fs = 0;
        std::vector<std::int16_t> result;
        TWAVReadError error = TWAVReadError::TNone;
        TWAVReader::selectedSamples16(mono, 0, c.start, c.length, fs, result, error);
        EXPECT_EQ(error, TWAVReadError::TNone);
        ASSERT_EQ(static_cast<std::int64_t>(result.size()), c.frames) << c.start << " + " << c.length << " ms";
        EXPECT_EQ(result[0], sampleValue(c.first, 0, 16));
    }
}
