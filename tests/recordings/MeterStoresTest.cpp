#include "recordings/MeterStores.h"

#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

std::string values16(const std::vector<std::int16_t>& values) { return samples16(values); }

bool sameLevels(const std::vector<double>& actual, const std::vector<double>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(expected[i]) != std::isnan(actual[i]))
            return false;
        if (!std::isnan(expected[i]) && std::fabs(actual[i] - expected[i]) > 1e-12)
            return false;
    }
    return true;
}

constexpr double noLevel = std::numeric_limits<double>::quiet_NaN();

} // namespace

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
        {"odd size rounding up", values16({100, 200, 300}) + "\x01", {1.0, 2.0, 3.0, noLevel}, true},
        {"one byte", std::string("\x05", 1), {}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessageBox box;
        const std::string file = dir.file("LZeq.bid");
        writeBytes(file, c.bytes);
        EXPECT_TRUE(sameLevels(ProcessBinaryFile(file), c.levels));
        ASSERT_EQ(box.messages.size(), c.reportsError ? 1u : 0u);
        if (c.reportsError) {
            EXPECT_EQ(box.messages[0].rfind("ProcessBinaryFile, cannot read file: " + file + " ", 0), 0u)
                << box.messages[0];
        }
    }
}

TEST(ProcessBinaryFile, MissingFileGivesNothingAndSaysSo)
{
    TempDir dir;
    RecordingMessageBox box;
    const std::string file = dir.file("LZpeak.bid");
    EXPECT_TRUE(ProcessBinaryFile(file).empty());
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].rfind("ProcessBinaryFile, cannot read file: " + file + " EFOpenError:", 0), 0u)
        << box.messages[0];
}

TEST(ProcessSpectralBinaryFile, DecodesRecordsOfThirtySixBands)
{
    // Record j holds band i as (100 j + i) hundredths of a dB.
    auto records = [](int count) {
        std::vector<std::int16_t> values;
        for (int j = 0; j < count; ++j)
            for (int i = 0; i < 36; ++i)
                values.push_back(static_cast<std::int16_t>(100 * j + i - 50));
        return samples16(values);
    };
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
        const TSpectralLevelsArray spectra = ProcessSpectralBinaryFile(file);
        ASSERT_EQ(spectra.size(), 36u);
        for (std::size_t i = 0; i < 36; ++i) {
            ASSERT_EQ(spectra[i].size(), c.records);
            for (std::size_t j = 0; j < c.records; ++j) {
                if (j < c.readRecords)
                    EXPECT_NEAR(spectra[i][j], (100.0 * j + i - 50) / 100, 1e-12);
                else
                    EXPECT_TRUE(std::isnan(spectra[i][j]));
            }
        }
        ASSERT_EQ(box.messages.size(), c.reportsError ? 1u : 0u);
        if (c.reportsError) {
            EXPECT_EQ(box.messages[0].rfind(
                          "ProcessSpectralBinaryFile, cannot read spectral file: " + file + " at 36 ", 0),
                      0u)
                << box.messages[0];
        }
    }
}

TEST(ProcessSpectralBinaryFile, MissingFileGivesEmptyBands)
{
    TempDir dir;
    RecordingMessageBox box;
    const TSpectralLevelsArray spectra = ProcessSpectralBinaryFile(dir.file("OctLeq3.bid"));
    ASSERT_EQ(spectra.size(), 36u);
    for (const auto& band : spectra)
        EXPECT_TRUE(band.empty());
    EXPECT_EQ(box.messages.size(), 1u);
}

TEST(TimeOfDayFromToken, ReadsSixDigits)
{
    struct Case {
        const char* token;
        double seconds; // NaN: not a time
    } cases[] = {
        {"120500", 12 * 3600 + 5 * 60}, {"000000", 0}, {"235959", 86399}, {"063000", 6.5 * 3600},
        {"12050", 0},                   {"1205000", 0}, {"", 0},          {"12h500", noLevel},
        {"250000", noLevel},                {"126000", noLevel},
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
