// FIFOs and devices named as a recording, level file or calibration file are
// refused at once with a message that says what they are, instead of
// waiting for ever for a writer (FIFO) or reading an endless stream.
#include "core/Errors.h"
#include "core/Tag.h"
#include "recordings/Calibration.h"
#include "recordings/LevFile.h"
#include "recordings/WAVReader.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/TempFifo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

// Matched as a substring, so each reader may word the rest of its message as it likes.
constexpr const char* notRegular = "is not a regular file";

// True only when one single message holds both the phrase and the path, so a reason given without
// naming the file does not pass.
bool mentionsNotRegular(const std::vector<std::string>& messages, const std::string& name)
{
    for (const std::string& m : messages)
        if (m.find(notRegular) != std::string::npos && m.find(name) != std::string::npos)
            return true;
    return false;
}

// Every reader of a file from outside, with what it tells of the refusal:
// its message, or the text of the error it throws.
struct Reader {
    // Shown through SCOPED_TRACE, so a failure names the reader it came from.
    const char* name;
    // Returns what the reader reported; an empty list means nothing was said, which
    // mentionsNotRegular counts as a failure.
    std::function<std::vector<std::string>(const std::string&)> read;
};

std::vector<Reader> readers()
{
    return {
        {"WAV header", [](const std::string& file) -> std::vector<std::string> {
             TWAVInfo info;
             try {
                 TWAVReader::readWAVHeader(file, info);
             } catch (const EFileError& e) {
                 // The throwing reader reports through the error's text; any other exception type
                 // is not caught and fails the test.
                 return {e.what()};
             }
             return {};
         }},
        {"WAV reader", [](const std::string& file) {
             RecordingMessageBox box;
             TWAVReader reader;
             // Each of the other readers also checks its own failure result, apart from the
             // message it returns.
             EXPECT_FALSE(reader.readWAVInfo(file, nullptr, box));
             return box.messages;
         }},
        {"level file", [](const std::string& file) {
             RecordingMessageBox box;
             TTagList tags;
             auto lev = TLevFile::createFromXML(file, tags, box);
             // The level file reader still returns an object, and the refusal must leave it with
             // no data.
             EXPECT_EQ(lev->dataLength(), 0);
             return box.messages;
         }},
        {"calibration file", [](const std::string& file) {
             RecordingMessageBox box;
             TCalibration cal;
             EXPECT_FALSE(cal.readFromCALFile(file, box));
             EXPECT_FALSE(cal.isOK());
             return box.messages;
         }},
    };
}

} // namespace

TEST(SpecialFiles, AFifoIsRefusedAtOnceWithItsReason)
{
    TempDir dir;
    // The name gives no reason to refuse the file, so only its type can.
    const TempFifo fifo(dir.file("H1_20230105_123000.wav"));
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> told;
        // Any reader that blocks fails the test and ends it here.
        ASSERT_TRUE(returnsPromptly(fifo, [&] { told = r.read(fifo.path()); })) << "the reader waited for a writer";
        EXPECT_TRUE(mentionsNotRegular(told, fifo.path())) << (told.empty() ? "nothing said" : told.front());
    }
}

TEST(SpecialFiles, ADeviceIsRefusedWithItsReason)
{
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.name);
        // A device that never runs out, so a reader that skips the type check would read without
        // end.
        const std::vector<std::string> told = r.read("/dev/zero");
        EXPECT_TRUE(mentionsNotRegular(told, "/dev/zero")) << (told.empty() ? "nothing said" : told.front());
    }
}

TEST(SpecialFiles, WindowReadsOfAFifoReportAnErrorAtOnce)
{
    TempDir dir;
    const TempFifo fifo(dir.file("rec.wav"));
    // Starts at TNone, so the check after the call shows the call set an error.
    TWAVReadError error = TWAVReadError::TNone;
    double fs = 0;
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(returnsPromptly(fifo, [&] { TWAVReader::selectedSamples16(fifo.path(), 0, 0, 10, fs, samples, error); }));
    EXPECT_NE(error, TWAVReadError::TNone);
    EXPECT_TRUE(samples.empty());
    EXPECT_FALSE(TWAVReader::hasHydrophoneFilename(fifo.path()));
}
