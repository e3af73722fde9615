#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

struct Expected {
    std::int32_t audioFormat;
    std::int32_t channels;
    std::int32_t bits;
    std::int64_t nSamples;
    std::int64_t samplesOffset;
    bool canHandle;
};

struct HeaderCase {
    const char* name;
    std::string bytes;
    std::optional<Expected> expected; // nullopt: the header is refused
};

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

WavFormat format(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits)
{
    WavFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.bits = bits;
    return f;
}

WavFormat extensible(std::uint16_t subFormat, std::uint16_t bits, bool foreignGuid = false)
{
    WavFormat f = format(1, 2, bits);
    f.extensible = true;
    f.subFormat = subFormat;
    f.foreignGuid = foreignGuid;
    return f;
}

std::vector<HeaderCase> headerCases()
{
    const std::string fmt16 = chunk("fmt ", fmtBody(format(1, 1, 16)));
    const std::string data100 = chunk("data", zeros(100)); // 50 frames of mono 16-bit
    // "data" text whose next four bytes would read as a size of 8 bytes.
    const std::string fakeData = chunk("LIST", "INFOdata" + le32(8) + "ICMTtext");
    const std::string fakeFmt = chunk("LIST", "INFOfmt " + le32(16) + zeros(16));
    const std::string trailing = chunk("LIST", "INFOISFT" + le32(4) + "abcd");
    std::vector<HeaderCase> cases = {
        {"plain stereo 16-bit, 96000 data bytes", wavFile(format(1, 2, 16), zeros(96000)),
         Expected{1, 2, 16, 24000, 44, true}},
        {"empty file", "", std::nullopt},
        {"truncated inside the RIFF header", riff("").substr(0, 8), std::nullopt},
        {"truncated inside the format chunk", (riff(fmt16 + data100)).substr(0, 30), std::nullopt},
        {"truncated after the format chunk", riff(fmt16), std::nullopt},
        {"RIFX (big-endian) file", riff(fmt16 + data100, "RIFX"), std::nullopt},
        {"RIFF of another form", riff(fmt16 + data100, "RIFF", "AVI "), std::nullopt},
        {"no format chunk", riff(data100), std::nullopt},
        {"format chunk shorter than 16 bytes", riff(chunk("fmt ", fmtBody(format(1, 1, 16)).substr(0, 14)) + data100),
         std::nullopt},
        {"format chunk size beyond the end of the file", riff(chunkHeader("fmt ", 400) + fmtBody(format(1, 1, 16))),
         std::nullopt},
        {"chunk before the data runs beyond the end", riff(fmt16 + chunkHeader("LIST", 5000) + data100),
         std::nullopt},
        {"data size beyond the end of the file", riff(fmt16 + chunkHeader("data", 1000000) + zeros(100)),
         Expected{1, 1, 16, 50, 44, true}},
        {"unfinalised data size 0xFFFFFFFF", riff(fmt16 + chunkHeader("data", 0xFFFFFFFF) + zeros(101)),
         Expected{1, 1, 16, 50, 44, true}},
        {"zero channels", wavFile(format(1, 0, 16), zeros(100)), std::nullopt},
        {"256 channels", wavFile(format(1, 256, 16), zeros(512)), std::nullopt},
        {"4 bits per sample (zero block size)", wavFile(format(0x11, 1, 4), zeros(100)), std::nullopt},
        {"unsupported format: ADPCM", wavFile(format(2, 1, 16), zeros(100)), Expected{2, 1, 16, 50, 44, false}},
        {"unsupported depth: 8-bit PCM", wavFile(format(1, 1, 8), zeros(100)), Expected{1, 1, 8, 100, 44, false}},
        {"unsupported depth: 64-bit float", wavFile(format(3, 1, 64), zeros(80)), Expected{3, 1, 64, 10, 44, false}},
        {"\"data\" inside a LIST chunk before the format", riff(fakeData + fmt16 + data100),
         Expected{1, 1, 16, 50, 44 + 28, true}},
        {"\"fmt \" inside a LIST chunk", riff(fakeFmt + fmt16 + data100), Expected{1, 1, 16, 50, 44 + 36, true}},
        {"trailing chunk after the data", riff(fmt16 + data100 + trailing), Expected{1, 1, 16, 50, 44, true}},
        {"odd-sized chunk with its pad byte", riff(chunk("junk", "abc") + fmt16 + data100),
         Expected{1, 1, 16, 50, 44 + 12, true}},
        {"data before format", riff(data100 + fmt16), Expected{1, 1, 16, 50, 20, true}},
        {"partial last frame", riff(fmt16 + chunk("data", zeros(5))), Expected{1, 1, 16, 2, 44, true}},
        {"RF64 with its 32-bit sizes unset", riff(chunk("ds64", zeros(28)) + fmt16 + chunkHeader("data", 0xFFFFFFFF) +
                                                  zeros(100), "RF64"),
         Expected{1, 1, 16, 50, 44 + 36, true}},
        {"extensible PCM 24-bit", wavFile(extensible(1, 24), zeros(600)), Expected{1, 2, 24, 100, 68, true}},
        {"extensible float", wavFile(extensible(3, 32), zeros(800)), Expected{3, 2, 32, 100, 68, true}},
        {"extensible with another sub-format", wavFile(extensible(2, 16), zeros(400)),
         Expected{0xFFFE, 2, 16, 100, 68, false}},
        {"extensible PCM with a foreign GUID", wavFile(extensible(1, 16, true), zeros(400)),
         Expected{0xFFFE, 2, 16, 100, 68, false}},
        {"extensible tag in a 16-byte format chunk",
         riff(chunk("fmt ", le16(0xFFFE) + fmtBody(format(1, 2, 16)).substr(2)) + chunk("data", zeros(400))),
         Expected{0xFFFE, 2, 16, 100, 44, false}},
    };
    return cases;
}

} // namespace

