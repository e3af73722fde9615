/*
 * Checks the readers of meter stores. ProcessBinaryFile reads flat stores of 16-bit values in
 * hundredths of a decibel. ProcessSpectralBinaryFile reads stores of 36-band records. TMeterStore
 * reads a window by position, and timeOfDayFromToken parses six-digit times. Each test writes
 * bytes into a TempDir file and calls the reader with a RecordingMessageBox. It then checks both
 * the returned levels and the messages collected, because the tests expect a failed read to be
 * reported there rather than thrown. A level the reader could not supply is NaN, which sameLevels
 * treats as a value to match.
 */
#include "recordings/MeterStores.h"

#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/TempFifo.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace snv;
using namespace snv::test;

namespace {

// Forwards to samples16 so the cases read as lists of level values; the byte layout is whatever
// samples16 produces.
std::string values16(const std::vector<std::int16_t>& values) { return samples16(values); }

// Plain == cannot compare these vectors, since NaN never equals itself. The sizes must agree, and
// each finite expected value must be met within 1e-12.
bool sameLevels(const std::vector<double>& actual, const std::vector<double>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // A NaN on one side only is a mismatch: an expected NaN against an actual 0.0 fails.
        if (std::isnan(expected[i]) != std::isnan(actual[i]))
            return false;
        if (!std::isnan(expected[i]) && std::fabs(actual[i] - expected[i]) > 1e-12)
            return false;
    }
    return true;
}

// Marks a position the reader reported as missing, such as a record past the end of a store.
constexpr double meterStoresNoLevel = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult startsWith(const std::string& text, const std::string& start)
{
    // rfind starting at position 0 can only match at index 0, so this is a prefix test. On failure
    // both strings are quoted in the message.
    if (text.rfind(start, 0) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" does not start with \"" << start << "\"";
}

} // namespace

// A value v decodes to v / 100 dB; for example, 6500 gives 65.0 and -32768 gives -327.68. A store
// whose size rounds up to one more value than it holds reports one error and yields NaN for that
// value.
TEST(ProcessBinaryFile, DecodesHundredthsOfADecibel)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<double> levels;
        bool reportsError;
    } cases[] = {
        {"two values", values16({6500, -150}), {65.0, -1.5}, false},
        {"extremes", values16({32767, -32768, 0}), {327.67, -327.68, 0.0}, false},
        {"empty", "", {}, false},
        // 5 bytes: 2.5 values round to 2 (halves to even), the odd byte is ignored.
        {"odd size rounding down", values16({100, 200}) + "\x01", {1.0, 2.0}, false},
        // 7 bytes: 3.5 values round to 4; the fourth cannot be read and is missing.
        {"odd size rounding up", values16({100, 200, 300}) + "\x01", {1.0, 2.0, 3.0, meterStoresNoLevel}, true},
        {"one byte", std::string("\x05", 1), {}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageBox box;
        const std::string file = dir.file("LZeq.bid");
        writeBytes(file, c.bytes);
        EXPECT_TRUE(sameLevels(ProcessBinaryFile(file, box), c.levels));
        // ASSERT rather than EXPECT, so messages[0] is never read when no message was collected.
        ASSERT_EQ(box.messages.size(), c.reportsError ? 1u : 0u);
        if (c.reportsError) {
            // Only the prefix, the path and a space are checked; the error text after them is left
            // open.
            EXPECT_TRUE(startsWith(box.messages[0], "ProcessBinaryFile, cannot read file: " + file + " "));
        }
    }
}

TEST(ProcessBinaryFile, MissingFileGivesNothingAndSaysSo)
{
    TempDir dir;
    RecordingMessageBox box;
    const std::string file = dir.file("LZpeak.bid");
    EXPECT_TRUE(ProcessBinaryFile(file, box).empty());
    ASSERT_EQ(box.messages.size(), 1u);
    // A store that does not exist gives an empty result and a single message that names
    // EFOpenError after the path.
    EXPECT_TRUE(startsWith(box.messages[0], "ProcessBinaryFile, cannot read file: " + file + " EFOpenError:"));
}

