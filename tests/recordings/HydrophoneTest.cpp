#include "RecorderFixtures.h"

#include "core/Helper.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace snv;
using namespace snv::test;

// ---- Adding level files -------------------------------------------------------------------

TEST(Hydrophone, RefusesAnotherPeriodAndADuplicateNameWithTheirMessages)
{
    RecordingMessageBox messages;
    THydrophone phone;
    auto first = constantFile("H1", T0(), 1, 10, 60);
    first->LVXFilename = "/data/H1_a.lvx";
    ASSERT_TRUE(phone.addLevFile(first, messages));
    EXPECT_EQ(first, nullptr); // the recorder owns it now

    auto close = constantFile("H1", T0(10), 1.0005, 10, 60);
    EXPECT_TRUE(phone.addLevFile(close, messages));

    auto other = constantFile("H1", T0(20), 1.002, 10, 60);
    EXPECT_FALSE(phone.addLevFile(other, messages));
    ASSERT_NE(other, nullptr); // still the caller's
    auto duplicate = constantFile("H1", T0(30), 1, 10, 60);
    duplicate->LVXFilename = "/DATA/h1_A.LVX";
    EXPECT_FALSE(phone.addLevFile(duplicate, messages));
    ASSERT_NE(duplicate, nullptr);

    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Unable to add .lev file with different sampling period: " + other->LVXFilename,
                                        "LVX file /DATA/h1_A.LVX has already been loaded"}));
    EXPECT_EQ(phone.count(), 2u);
}

TEST(Hydrophone, AdoptsTheFirstEmbeddedCalibrationOnly)
{
    TStderrMessageBox messages;
    THydrophone phone;
    auto plain = constantFile("H1", T0(), 1, 10, 60);
    ASSERT_TRUE(phone.addLevFile(plain, messages));
    EXPECT_FALSE(phone.calibration.isOK());
    EXPECT_TRUE(std::isnan(phone.getSample(T0(1)).Leq));

    auto embedded = constantFile("H1", T0(10), 1, 10, 60);
    embedded->tempCalibration.actualLevel = 170;
    embedded->tempCalibration.wavFileLevel = -10;
    ASSERT_TRUE(phone.addLevFile(embedded, messages));
    auto later = constantFile("H1", T0(20), 1, 10, 60);
    later->tempCalibration.actualLevel = 100;
    later->tempCalibration.wavFileLevel = 0;
    ASSERT_TRUE(phone.addLevFile(later, messages));
    EXPECT_DOUBLE_EQ(phone.calibration.calibrationFactor(), 180);
    EXPECT_DOUBLE_EQ(phone.getSample(T0(25)).Leq, 240);
    EXPECT_DOUBLE_EQ(phone.getSample(T0(25)).Lpk, 250);
}

TEST(Hydrophone, IdentitySpanAndColours)
{
    TStderrMessageBox messages;
    THydrophone phone;
    EXPECT_EQ(phone.id(), "");
    EXPECT_TRUE(std::isnan(phone.dt()));
    EXPECT_EQ(phone.startTime(), nullDate);
    EXPECT_EQ(phone.totalTimeSeconds(), 0);

    auto b = constantFile(std::string("H1\0\0", 4), T0(100), 0.5, 9, 60);
    auto a = constantFile("H1", T0(10), 0.5, 20, 60);
    ASSERT_TRUE(phone.addLevFile(b, messages));
    ASSERT_TRUE(phone.addLevFile(a, messages));
    EXPECT_EQ(phone.id(), "H1");
    EXPECT_TRUE(phone.idMatch("h1"));
    EXPECT_EQ(phone.startTime(), T0(10));
    EXPECT_EQ(phone.endTime(), T0(104.5)); // 9 periods of 0.5 s
    EXPECT_DOUBLE_EQ(phone.totalTimeSeconds(), 94.5);
    EXPECT_EQ(phone.startSampleForFile(phone.levFile(0)), 180);
    EXPECT_TRUE(phone.hasDataForTimeRange({T0(0), T0(10)}));
    EXPECT_TRUE(phone.hasDataForTimeRange({T0(12), T0(15)}));
    EXPECT_FALSE(phone.hasDataForTimeRange({T0(21), T0(99)}));

    phone.color = {1, 0.5f, 0, 1};
    EXPECT_EQ(phone.colorPk(), (TAlphaColorF{0.6f, 0.3f, 0, 1}));
    THydrophones project;
    EXPECT_EQ(project.defaultColor(0), (TAlphaColorF{0, 193 / 255.0f, 222 / 255.0f, 1}));
    const TAlphaColorF random = project.defaultColor(26);
    EXPECT_EQ(random.a, 1);
    EXPECT_LE(random.r, 254 / 255.0f);
}

