#include "recordings/CalibrationLevels.h"

#include "recordings/LevFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

using namespace snv;

namespace {

constexpr double noLevel = std::numeric_limits<double>::quiet_NaN();

// Three seconds of 10 ms levels: -30 dB for the first second, -20.5 dB after.
TLevFile referenceLevels()
{
    TLevFile file;
    file.dt = 0.01;
    file.data.resize(300);
    for (std::size_t i = 0; i < file.data.size(); ++i)
        file.data[i] = TLeqLpk{i < 100 ? -30.0 : -20.5, 0.0};
    return file;
}

struct LevelsCase {
    const char* name;
    TCalibrationLevels levels;
    const char* problem; // empty when accepted
    double actual;
    double wav;
    double factor;
};

void PrintTo(const LevelsCase& c, std::ostream* os) { *os << c.name; }

class FormulaLevels : public ::testing::TestWithParam<LevelsCase> {};

// Hand-worked: 20 log10(1.414) = 3.00898 dB, 20 log10(2) = 6.02060 dB.
const LevelsCase formulaCases[] = {
    {"system defaults", systemSpecificationLevels(0, 0, 1.414), "", 3.00898, 0, 3.00898},
    {"hydrophone -170 dB", systemSpecificationLevels(-170, 0, 1.414), "", 173.00898, 0, 173.00898},
    {"gain and 2 V", systemSpecificationLevels(-165, 20, 2), "", 151.02060, 0, 151.02060},
    {"negative gain", systemSpecificationLevels(-200, -6, 1), "", 206, 0, 206},
    {"voltage 0 refused", systemSpecificationLevels(-170, 0, 0), fullScaleVoltageMessage, noLevel, noLevel, noLevel},
    {"negative voltage refused", systemSpecificationLevels(-170, 0, -1.414), fullScaleVoltageMessage, noLevel, noLevel,
     noLevel},
    {"unparsable gain", systemSpecificationLevels(-170, noLevel, 0), unparsableLevelMessage, noLevel, noLevel, noLevel},
    {"unparsable sensitivity", systemSpecificationLevels(noLevel, 0, 1), unparsableLevelMessage, noLevel, noLevel, noLevel},
    {"end-to-end 176.2", endToEndLevels(176.2), "", 176.2, 0, 176.2},
    {"end-to-end unparsable", endToEndLevels(noLevel), unparsableLevelMessage, noLevel, noLevel, noLevel},
    {"explicit", explicitValueLevels(-20.5, 94), "", 94, -20.5, 114.5},
    {"explicit unparsable", explicitValueLevels(noLevel, 94), unparsableLevelMessage, noLevel, noLevel, noLevel},
};

INSTANTIATE_TEST_SUITE_P(Calibration, FormulaLevels, ::testing::ValuesIn(formulaCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

void expectLevel(double actual, double expected)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_NEAR(actual, expected, 5e-5);
}

} // namespace

TEST_P(FormulaLevels, GiveTheHandWorkedLevelsOrTheRefusal)
{
    const LevelsCase& c = GetParam();
    EXPECT_EQ(c.levels.problem, c.problem);
    EXPECT_EQ(c.levels.accepted(), std::string(c.problem).empty());
    expectLevel(c.levels.actualSoundLevel, c.actual);
    expectLevel(c.levels.wavFileLevel, c.wav);
    expectLevel(c.levels.calibrationFactor(), c.factor);
}

TEST(ReferenceSignalLevels, AverageTheSelectedPeriodsAsEnergy)
{
    const TLevFile file = referenceLevels();
    const TCalibrationLevels steady = referenceSignalLevels(&file, 94, TTimeRange(1.0, 2.0));
    ASSERT_TRUE(steady.accepted()) << steady.problem;
    EXPECT_NEAR(steady.wavFileLevel, -20.5, 1e-12);
    EXPECT_DOUBLE_EQ(steady.actualSoundLevel, 94);
    EXPECT_NEAR(steady.calibrationFactor(), 114.5, 1e-12);

    // Periods 50 .. 149: fifty at -30 dB and fifty at -20.5 dB.
    const double mixed = 10 * std::log10((std::pow(10.0, -3.0) + std::pow(10.0, -2.05)) / 2);
    const TCalibrationLevels across = referenceSignalLevels(&file, 94, TTimeRange(0.5, 1.49));
    ASSERT_TRUE(across.accepted()) << across.problem;
    EXPECT_NEAR(across.wavFileLevel, mixed, 1e-9);
}

TEST(ReferenceSignalLevels, RefuseWhatGivesNoMeasuredLevel)
{
    TLevFile withGap = referenceLevels();
    withGap.data[150].Leq = noLevel;
    const TLevFile file = referenceLevels();
    struct Case {
        const char* name;
        const TLevFile* file;
        double input;
        TTimeRange selection;
        const char* problem;
    } cases[] = {
        {"unparsable input", &file, noLevel, TTimeRange(1, 2), unparsableLevelMessage},
        {"no reference", nullptr, 94, TTimeRange(1, 2), noReferenceMessage},
        {"no selection", &file, 94, TTimeRange(), noSelectionMessage},
        {"click without a drag", &file, 94, TTimeRange(1.2, 1.2), noSelectionMessage},
        {"right to left", &file, 94, TTimeRange(1.2, 1.0), badSelectionMessage},
        {"past the end", &file, 94, TTimeRange(2.5, 3.5), badSelectionMessage},
        {"before the start and past the end", &file, 94, TTimeRange(-1, 4), badSelectionMessage},
        {"a period without level", &withGap, 94, TTimeRange(1, 2), badSelectionMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCalibrationLevels levels = referenceSignalLevels(c.file, c.input, c.selection);
        EXPECT_EQ(levels.problem, c.problem);
        EXPECT_TRUE(std::isnan(levels.wavFileLevel));
    }
}
