/*
 * Checks how audio windows are read from a recorder's WAV files. Each test writes WAV files in
 * four sample formats into a temporary folder and adds them to a THydrophone with a level file for
 * each. selectedSamples is then asked for windows across recordings, gaps, deleted files and a
 * byte budget. Every stored sample comes from storedValue, so each sample read can be checked
 * against expectedSample at its index. The project's read must equal the recorder's read after the
 * leaky differentiator. TSampleGroup's end time and stitching are checked on exact millisecond
 * arithmetic.
 */
#include "RecorderFixtures.h"

#include "dsp/DSP.h"
#include "recordings/SampleGroup.h"
#include "recordings/SampleWindowBudget.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

using namespace snv;
using namespace snv::test;

namespace {

constexpr std::uint32_t fs = 48000;

enum class Kind { Pcm16, Pcm24, Pcm32, Float32 };

struct Format {
    Kind kind;
    int bits;
    TWAVAudioFormat format;
    // Dividing an integer stored value by this gives a sample within ±1. Float files already store
    // scaled values, so theirs is 1.
    double fullScale; // what one unit of the stored value is worth
};

// Tests that loop over this table check every format in turn.
const Format formats[] = {
    {Kind::Pcm16, 16, TWAVAudioFormat::PCM, 32768.0},
    {Kind::Pcm24, 24, TWAVAudioFormat::PCM, 8388608.0},
    {Kind::Pcm32, 32, TWAVAudioFormat::PCM, 2147483648.0},
    {Kind::Float32, 32, TWAVAudioFormat::IEEE754Float, 1.0},
};

// A distinct stored value for every sample; seed tells recordings apart.
double storedValue(const Format& f, std::int64_t i, std::int64_t seed)
{
    // For non-negative i and seed, x lies in -30000..29999. The scale factors keep each format in
    // range: 30000 * 211 = 6330000 < 8388608, and 30000 * 65537 = 1966110000 < 2147483648.
    const std::int64_t x = (i * 7919 + seed * 104729) % 60000 - 30000;
    switch (f.kind) {
    case Kind::Pcm16: return static_cast<double>(x);
    case Kind::Pcm24: return static_cast<double>(x * 211);
    case Kind::Pcm32: return static_cast<double>(x * 65537);
    // Float values lie within ±0.75 (30000 / 40000).
    case Kind::Float32: return static_cast<double>(static_cast<float>(x) / 40000.0f);
    }
    return 0;
}

// The sample as the recorder hands it out: scaled to +-1 for integers.
float expectedSample(const Format& f, std::int64_t i, std::int64_t seed)
{
    // The stored value is rounded to float before the division. For example, Pcm16 x = -30000
    // gives -30000 / 32768 ≈ -0.9155.
    return static_cast<float>(static_cast<float>(storedValue(f, i, seed)) / f.fullScale);
}

std::string wavOf(const Format& f, std::int64_t frames, std::int64_t seed)
{
    WavFormat w;
    w.fs = fs;
    w.bits = static_cast<std::uint16_t>(f.bits);
    // 3 and 1 are the WAV format codes for IEEE float and PCM.
    w.formatTag = f.kind == Kind::Float32 ? 3 : 1;
    std::vector<std::int16_t> v16;
    std::vector<std::int32_t> v32;
    std::vector<float> vf;
    // All three vectors are filled, but only the one of f.kind is written out.
    for (std::int64_t i = 0; i < frames; ++i) {
        const double v = storedValue(f, i, seed);
        v16.push_back(static_cast<std::int16_t>(v));
        v32.push_back(static_cast<std::int32_t>(v));
        vf.push_back(static_cast<float>(v));
    }
    switch (f.kind) {
    case Kind::Pcm16: return wavFile(w, samples16(v16));
    case Kind::Pcm24: return wavFile(w, samples24(v32));
    case Kind::Pcm32: return wavFile(w, samples32(v32));
    case Kind::Float32: return wavFile(w, samplesFloat(vf));
    }
    return {};
}

// A recording of whole seconds and its level file (one period per second).
std::unique_ptr<TLevFile> recording(const TempDir& dir, const Format& f, const std::string& name, TDateTime start,
                                    int seconds, std::int64_t seed)
{
    // One period per second for the given number of seconds, at a constant level of -20. The file
    // names point into dir, and bits and format are set to match the WAV.
    auto lev = constantFile("H1", start, 1, seconds, -20);
    lev->WAVFilename = dir.file(name + ".wav");
    lev->LVXFilename = dir.file(name + ".lvx");
    lev->bits = f.bits;
    lev->audioFormat = f.format;
    // The WAV holds seconds * fs frames, so its length matches the level file's periods.
    writeBytes(lev->WAVFilename, wavOf(f, std::int64_t(seconds) * fs, seed));
    return lev;
}

struct Window {
    TDateTime actualStart = 0;
    TDateTime actualEnd = 0;
    double fs = 0;
    std::vector<float> samples;
    TWAVReadError error = TWAVReadError::TNone;
    std::vector<const TLevFile*> missing;
};

// The addresses of the files reported missing are kept, so tests can compare them with
// phone.levFile(i).
Window read(THydrophone& phone, TDateTime from, TDateTime to, IMessageBox& messages,
            std::size_t budgetBytes = defaultSampleWindowBudgetBytes)
{
    Window w;
    TLevFileList missing(false);
    phone.selectedSamples(from, to, w.actualStart, w.actualEnd, w.fs, w.samples, w.error, &missing, messages,
                          budgetBytes);
    for (const TLevFile& file : missing)
        w.missing.push_back(&file);
    return w;
}

} // namespace