// A selection from the chart is a day fraction a hair beside a millisecond;
// whether a recorder has data in it is decided at the millisecond every
// look-up of the selection rounds it to (ends that touch count).
TEST(Hydrophone, DataInASelectionIsDecidedAtItsWholeMilliseconds)
{
    THydrophones project;
    const THydrophone& phone = addCalibrated(project, constantFile("B", T0(1), 0.1, 10, 60)); // T0(1) ... T0(2)
    const auto shifted = [](TDateTime t, double millis) { return t + millis / millisPerDay; };
    struct Case {
        TTimeRange selection;
        bool hasData;
    };
    const Case cases[] = {
        {{T0(0), shifted(T0(1), -0.4)}, true},  // ends at 12:00:01.000, the file's start
        {{T0(0), shifted(T0(1), -0.6)}, false}, // ends at 12:00:00.999
        {{shifted(T0(2), 0.4), T0(3)}, true},   // starts at 12:00:02.000, the file's end
        {{shifted(T0(2), 0.6), T0(3)}, false},  // starts at 12:00:02.001
        {{shifted(T0(1), 0.4), shifted(T0(2), -0.4)}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(phone.hasDataForTimeRange(c.selection), c.hasData)
            << dateTimeToMillis(c.selection.startTime) << " " << dateTimeToMillis(c.selection.endTime);
}

TEST(Hydrophones, ColoursBeyondTheTableRepeatForOneSeedAndDifferBetweenProjects)
{
    // Each project draws from its own generator: one project's draws do not
    // move another's, and one seed gives the same colours again.
    THydrophones first(7);
    THydrophones second(7);
    const TAlphaColorF drawn = first.defaultColor(30);
    EXPECT_EQ(second.defaultColor(30), drawn);
    EXPECT_NE(first.defaultColor(30), drawn);
}

// Recorders get their colours once, when they join the project: a colour the
// user picked, and a random one drawn for a recorder beyond the table, stay
// when more recordings are opened or processed into the project.
TEST(Hydrophones, ColoursAreGivenOnceAndKeptWhenMoreRecordersJoin)
{
    RecordingMessageBox messages;
    THydrophones project(3);
    auto addRecorder = [&](int index) {
        auto file = constantFile("R" + std::to_string(index), T0(), 1, 4, 60);
        ASSERT_NE(project.addLevFile(file, messages), nullptr);
    };
    for (int i = 0; i < 28; ++i)
        addRecorder(i);
    project.generateColors();
    EXPECT_EQ(project[0].color, THydrophones(3).defaultColor(0));
    const TAlphaColorF drawn = project[27].color;
    const TAlphaColorF picked{0.1f, 0.7f, 0.3f, 1};
    project[1].color = picked;

    addRecorder(28);
    project.generateColors();
    EXPECT_EQ(project[1].color, picked);
    EXPECT_EQ(project[27].color, drawn);
    EXPECT_EQ(project[0].color, THydrophones(3).defaultColor(0));
    EXPECT_EQ(project[28].color.a, 1);
    EXPECT_NE(project[28].color, drawn);

    // A cleared project starts the table again.
    project.clear();
    addRecorder(5);
    project.generateColors();
    EXPECT_EQ(project[0].color, THydrophones(3).defaultColor(0));
}

TEST(Hydrophones, ProjectRefusesAnotherPeriodAndGroupsFilesById)
{
    RecordingMessageBox messages;
    THydrophones project;
    auto first = constantFile("H1", T0(), 0.125, 10, 60, {1, 2, 3});
    THydrophone* h1 = project.addLevFile(first, messages);
    ASSERT_NE(h1, nullptr);
    EXPECT_EQ(h1->bands.bandsLength(), 3);

    auto close = constantFile("H2", T0(), 0.125124, 10, 60);
    EXPECT_NE(project.addLevFile(close, messages), nullptr);
    auto off = constantFile("H2", T0(5), 0.1252, 10, 60);
    EXPECT_EQ(project.addLevFile(off, messages), nullptr);
    EXPECT_NE(off, nullptr);
    EXPECT_EQ(messages.messages,
              std::vector<std::string>{"Unable to add .lev file with different sampling period: " + off->LVXFilename});

    auto again = constantFile("h1", T0(10), 0.125, 10, 60);
    EXPECT_EQ(project.addLevFile(again, messages), h1);
    auto padded = constantFile(std::string("H1\0", 3), T0(20), 0.125, 10, 60);
    EXPECT_EQ(project.addLevFile(padded, messages), h1);
    EXPECT_EQ(project.count(), 2u);
    EXPECT_EQ(h1->count(), 3u);
    EXPECT_EQ(project.phoneIndexMatchingId("H2"), 1);
    EXPECT_EQ(project.phoneIndexMatchingId("H3"), -1);
    EXPECT_EQ(project.maxBandPhone(), h1);
    EXPECT_FALSE(project.anyCalibrated());
    h1->calibration.zero();
    EXPECT_TRUE(project.anyCalibrated());
}

// ---- One rule for overlapping files ------------------------------------------------------

namespace {

// The first file in list order that holds a period at the time, found by
// asking every file.
TLeqLpk scanAllFiles(const THydrophone& phone, TDateTime time)
{
    for (std::size_t i = 0; i < phone.count(); ++i) {
        const TLevFile& f = phone.levFile(i);
        if (f.containsTime(time) && !std::isnan(f.getSample(time).Leq))
            return f.getSample(time);
    }
    return TLeqLpk::withVal(missing);
}

} // namespace

// Asked before a recording's levels are computed: the planned level file is
// refused when its period is not the project's, or when any recorder holds a
// file of its name (whatever the recorder id the new file would carry).
TEST(Hydrophones, ALevelFileIsRefusedBeforeItIsComputed)
{
    RecordingMessageBox messages;
    THydrophones project;
    EXPECT_TRUE(project.canTakeLevFile("/data/first.lvx", 0.5, &messages)); // any period joins an empty project
    addCalibrated(project, levFile("H1", T0(), 1, {60, 60}, {}, "/data/H1_a.lvx"));
    addCalibrated(project, levFile("H2", T0(), 1, {60, 60}, {}, "/data/plain.lvx"));
    messages.messages.clear();

    struct Case {
        std::string name;
        double dt;
        std::string message; // empty: taken
    };
    const Case cases[] = {
        {"/data/H1_b.lvx", 1.0, ""},
        {"/data/H1_b.lvx", 1.0009, ""},
        {"/data/H1_b.lvx", 0.1, "Unable to add .lev file with different sampling period: /data/H1_b.lvx"},
        {"/data/H1_b.lvx", std::nan(""), "Unable to add .lev file with different sampling period: /data/H1_b.lvx"},
        {"/DATA/h1_A.LVX", 1.0, "LVX file /DATA/h1_A.LVX has already been loaded"},
        {"/data/plain.lvx", 1.0, "LVX file /data/plain.lvx has already been loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.dt));
        messages.messages.clear();
        EXPECT_EQ(project.canTakeLevFile(c.name, c.dt, &messages), c.message.empty());
        EXPECT_EQ(messages.messages, c.message.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message});
        // Without a box to report in it only answers.
        messages.messages.clear();
        EXPECT_EQ(project.canTakeLevFile(c.name, c.dt, nullptr), c.message.empty());
        EXPECT_TRUE(messages.messages.empty());
    }
    EXPECT_EQ(project.count(), 2u);
}

TEST(Hydrophone, LookUpsTakeTheFirstFileHoldingThePeriod)
{
    TStderrMessageBox messages;
    THydrophone phone;
    const auto add = [&](std::unique_ptr<TLevFile> f) { ASSERT_TRUE(phone.addLevFile(f, messages)); };
    add(constantFile("H1", T0(0), 1, 10, 60));  // 0 ... 10 s
    add(constantFile("H1", T0(10), 1, 10, 70)); // touches the first at 10 s
    add(constantFile("H1", T0(5), 1, 10, 80));  // overlaps both; added last, so it loses
    add(constantFile("H1", T0(30.5), 1, 4, 90)); // after a gap, off the whole seconds
    phone.calibration.zero();

    EXPECT_EQ(phone.getSample(T0(9.999)).Leq, 60);
    EXPECT_EQ(phone.getSample(T0(10)).Leq, 70); // the first file ends here but holds no period
    EXPECT_EQ(phone.getSample(T0(7)).Leq, 60);
    EXPECT_TRUE(std::isnan(phone.getSample(T0(25)).Leq));
    EXPECT_EQ(phone.getSample(T0(34)).Leq, 90);

    // Every value of a file is told apart by its period and its file.
    for (std::size_t i = 0; i < phone.count(); ++i)
        for (int k = 0; k < phone.levFile(i).dataLength(); ++k)
            phone.levFileForEdit(i).data[static_cast<std::size_t>(k)].Leq = 100.0 * static_cast<double>(i) + k;
    std::mt19937 random(3);
    std::uniform_int_distribution<std::int64_t> millis(-2000, 40000);
    for (int i = 0; i < 2000; ++i) {
        const TDateTime t = incMilliSecond(T0(), millis(random));
        const double expected = scanAllFiles(phone, t).Leq;
        const double got = phone.getSample(t).Leq;
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(got)) << t;
        else
            EXPECT_EQ(got, expected) << t;
    }
}

TEST(Hydrophone, ChartSeriesSitOnTheProjectGridAndAgreeWithTheLookUps)
{
    TStderrMessageBox messages;
    THydrophones project;
    addCalibrated(project, constantFile("H0", T0(0), 1, 30, 50));
    THydrophone& phone = addCalibrated(project, levFile("H1", T0(2), 1, {60, 61, 62, 63, 64, 65}, {50, 50}));
    auto overlapping = levFile("H1", T0(5), 1, {70, 71, 72, 73, 74, 75}, {40, 40});
    ASSERT_TRUE(project.addLevFile(overlapping, messages));
    ASSERT_EQ(phone.count(), 2u);
    EXPECT_EQ(project.startSampleForPhone(phone), 2);

    TWeighting table;
    table.addAttenuation(TFreqAtten(10, -6)).addAttenuation(TFreqAtten(20, 0));
    std::vector<double> leqs, lpks, weighted;
    std::vector<TDateTime> times;
    phone.allSamplesLeqLpkTime(leqs, lpks, weighted, times, project.startSampleForPhone(phone), project.startTime(),
                               table, nullptr);
    ASSERT_EQ(leqs.size(), 9u);
    EXPECT_EQ(times.front(), T0(2)); // the recorder's first period, not one period before
    EXPECT_EQ(leqs.front(), 60);
    for (std::size_t i = 0; i < leqs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(times[i], T0(2 + static_cast<double>(i)));
        EXPECT_EQ(leqs[i], phone.getSample(times[i]).Leq);
        EXPECT_EQ(lpks[i], phone.getSample(times[i]).Lpk);
        EXPECT_NEAR(weighted[i], phone.LeqWeightedAtTime(times[i], table), 1e-9);
    }
    EXPECT_EQ(leqs[4], 64); // overlap: the earlier file
    EXPECT_EQ(leqs[6], 73);
    EXPECT_NEAR(weighted[0], 10 * std::log10(std::pow(10.0, 4.4) + 1e5), 1e-9);

    // Not calibrated: the arrays stay as they were.
    phone.calibration.clear();
    std::vector<double> untouched{1, 2};
    phone.allSamplesLeqLpkTime(untouched, lpks, weighted, times, 2, project.startTime(), table, nullptr);
    EXPECT_EQ(untouched, (std::vector<double>{1, 2}));
}

TEST(Hydrophone, PeriodLevelsOfASliceAreThoseOfTheWholeSpan)
{
    TStderrMessageBox messages;
    THydrophones project;
    THydrophone& phone = addCalibrated(project, levFile("H1", T0(0), 1, {60, 61, 62, 63, 64, 65}, {50, 50}));
    auto overlapping = levFile("H1", T0(3), 1, {70, 71, 72, 73, 74, 75}, {40, 40});
    ASSERT_TRUE(project.addLevFile(overlapping, messages));
    TWeighting table;
    table.addAttenuation(TFreqAtten(10, -6)).addAttenuation(TFreqAtten(20, 0));
    std::vector<double> leqs, lpks, weighted;
    std::vector<TDateTime> times;
    phone.allSamplesLeqLpkTime(leqs, lpks, weighted, times, 0, project.startTime(), table, nullptr);
    ASSERT_EQ(phone.periodCount(), leqs.size());
    const std::vector<double> gains = phone.weightGains(table);
    // Slices across the overlap and beyond the end; the last slice without
    // weighted levels.
    for (std::int64_t first : {0, 2, 5, 8}) {
        SCOPED_TRACE(first);
        std::vector<double> l(4, 1), p(4, 1), w(4, 1);
        phone.periodLevels(phone.periodGrid(), first, l, p, w, gains);
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t i = static_cast<std::size_t>(first) + k;
            if (i >= leqs.size()) {
                EXPECT_TRUE(std::isnan(l[k]) && std::isnan(p[k]) && std::isnan(w[k]));
                continue;
            }
            EXPECT_EQ(l[k], leqs[i]);
            EXPECT_EQ(p[k], lpks[i]);
            EXPECT_NEAR(w[k], weighted[i], 1e-12);
        }
    }
    std::vector<double> l(3), p(3);
    phone.periodLevels(phone.periodGrid(), 1, l, p, {}, {});
    EXPECT_EQ(l, (std::vector<double>{61, 62, 63}));
}