// Any entry named like a store that is no readable file is reported as a
// missing file is, and never waited on.
TEST(ProcessBinaryFile, AStoreThatIsNoReadableFileSaysSo)
{
    TempDir dir;
    const std::string dangling = dir.file("dangling.bid");
    std::filesystem::create_symlink(dir.file("gone.bid"), dangling);
    const std::string folder = dir.file("folder.bid");
    std::filesystem::create_directory(folder);
    // Opening a FIFO for reading blocks until a writer opens it, which is why both readers run
    // under returnsPromptly.
    const TempFifo fifo(dir.file("fifo.bid"));
    for (const std::string& file : {dangling, folder, fifo.path()}) {
        SCOPED_TRACE(file);
        RecordingMessageBox box;
        // Starts non-empty so the later empty check proves the result was really replaced.
        std::vector<double> levels{1.0};
        TSpectralLevelsArray spectra;
        ASSERT_TRUE(returnsPromptly(fifo, [&] {
            levels = ProcessBinaryFile(file, box);
            spectra = ProcessSpectralBinaryFile(file, box);
        }));
        EXPECT_TRUE(levels.empty());
        // Even when the open fails, the spectral result still has 36 bands, each of them empty.
        ASSERT_EQ(spectra.size(), 36u);
        EXPECT_TRUE(spectra[0].empty());
        ASSERT_EQ(box.messages.size(), 2u);
        EXPECT_TRUE(startsWith(box.messages[0], "ProcessBinaryFile, cannot read file: " + file + " EFOpenError:"));
        EXPECT_TRUE(startsWith(box.messages[1],
                               "ProcessSpectralBinaryFile, cannot read spectral file: " + file + " at 36 EFOpenError:"));
    }
}

// A store is read by position: a window far into a store of more than 2 GiB
// (sparse, so it costs no disk) reads the values written there, and the
// records it does not hold are missing.
TEST(MeterStore, ReadsAWindowAnywhereInALargeStore)
{
    TempDir dir;
    RecordingMessageBox box;
    const std::string leq = dir.file("LZeq.bid");
    const std::string bands = dir.file("OctLeq3.bid");
    // 3 GiB of bytes at two bytes per value gives 1610612736 values. Divided into 36-value
    // records, that is 44739242 records with 24 values left over.
    constexpr std::int64_t values = (std::int64_t(3) << 30) / 2; // 3 GiB
    constexpr std::int64_t records = values / 36;
    // ftruncate sets the file size without writing data, so the file stays sparse and unwritten
    // bytes read back as zero. pwrite then places the given bytes at the offset.
    const auto writeAt = [](const std::string& file, std::int64_t size, std::int64_t offset, const std::string& bytes) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    // Puts three values at positions values-3 to values-1, the very end of the broadband store.
    writeAt(leq, 2 * values, 2 * (values - 3), values16({6500, -150, 12}));
    std::vector<std::int16_t> lastRecord;
    for (int b = 0; b < 36; ++b)
        lastRecord.push_back(static_cast<std::int16_t>(100 * b));
    // Writes band b as 100 b hundredths, that is b dB, into the last record at byte 72 (records -
    // 1).
    writeAt(bands, 72 * records, 72 * (records - 1), values16(lastRecord));

    const TMeterStore broadband = TMeterStore::open(leq, TMeterStore::TKind::Broadband, box);
    EXPECT_EQ(broadband.records(), values);
    // The window starts at values-4, an unwritten zero, then holds the three written values, then
    // two positions past the end that read as NaN. A broadband read returns a single series.
    const auto window = broadband.read(values - 4, 6, box);
    ASSERT_EQ(window.size(), 1u);
    EXPECT_TRUE(sameLevels(window[0], {0.0, 65.0, -1.5, 0.12, meterStoresNoLevel, meterStoresNoLevel}));
    // Positions -2 and -1 lie before the start and are missing; position 0 is sparse and reads as
    // 0.0.
    EXPECT_TRUE(sameLevels(broadband.read(-2, 3, box)[0], {meterStoresNoLevel, meterStoresNoLevel, 0.0}));

    const TMeterStore spectral = TMeterStore::open(bands, TMeterStore::TKind::ThirdOctave, box);
    EXPECT_EQ(spectral.records(), records);
    // Asks for two records from the last one. Each of the 36 bands gets its written level followed
    // by NaN.
    const auto last = spectral.read(records - 1, 2, box);
    ASSERT_EQ(last.size(), 36u);
    for (int b = 0; b < 36; ++b)
        EXPECT_TRUE(sameLevels(last[static_cast<std::size_t>(b)], {b * 1.0, meterStoresNoLevel})) << b;
    // Out-of-range positions are marked missing without producing any message.
    EXPECT_TRUE(box.messages.empty()) << box.messages.front();
}