TEST(WAVHeader, EveryLayoutIsReadOrRefusedAsExpected)
{
    TempDir dir;
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("case.wav");
        writeBytes(file, c.bytes);

        TWAVInfo info;
        info.audioFormat = 77;
        info.samplesOffset = 77;
        const bool read = TWAVReader::readWAVHeader(file, info);
        ASSERT_EQ(read, c.expected.has_value());
        if (!c.expected) {
            EXPECT_EQ(info.audioFormat, 77) << "a refused header leaves the record alone";
            EXPECT_EQ(info.samplesOffset, 77);
            continue;
        }
        EXPECT_EQ(info.audioFormat, c.expected->audioFormat);
        EXPECT_EQ(info.channels, c.expected->channels);
        EXPECT_EQ(info.fs, 48000);
        EXPECT_EQ(info.bits, c.expected->bits);
        EXPECT_EQ(info.nSamples, c.expected->nSamples);
        EXPECT_EQ(info.samplesOffset, c.expected->samplesOffset);
        EXPECT_EQ(info.canHandle(), c.expected->canHandle);
    }
}

TEST(WAVHeader, MalformedFilesReadAsChunksAndWindowsWithoutFault)
{
    // Whatever the header, reading stays inside the file's data chunk.
    TempDir dir;
    for (const HeaderCase& c : headerCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("case.wav");
        writeBytes(file, c.bytes);

        RecordingMessageBox messages;
        TWAVReader reader;
        EXPECT_EQ(reader.readWAVInfo(file, nullptr, messages), c.expected.has_value());
        std::vector<double> buffer;
        reader.setupForReadChunk(file, buffer);
        for (int i = 0; i < 3; ++i)
            reader.readChunk(buffer);
        for (double v : buffer)
            EXPECT_EQ(v, 0.0);

        double fs = 0;
        std::vector<std::int16_t> window;
        TWAVReadError error = TWAVReadError::TNone;
        TWAVReader::selectedSamples16(file, -1, 0, 10, fs, window, error);
        for (std::int16_t v : window)
            EXPECT_EQ(v, 0);
    }
}

namespace {

std::string le64(std::uint64_t value) { return le32(static_cast<std::uint32_t>(value)) + le32(static_cast<std::uint32_t>(value >> 32)); }

// The ds64 chunk of an RF64 file: RIFF size, data size, sample count and an
// empty table.
std::string ds64(std::uint64_t riffSize, std::uint64_t dataSize, std::uint64_t frames)
{
    return chunk("ds64", le64(riffSize) + le64(dataSize) + le64(frames) + le32(0));
}

constexpr std::uint64_t fourGiB = std::uint64_t{1} << 32;

// Writes the header, makes the file size bytes long without writing the
// bytes (a sparse file), and puts value as the 16-bit sample at offset.
void sparseWav(const std::string& file, const std::string& header, std::uint64_t size, std::uint64_t offset,
               std::int16_t value)
{
    writeBytes(file, header);
    std::filesystem::resize_file(file, size);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    const std::string bytes = le16(static_cast<std::uint16_t>(value));
    out.write(bytes.data(), 2);
}

// The last samples of a mono 16-bit recording at 48 kHz, read through a
// window of one second that starts before its last whole second.
std::vector<std::int16_t> lastSecond(const std::string& file, std::int64_t frames, std::int64_t& firstFrame)
{
    const int startMs = static_cast<int>((frames / 48000 - 1) * 1000);
    firstFrame = static_cast<std::int64_t>(startMs) * 48;
    double fs = 0;
    std::vector<std::int16_t> window;
    TWAVReadError error = TWAVReadError::TNone;
    TWAVReader::selectedSamples16(file, 0, startMs, 2000, fs, window, error);
    EXPECT_EQ(error, TWAVReadError::TNone);
    return window;
}

} // namespace

