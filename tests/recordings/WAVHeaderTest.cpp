#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(reader.readWAVInfo(file, nullptr), c.expected.has_value());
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