TEST(Hydrophone, BandBytesAreWholeDecibelsOneTo255)
{
    TStderrMessageBox messages;
    THydrophone phone;
    auto file = levFile("H1", T0(), 1, {60, 60, 60, 60, 60, 60}, {0, 0, 0});
    file->spectrum[0] = {0.4, 0.5, 1.5, 255.6, 254.4, missing};
    file->spectrum[1] = {-3, 2.5, 3.5, 100, 100, 100};
    file->spectrum[2].resize(3); // a shorter row
    ASSERT_TRUE(phone.addLevFile(file, messages));
    auto overlap = levFile("H1", T0(4), 1, {60, 60, 60}, {200});
    ASSERT_TRUE(phone.addLevFile(overlap, messages));
    phone.calibration.zero();

    std::vector<std::vector<std::uint8_t>> bytes(9, std::vector<std::uint8_t>(4, 9));
    phone.allSamplesSpectrumByte(bytes, 1);
    using Row = std::vector<std::uint8_t>;
    EXPECT_EQ(bytes[0], (Row{0, 0, 0, 9}));
    EXPECT_EQ(bytes[1], (Row{0, 0, 0, 9}));
    EXPECT_EQ(bytes[2], (Row{0, 2, 0, 9}));
    EXPECT_EQ(bytes[3], (Row{2, 4, 0, 9}));
    EXPECT_EQ(bytes[4], (Row{0, 100, 0, 9}));
    EXPECT_EQ(bytes[5], (Row{254, 100, 0, 9}));
    EXPECT_EQ(bytes[6], (Row{0, 100, 0, 9})); // the first file's missing value, not the later file's
    EXPECT_EQ(bytes[7], (Row{200, 0, 0, 9}));
    EXPECT_EQ(bytes[8], (Row{0, 0, 0, 9}));  // beyond every file's periods
}