TEST(ProcessSpectralBinaryFile, DecodesRecordsOfThirtySixBands)
{
    // Record j holds band i as (100 j + i) hundredths of a dB.
    auto records = [](int count) {
        // With the -50 offset, record 0 band 0 holds -50, which decodes to -0.5 dB, so negative
        // levels are covered too.
        std::vector<std::int16_t> values;
        for (int j = 0; j < count; ++j)
            for (int i = 0; i < 36; ++i)
                values.push_back(static_cast<std::int16_t>(100 * j + i - 50));
        return samples16(values);
    };
    // A record is 72 bytes. A size of 256 bytes is 3.56 records, which rounds to 4 with only 3
    // readable; 38 bytes rounds to 1 record with none readable.
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t records;
        std::size_t readRecords;
        bool reportsError;
    } cases[] = {
        {"two records (144 bytes)", records(2), 2, 2, false},
        {"2.5 records (180 bytes) round to 2", records(2) + std::string(36, '\x11'), 2, 2, false},
        {"3.56 records (256 bytes) round to 4", records(3) + std::string(40, '\x11'), 4, 3, true},
        {"empty", "", 0, 0, false},
        {"less than half a record", std::string(34, '\x11'), 0, 0, false},
        {"over half a record", std::string(38, '\x11'), 1, 0, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageBox box;
        const std::string file = dir.file("OctLeq3.bid");
        writeBytes(file, c.bytes);
        const TSpectralLevelsArray spectra = ProcessSpectralBinaryFile(file, box);
        ASSERT_EQ(spectra.size(), 36u);
        for (std::size_t i = 0; i < 36; ++i) {
            ASSERT_EQ(spectra[i].size(), c.records);
            for (std::size_t j = 0; j < c.records; ++j) {
                // Records past the readable ones are present in the result but hold NaN.
                if (j < c.readRecords)
                    EXPECT_NEAR(spectra[i][j], (100.0 * j + i - 50) / 100, 1e-12);
                else
                    EXPECT_TRUE(std::isnan(spectra[i][j]));
            }
        }
        ASSERT_EQ(box.messages.size(), c.reportsError ? 1u : 0u);
        if (c.reportsError) {
            EXPECT_TRUE(
                startsWith(box.messages[0], "ProcessSpectralBinaryFile, cannot read spectral file: " + file + " at 36 "));
        }
    }
}

TEST(ProcessSpectralBinaryFile, MissingFileGivesEmptyBands)
{
    TempDir dir;
    RecordingMessageBox box;
    // A missing store still yields the 36 bands, each empty, together with one message.
    const TSpectralLevelsArray spectra = ProcessSpectralBinaryFile(dir.file("OctLeq3.bid"), box);
    ASSERT_EQ(spectra.size(), 36u);
    for (const auto& band : spectra)
        EXPECT_TRUE(band.empty());
    EXPECT_EQ(box.messages.size(), 1u);
}

// Tokens of the wrong length, including empty, give 0. An hour of 25, a minute of 60 or a
// non-digit gives NaN.
TEST(TimeOfDayFromToken, ReadsSixDigits)
{
    struct Case {
        const char* token;
        double seconds; // NaN: not a time
    } cases[] = {
        {"120500", 12 * 3600 + 5 * 60}, {"000000", 0}, {"235959", 86399}, {"063000", 6.5 * 3600},
        {"12050", 0},                   {"1205000", 0}, {"", 0},          {"12h500", meterStoresNoLevel},
        {"250000", meterStoresNoLevel},                {"126000", meterStoresNoLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const double t = timeOfDayFromToken(c.token);
        if (std::isnan(c.seconds))
            EXPECT_TRUE(std::isnan(t));
        else
            EXPECT_NEAR(t * 86400, c.seconds, 1e-6);
    }
}