// Recording a covers 0–2 s and recording b covers 4–6 s. The window from 1 to 5 s must span the
// gap at the full rate.
TEST(HydrophoneSamples, WindowAcrossTwoRecordingsKeepsTheGapAsSilence)
{
    TStderrMessageBox messages;
    for (const Format& f : formats) {
        // The trace value f.bits * 10 + kind gives 160, 241, 322 and 323. This tells apart Pcm32
        // and Float32, which both have 32 bits.
        SCOPED_TRACE(f.bits * 10 + static_cast<int>(f.kind));
        TempDir dir;
        THydrophone phone;
        auto a = recording(dir, f, "a", T0(0), 2, 1);
        auto b = recording(dir, f, "b", T0(4), 2, 2);
        ASSERT_TRUE(phone.addLevFile(a, messages));
        ASSERT_TRUE(phone.addLevFile(b, messages));

        const Window w = read(phone, T0(1), T0(5), messages);
        EXPECT_EQ(w.error, TWAVReadError::TNone);
        EXPECT_EQ(w.fs, fs);
        EXPECT_EQ(w.actualStart, T0(1));
        EXPECT_EQ(w.actualEnd, T0(5));
        ASSERT_EQ(w.samples.size(), 4u * fs);
        // One second of the first recording, two seconds of silence, one of the second.
        for (std::int64_t i = 0; i < fs; ++i) {
            // Window sample i is sample fs + i of a, a's second second. Window sample 3 * fs + i
            // is sample i of b.
            ASSERT_EQ(w.samples[static_cast<std::size_t>(i)], expectedSample(f, fs + i, 1)) << i;
            ASSERT_EQ(w.samples[static_cast<std::size_t>(3 * fs + i)], expectedSample(f, i, 2)) << i;
        }
        // Indices fs to 3 * fs - 1 cover the gap from 2 to 4 s.
        for (std::size_t i = fs; i < 3u * fs; ++i)
            ASSERT_EQ(w.samples[i], 0.0f) << i;

        // Inside one recording: exactly the window asked for.
        const Window inside = read(phone, T0(4.25), T0(4.75), messages);
        EXPECT_EQ(inside.actualStart, T0(4.25));
        EXPECT_EQ(inside.actualEnd, T0(4.75));
        // From 4.25 to 4.75 s is half a second: b's samples 12000 through 35999 at 48000 Hz.
        ASSERT_EQ(inside.samples.size(), fs / 2);
        EXPECT_EQ(inside.samples[0], expectedSample(f, fs / 4, 2));
        EXPECT_EQ(inside.samples.back(), expectedSample(f, 3 * fs / 4 - 1, 2));
    }
}

TEST(HydrophoneSamples, WindowsWithoutRecordingOrWithAMissingFile)
{
    TStderrMessageBox messages;
    const Format& f = formats[0];
    TempDir dir;
    THydrophone phone;
    auto a = recording(dir, f, "a", T0(0), 2, 1);
    auto b = recording(dir, f, "b", T0(4), 2, 2);
    ASSERT_TRUE(phone.addLevFile(a, messages));
    ASSERT_TRUE(phone.addLevFile(b, messages));

    // The window 2.5–3.5 s lies wholly in the gap. No rate is given (NaN) and no samples come
    // back.
    const Window none = read(phone, T0(2.5), T0(3.5), messages);
    EXPECT_EQ(none.error, TWAVReadError::TNotInTimeRange);
    EXPECT_TRUE(std::isnan(none.fs));
    EXPECT_TRUE(none.samples.empty());

    // After b's WAV is deleted, a window inside b reports b as missing.
    std::filesystem::remove(phone.levFile(1).WAVFilename);
    const Window moved = read(phone, T0(4.5), T0(5), messages);
    EXPECT_EQ(moved.error, TWAVReadError::TFileNotFound);
    EXPECT_EQ(moved.missing, std::vector<const TLevFile*>{&phone.levFile(1)});

    // Across both: the readable part comes back, the missing file is reported.
    const Window half = read(phone, T0(1), T0(5), messages);
    EXPECT_EQ(half.error, TWAVReadError::TFileNotFound);
    EXPECT_EQ(half.samples.size(), std::size_t(fs));
    EXPECT_EQ(half.actualEnd, T0(2));
    EXPECT_EQ(half.missing.size(), 1u);

    // With both WAVs deleted nothing is read, and both files are listed.
    std::filesystem::remove(phone.levFile(0).WAVFilename);
    const Window gone = read(phone, T0(1), T0(5), messages);
    EXPECT_EQ(gone.error, TWAVReadError::TFileNotFound);
    EXPECT_TRUE(gone.samples.empty());
    EXPECT_EQ(gone.missing.size(), 2u);
}