namespace {

// Recorder "H1" with two level files of five periods, a.lvx and b.lvx in the
// folder, calibrated with factor 0.
THydrophone& addRecorderOfTwoFiles(THydrophones& project, const TempDir& dir)
{
    TStderrMessageBox messages;
    auto a = constantFile("H1", T0(), 1, 5, -60);
    a->LVXFilename = dir.file("a.lvx");
    auto b = constantFile("H1", T0(10), 1, 5, -50);
    b->LVXFilename = dir.file("b.lvx");
    THydrophone& phone = addCalibrated(project, std::move(a));
    EXPECT_TRUE(project.addLevFile(b, messages));
    return phone;
}

} // namespace

TEST(Hydrophone, SaveAllWritesEveryFileWithTheCalibration)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    THydrophone& phone = addRecorderOfTwoFiles(project, dir);
    phone.calibration.actualLevel = 120;
    phone.calibration.wavFileLevel = -40;
    RecordingProgress progress;
    EXPECT_EQ(project.saveAll(&progress), "");
    EXPECT_EQ(progress.maximum, 2);
    for (const char* name : {"a.lvx", "b.lvx"}) {
        TTagList tags;
        auto read = TLevFile::createFromXML(dir.file(name), tags, messages);
        EXPECT_EQ(read->dataLength(), 5);
        EXPECT_EQ(read->tempCalibration.actualLevel, 120);
        EXPECT_EQ(read->tempCalibration.wavFileLevel, -40);
    }
}

