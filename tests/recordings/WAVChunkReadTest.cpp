#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

WavFormat pcm(std::uint16_t channels, std::uint16_t bits, std::uint32_t fs = 48000, std::uint16_t tag = 1)
{
    WavFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.bits = bits;
    f.fs = fs;
    return f;
}

// Reads the first chunk of file on channel and returns its first n values.
std::vector<double> firstChunk(const std::string& file, int channel, std::size_t n)
{
    RecordingMessageBox messages;
    TWAVReader reader;
    TWAVMeta meta;
    meta.activeChannel = channel;
    EXPECT_TRUE(reader.readWAVInfo(file, &meta, messages));
    std::vector<double> buffer;
    reader.setupForReadChunk(file, buffer);
    EXPECT_EQ(buffer.size(), 4096u);
    reader.readChunk(buffer);
    reader.teardownAfterChunks();
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n)};
}

} // namespace

TEST(WAVChunkRead, ExtremeSamplesScaleToPlusMinusOne)
{
    TempDir dir;
    // Hand-computed: v / 2^(bits-1).
    const std::vector<std::int32_t> v24 = {8388607, -8388608, -1, 1, 0, 4194304, -4194304};
    const std::vector<double> want24 = {0.99999988079071044921875, -1.0, -1.1920928955078125e-07,
                                        1.1920928955078125e-07, 0.0, 0.5, -0.5};
    const std::vector<std::int16_t> v16 = {32767, -32768, -1, 16384};
    const std::vector<double> want16 = {0.999969482421875, -1.0, -3.0517578125e-05, 0.5};
    const std::vector<std::int32_t> v32 = {2147483647, -2147483647 - 1, -1, 1073741824};
    const std::vector<double> want32 = {0.9999999995343387126922607421875, -1.0, -4.656612873077392578125e-10, 0.5};
    const std::vector<float> vf = {1.0f, -1.0f, 0.25f, 3.5f};
    const std::vector<double> wantf = {1.0, -1.0, 0.25, 3.5};

    struct Case {
        const char* name;
        WavFormat format;
        std::string bytes;
        const std::vector<double>& want;
    };
    const Case cases[] = {
        {"24-bit", pcm(1, 24), samples24(v24), want24},
        {"16-bit", pcm(1, 16), samples16(v16), want16},
        {"32-bit", pcm(1, 32), samples32(v32), want32},
        {"float", pcm(1, 32, 48000, 3), samplesFloat(vf), wantf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("extremes.wav");
        writeBytes(file, wavFile(c.format, c.bytes));
        EXPECT_EQ(firstChunk(file, 0, c.want.size()), c.want);
    }
}

TEST(WAVChunkRead, ActiveChannelOfInterleavedFrames)
{
    // Three channels; channel 1 holds the extremes, the others noise that must
    // not leak in (the 24-bit decoder reads four bytes per sample).
    TempDir dir;
    const std::vector<std::int32_t> wanted = {8388607, -8388608, -1, 1};
    std::vector<std::int32_t> frames;
    for (std::int32_t v : wanted) {
        frames.push_back(-1);
        frames.push_back(v);
        frames.push_back(0x7F7F7F);
    }
    const std::string file = dir.file("three.wav");
    writeBytes(file, wavFile(pcm(3, 24), samples24(frames)));
    const std::vector<double> want = {0.99999988079071044921875, -1.0, -1.1920928955078125e-07,
                                      1.1920928955078125e-07};
    EXPECT_EQ(firstChunk(file, 1, 4), want);
    EXPECT_EQ(firstChunk(file, 3, 4), std::vector<double>(4, 0.0)) << "a channel beyond the last reads as zeros";
}

TEST(WAVChunkRead, TenThousandFramesInChunksOf4096)
{
    // A trailing chunk after the data must not be read as samples.
    TempDir dir;
    std::vector<std::int16_t> ramp(10000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(i - 5000);
    const std::string file = dir.file("ramp.wav");
    writeBytes(file, riff(chunk("fmt ", fmtBody(pcm(1, 16))) + chunk("data", samples16(ramp)) +
                          chunk("LIST", std::string(64, '\x55'))));

    RecordingMessageBox messages;
    TWAVReader reader;
    ASSERT_TRUE(reader.readWAVInfo(file, nullptr, messages));
    EXPECT_EQ(reader.nSamples(), 10000);
    EXPECT_EQ(reader.chunkSize, 4096);
    std::vector<double> buffer;
    reader.setupForReadChunk(file, buffer);
    ASSERT_EQ(buffer.size(), 4096u);

    std::vector<bool> results;
    std::vector<double> all;
    for (int i = 0; i < 3; ++i) {
        results.push_back(reader.readChunk(buffer));
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const double want = i < 10000 ? (double(i) - 5000.0) / 32768.0 : 0.0;
        ASSERT_EQ(all[i], want) << "at frame " << i;
    }
    EXPECT_FALSE(reader.readChunk(buffer)) << "the recording stays exhausted";
    EXPECT_EQ(buffer, std::vector<double>(4096, 0.0));

    reader.teardownAfterChunks();
    EXPECT_FALSE(reader.readChunk(buffer));
    EXPECT_TRUE(messages.messages.empty());
}

// Recordings of many chunks, read ahead several chunks at a time: every
// sample of the active channel in order across the reads, whole chunks
// true, the short last one false, and nothing from the chunk after the data.
TEST(WAVChunkRead, LongRecordingsReadWholeAcrossReadsAhead)
{
    struct Case {
        const char* name;
        std::uint16_t channels, bits, tag;
        int channel;
    };
    const Case cases[] = {
        {"16-bit mono", 1, 16, 1, 0},
        {"24-bit, three channels", 3, 24, 1, 2},
        {"32-bit stereo", 2, 32, 1, 1},
        {"float stereo", 2, 32, 3, 0},
    };
    const std::size_t frames = 4096 * 45 + 1234;
    // Sample value of frame i on channel c, exact in every format.
    const auto value = [](std::size_t i, int c) { return static_cast<std::int32_t>((i * 7 + 3 * c) % 20001) - 10000; };
    TempDir dir;
    RecordingMessageBox messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> ints;
        std::vector<std::int16_t> shorts;
        std::vector<float> floats;
        for (std::size_t i = 0; i < frames; ++i)
            for (int ch = 0; ch < c.channels; ++ch) {
                ints.push_back(value(i, ch));
                shorts.push_back(static_cast<std::int16_t>(value(i, ch)));
                floats.push_back(static_cast<float>(value(i, ch)) / 16384.0f);
            }
        const std::string data = c.tag == 3 ? samplesFloat(floats)
                                 : c.bits == 16 ? samples16(shorts)
                                 : c.bits == 24 ? samples24(ints)
                                                : samples32(ints);
        const double scale = c.tag == 3 ? 1.0 / 16384 : c.bits == 16 ? 1.0 / 32768 : c.bits == 24 ? 1.0 / 8388608 : 1.0 / 2147483648.0;
        const std::string file = dir.file("long.wav");
        writeBytes(file, riff(chunk("fmt ", fmtBody(pcm(c.channels, c.bits, 48000, c.tag))) + chunk("data", data) +
                              chunk("LIST", std::string(64, '\x55'))));

        TWAVReader reader;
        TWAVMeta meta;
        meta.activeChannel = c.channel;
        ASSERT_TRUE(reader.readWAVInfo(file, &meta, messages));
        std::vector<double> buffer;
        reader.setupForReadChunk(file, buffer);
        std::size_t wholeChunks = 0, wrong = 0;
        std::size_t at = 0;
        while (reader.readChunk(buffer)) {
            ++wholeChunks;
            for (double v : buffer)
                wrong += v != value(at++, c.channel) * scale;
        }
        EXPECT_EQ(wholeChunks, 45u);
        for (std::size_t i = 0; i < buffer.size(); ++i, ++at)
            wrong += buffer[i] != (i < 1234 ? value(at, c.channel) * scale : 0.0);
        EXPECT_EQ(wrong, 0u);
        EXPECT_FALSE(reader.readChunk(buffer));
        EXPECT_EQ(buffer, std::vector<double>(4096, 0.0));
        reader.teardownAfterChunks();
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST(WAVChunkRead, ChunkSizeFollowsTheRate)
{
    TempDir dir;
    RecordingMessageBox messages;
    const std::pair<std::uint32_t, int> rates[] = {{12000, 1024}, {48000, 4096}, {96000, 8192}, {999999, 32768}};
    for (const auto& [fs, length] : rates) {
        const std::string file = dir.file("rate.wav");
        writeBytes(file, wavFile(pcm(2, 24, fs), std::string(600, '\0')));
        TWAVReader reader;
        ASSERT_TRUE(reader.readWAVInfo(file, nullptr, messages));
        EXPECT_EQ(reader.chunkSize, length);
        std::vector<double> buffer;
        reader.setupForReadChunk(file, buffer);
        EXPECT_EQ(buffer.size(), static_cast<std::size_t>(length));
    }
}

TEST(WAVReaderInfo, CreateStartsCleared)
{
    const TWAVReader reader;
    EXPECT_EQ(reader.chunkSize, 4096);
    EXPECT_EQ(reader.activeChannel(), 0);
    EXPECT_EQ(reader.fs(), -1);
    EXPECT_EQ(reader.bits(), -1);
    EXPECT_EQ(reader.channels(), -1);
    EXPECT_EQ(reader.audioFormat(), TWAVAudioFormat::Invalid);
    EXPECT_EQ(reader.nSamples(), 0);
}

TEST(WAVReaderInfo, MetaOrFileNameGivesIdTimeAndChannel)
{
    TempDir dir;
    RecordingMessageBox messages;
    const std::string file = dir.file("H7_20230105_123000.wav");
    writeBytes(file, wavFile(pcm(2, 16), std::string(400, '\0')));

    TWAVReader fromName;
    ASSERT_TRUE(fromName.readWAVInfo(file, nullptr, messages));
    EXPECT_EQ(fromName.hydrophoneID(), "H7");
    EXPECT_NEAR(fromName.startTime(), 44931.0 + 12.5 / 24.0, 1e-9);
    EXPECT_EQ(fromName.activeChannel(), 0);
    EXPECT_EQ(fromName.channels(), 2);
    EXPECT_EQ(fromName.nSamples(), 100);

    TWAVMeta meta;
    meta.activeChannel = 1;
    meta.hydrophoneId = std::string(256, 'm');
    meta.startTime = 45000.25;
    TWAVReader fromMeta;
    ASSERT_TRUE(fromMeta.readWAVInfo(file, &meta, messages));
    EXPECT_EQ(fromMeta.hydrophoneID(), std::string(255, 'm'));
    EXPECT_EQ(fromMeta.startTime(), 45000.25);
    EXPECT_EQ(fromMeta.activeChannel(), 1);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(WAVReaderInfo, RefusalsShowTheirMessage)
{
    TempDir dir;
    const std::string good = dir.file("good.wav");
    const std::string slow = dir.file("slow.wav");
    const std::string broken = dir.file("broken.wav");
    writeBytes(good, wavFile(pcm(1, 16), std::string(100, '\0')));
    writeBytes(slow, wavFile(pcm(1, 16, 8000), std::string(100, '\0')));
    writeBytes(broken, wavFile(pcm(1, 16), std::string(100, '\0')).substr(0, 30));

    struct Case {
        const char* name;
        std::string file;
        bool readGoodFirst;
        std::string message;
    };
    const Case cases[] = {
        {"missing file", dir.file("none.wav"), false,
         "Problem with file " + dir.file("none.wav") + ": File does not exist"},
        {"rate outside the table", slow, false, "Problem with file " + slow + ": Sampling rate out of range"},
        {"broken header, cleared reader", broken, false,
         "Problem with file " + broken + ": Sampling rate out of range"},
        {"broken header after another file", broken, true,
         broken + " is not a readable file and can't be processed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageBox messages;
        TWAVReader reader;
        if (c.readGoodFirst) {
            ASSERT_TRUE(reader.readWAVInfo(good, nullptr, messages));
        }
        EXPECT_FALSE(reader.readWAVInfo(c.file, nullptr, messages));
        EXPECT_EQ(messages.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(messages.messages, messages.errors);
    }
}

TEST(WAVReaderInfo, ClearEmptiesWeightedAndTheFormat)
{
    TempDir dir;
    RecordingMessageBox messages;
    const std::string file = dir.file("H7_20230105_123000.wav");
    writeBytes(file, wavFile(pcm(2, 16), std::string(400, '\0')));
    TWAVReader reader;
    ASSERT_TRUE(reader.readWAVInfo(file, nullptr, messages));
    reader.weighted.assign(10, 1.0f);
    reader.clear();
    EXPECT_TRUE(reader.weighted.empty());
    EXPECT_EQ(reader.fs(), -1);
    EXPECT_EQ(reader.nSamples(), 0);
    EXPECT_EQ(reader.hydrophoneID(), "H7");
}