TEST(HydrophoneSamples, WindowLargerThanTheBudgetIsRefusedWithAMessage)
{
    RecordingMessageBox messages;
    const Format& f = formats[1]; // 24 bits: 3 bytes read and 4 as a float per sample
    TempDir dir;
    THydrophone phone;
    auto a = recording(dir, f, "a", T0(0), 2, 1);
    ASSERT_TRUE(phone.addLevFile(a, messages));

    // 7 bytes per sample times 48000 is 336000 bytes, one second of 24-bit audio. A window of
    // 1.001 s is over the budget.
    const auto budget = static_cast<std::size_t>(7 * fs); // exactly one second
    EXPECT_EQ(read(phone, T0(0), T0(1), messages, budget).samples.size(), std::size_t(fs));
    EXPECT_EQ(read(phone, T0(0), T0(1.001), messages, budget).error, TWAVReadError::TReadFileError);
    // The refusal of the 1.001 s window also left a message; it is cleared so that only the next
    // one is counted.
    messages.messages.clear();
    EXPECT_TRUE(messages.messages.empty());

    // Two seconds need 672000 bytes. With MB taken as 2^20 bytes, that is 0.64 → "0.6" against
    // 336000 → 0.32 → "0.3".
    const Window refused = read(phone, T0(0), T0(2), messages, budget);
    EXPECT_EQ(refused.error, TWAVReadError::TReadFileError);
    EXPECT_TRUE(refused.samples.empty());
    EXPECT_TRUE(std::isnan(refused.fs));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], "The selected time range is too long to load its audio: it needs 0.6 MB of samples, "
                                    "more than the limit of 0.3 MB. Select a shorter time range.");
}

TEST(HydrophonesSamples, ProjectSamplesHaveTheirOffsetRemoved)
{
    TStderrMessageBox messages;
    const Format& f = formats[0];
    TempDir dir;
    THydrophones project;
    addCalibrated(project, recording(dir, f, "a", T0(0), 2, 1));

    TTimeRange actual;
    // Rate and id start with values that the read must overwrite.
    double rate = 7;
    std::string id = "x";
    std::vector<float> samples;
    TWAVReadError error = TWAVReadError::TNone;
    project.selectedSamples(0, {T0(0.5), T0(1)}, actual, rate, id, samples, error, nullptr, messages,
                            defaultSampleWindowBudgetBytes);
    EXPECT_EQ(id, "H1");
    EXPECT_EQ(rate, fs);
    EXPECT_EQ(actual.startTime, T0(0.5));
    std::vector<float> raw;
    TDateTime s = 0, e = 0;
    double rawFs = 0;
    project[0].selectedSamples(T0(0.5), T0(1), s, e, rawFs, raw, error, nullptr, messages,
                               defaultSampleWindowBudgetBytes);
    // The project's samples equal the recorder's after this differentiator with coefficient
    // 0.99998, applied in place.
    TDSP::leakyDifferentiator(0.99998, std::span<float>(raw));
    EXPECT_EQ(samples, raw);

    // Index 1 names no recorder. The id is cleared and no samples are read, while rate and error
    // keep what they held.
    rate = 7;
    error = TWAVReadError::TWAVHeaderError;
    project.selectedSamples(1, {T0(0.5), T0(1)}, actual, rate, id, samples, error, nullptr, messages,
                            defaultSampleWindowBudgetBytes);
    EXPECT_EQ(id, "");
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(rate, 7);
    EXPECT_EQ(error, TWAVReadError::TWAVHeaderError);
}

// A group of samples ends Trunc(n * 1000 / fs) whole milliseconds after its
// start, worked out exactly: 30870 samples at 44100 Hz last 700 ms, which
// 30870 * (1000 / 44100) in floating point truncates to 699.
TEST(HydrophoneSamples, AGroupEndsAfterTheExactMillisecondsOfItsSamples)
{
    TSampleGroup group(16, TWAVAudioFormat::PCM);
    group.startTime = T0();
    group.fs = 44100;
    group.samples16.resize(30870);
    // 30870 * 1000 / 44100 is exactly 700 ms. For 30869 samples it is 699.977, truncated to 699
    // ms.
    EXPECT_EQ(group.endTime(), T0(0.7));
    group.samples16.resize(30869);
    EXPECT_EQ(group.endTime(), T0(0.699));
    TSampleGroups groups;
    groups.groups.push_back(group);
    // The later group starts at 0.7 s with 441 samples of value 1, which is 10 ms.
    TSampleGroup later(16, TWAVAudioFormat::PCM);
    later.startTime = T0(0.7);
    later.fs = 44100;
    later.samples16.assign(441, 1);
    groups.groups.push_back(later);
    // The first group holds 30869 samples after the resize. The later group is placed at 0.7 s *
    // 44100 = sample 30870, so one zero sample fills the space between them.
    const std::vector<float> stitched = groups.stitchSamples();
    ASSERT_EQ(stitched.size(), 30870u + 441u);
    EXPECT_EQ(stitched[30869], 0.0f);
    EXPECT_EQ(stitched[30870], 1.0f);
}