// A level file that cannot be written (here a folder stands where it goes)
// keeps what it held; the recorder's other files are still written, and the
// failure is told, not thrown half-way.
TEST(Hydrophone, SaveAllWritesWhatItCanAndTellsWhatItCouldNot)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    THydrophone& phone = addRecorderOfTwoFiles(project, dir);
    auto c = constantFile("H2", T0(), 1, 5, -40);
    c->LVXFilename = dir.file("c.lvx");
    addCalibrated(project, std::move(c));
    std::filesystem::create_directory(dir.file("a.lvx"));
    phone.calibration.actualLevel = 171.3;
    phone.calibration.wavFileLevel = -0.7;

    const std::string failures = project.saveAll(nullptr);
    EXPECT_NE(failures.find(dir.file("a.lvx")), std::string::npos) << failures;
    EXPECT_EQ(failures.find(dir.file("b.lvx")), std::string::npos) << failures;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a.lvx")));
    TTagList tags;
    EXPECT_EQ(TLevFile::createFromXML(dir.file("b.lvx"), tags, messages)->tempCalibration.actualLevel, 171.3);
    EXPECT_EQ(TLevFile::createFromXML(dir.file("c.lvx"), tags, messages)->tempCalibration.actualLevel, 0);
    EXPECT_EQ(phone.saveAll(tags, nullptr), failures);
}

// A recorder or a file that starts k periods of 0.1 s after the project sits
// k periods in, though k * 0.1 s over 0.1 s comes out a hair below k.
TEST(Hydrophone, StartsWholePeriodsLateSitWholePeriodsIn)
{
    TStderrMessageBox messages;
    for (int k = 1; k <= 60; ++k) {
        SCOPED_TRACE(k);
        THydrophones project;
        addCalibrated(project, constantFile("H0", T0(), 0.1, 1000, 50));
        THydrophone& phone = addCalibrated(project, constantFile("H1", T0(0.1 * k), 0.1, 10, 60));
        EXPECT_EQ(project.startSampleForPhone(phone), k);
        auto later = constantFile("H1", T0(0.1 * k + 0.1 * (k + 10)), 0.1, 10, 60);
        ASSERT_TRUE(project.addLevFile(later, messages));
        EXPECT_EQ(phone.startSampleForFile(phone.levFile(1)), k + 10);
    }
}