TEST(WAVHeader, RF64SizesComeFromTheDs64Chunk)
{
    TempDir dir;
    const std::string file = dir.file("rf64.wav");
    const std::string fmt16 = chunk("fmt ", fmtBody(format(1, 1, 16)));
    const std::string trailing = chunk("LIST", "INFOISFT" + le32(4) + "abcd");
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"data followed by another chunk",
         riff(ds64(0, 100, 50) + fmt16 + chunkHeader("data", 0xFFFFFFFF) + zeros(100) + trailing, "RF64"), 50},
        {"format after the data",
         riff(ds64(0, 100, 50) + chunkHeader("data", 0xFFFFFFFF) + zeros(100) + fmt16, "RF64"), 50},
        {"data cut short", riff(ds64(0, 1000, 500) + fmt16 + chunkHeader("data", 0xFFFFFFFF) + zeros(100), "RF64"),
         50},
        {"32-bit size set and the ds64 one too",
         riff(ds64(0, 60, 30) + fmt16 + chunkHeader("data", 60) + zeros(100), "RF64"), 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file, c.bytes);
        TWAVInfo info;
        ASSERT_TRUE(TWAVReader::readWAVHeader(file, info));
        EXPECT_EQ(info.nSamples, c.frames);
        EXPECT_EQ(info.dataSize, c.frames * 2);
    }
}

TEST(WAVHeader, RecordingsAbove4GiBAreReadWhole)
{
    TempDir dir;
    const std::string fmt16 = chunk("fmt ", fmtBody(format(1, 1, 16)));

    // A RIFF file whose writer left the data size unset: the data run to the
    // end of the file.
    const std::string riffFile = dir.file("long.wav");
    const std::string riffHeader = riff(fmt16 + chunkHeader("data", 0xFFFFFFFF));
    const std::uint64_t riffData = fourGiB + 4000;
    sparseWav(riffFile, riffHeader, riffHeader.size() + riffData, riffHeader.size() + riffData - 2, 1234);

    // An RF64 file whose ds64 chunk gives a data size above 4 GiB, with a
    // chunk after the data.
    const std::string rf64File = dir.file("long64.wav");
    const std::uint64_t rf64Data = fourGiB + 2000;
    const std::string rf64Header = riff(ds64(0, rf64Data, rf64Data / 2) + fmt16 + chunkHeader("data", 0xFFFFFFFF), "RF64");
    sparseWav(rf64File, rf64Header, rf64Header.size() + rf64Data + 100, rf64Header.size() + rf64Data - 2, -4321);

    const struct {
        std::string file;
        std::uint64_t dataBytes;
        std::int16_t last;
    } cases[] = {{riffFile, riffData, 1234}, {rf64File, rf64Data, -4321}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TWAVInfo info;
        ASSERT_TRUE(TWAVReader::readWAVHeader(c.file, info));
        const auto frames = static_cast<std::int64_t>(c.dataBytes / 2);
        EXPECT_EQ(info.nSamples, frames);

        std::int64_t firstFrame = 0;
        const std::vector<std::int16_t> window = lastSecond(c.file, frames, firstFrame);
        const auto last = static_cast<std::size_t>(frames - 1 - firstFrame);
        ASSERT_LT(last + 1, window.size());
        EXPECT_EQ(window[last], c.last);
        EXPECT_EQ(window[last + 1], 0) << "nothing is read after the data";
    }
}

TEST(WAVHeader, MissingFileThrowsFileError)
{
    TempDir dir;
    TWAVInfo info;
    EXPECT_THROW(TWAVReader::readWAVHeader(dir.file("none.wav"), info), std::exception);
}

TEST(WAVInfo, ClearForgetsTheFormatOnly)
{
    TWAVInfo info;
    info.nSamples = 10;
    info.channels = 2;
    info.fs = 48000;
    info.bits = 24;
    info.audioFormat = 1;
    info.activeChannel = 1;
    info.samplesOffset = 44;
    info.startTime = 45000.5;
    info.hydrophoneID = "H1";
    info.clear();
    EXPECT_EQ(info.nSamples, 0);
    EXPECT_EQ(info.channels, -1);
    EXPECT_EQ(info.fs, -1);
    EXPECT_EQ(info.bits, -1);
    EXPECT_EQ(info.audioFormat, 0);
    EXPECT_EQ(info.activeChannel, 1);
    EXPECT_EQ(info.samplesOffset, 44);
    EXPECT_EQ(info.startTime, 45000.5);
    EXPECT_EQ(info.hydrophoneID, "H1");
}

TEST(WAVInfo, CanHandleIntegerPCMOf16To32BitsAndFloat32)
{
    struct Case {
        int format, bits;
        bool handled;
    };
    const Case cases[] = {{1, 16, true}, {1, 24, true}, {1, 32, true}, {3, 32, true}, {1, 8, false},
                          {1, 20, false}, {3, 64, false}, {3, 16, false}, {2, 16, false}, {0xFFFE, 24, false}};
    for (const Case& c : cases) {
        TWAVInfo info;
        info.audioFormat = c.format;
        info.bits = c.bits;
        EXPECT_EQ(info.canHandle(), c.handled) << c.format << "/" << c.bits;
    }
}
