/*
 * Checks that TFFTRecordingSource, which streams one recorder's part of a selection from its WAV
 * files, gives exactly the samples that THydrophones::selectedSamples returns for the same
 * selection. It also checks that fftSelection builds FFT trace inputs from a project. Recordings
 * are written as real 16-bit, 24-bit or float WAV files in a temporary directory from a repeatable
 * formula. Each test then compares one of these against the in-memory read: the streamed blocks,
 * the covered time range, missing-file handling or the final FFT levels.
 */
#include "analysis/FFTRecordingSource.h"
#include "analysis/FFTSelection.h"
#include "dsp/DSP.h"
#include "recordings/RecorderFixtures.h"
#include "recordings/SampleWindowBudget.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace snv;
using namespace snv::test;

namespace {

// Sample rate of every written recording, so lengths below are seconds times 8000; for example, 4
// s is 32000 samples.
constexpr std::uint32_t rate = 8000;

// Gives a repeatable value for sample i. For the non-negative i and seed used here, x lies in
// -30000 ... 29999. It is stored as is for 16 bits, times 211 for 24 bits (at most 6329789, inside
// the 24-bit range), or divided by 40000 for floats. For i = 0 and seed 1, x = 44729 - 30000 =
// 14729.
double storedValue(int bits, std::int64_t i, std::int64_t seed)
{
    const std::int64_t x = (i * 7919 + seed * 104729) % 60000 - 30000;
    return bits == 24 ? static_cast<double>(x * 211) : bits == 33 ? x / 40000.0 : static_cast<double>(x);
}

// bits 16 or 24 integers, 33 for 32-bit floats.
std::unique_ptr<TLevFile> recording(const TempDir& dir, int bits, const std::string& name, TDateTime start,
                                    int seconds, std::int64_t seed)
{
    auto lev = constantFile("H1", start, 1, seconds, -20);
    lev->WAVFilename = dir.file(name + ".wav");
    lev->LVXFilename = dir.file(name + ".lvx");
    // The code 33 only selects float storage: the file is 32 bits wide with WAV format tag 3 (IEEE
    // float), while 16 and 24 are PCM with tag 1.
    lev->bits = bits == 33 ? 32 : bits;
    lev->audioFormat = bits == 33 ? TWAVAudioFormat::IEEE754Float : TWAVAudioFormat::PCM;
    WavFormat w;
    w.fs = rate;
    w.bits = static_cast<std::uint16_t>(lev->bits);
    w.formatTag = bits == 33 ? 3 : 1;
    std::vector<std::int16_t> v16;
    std::vector<std::int32_t> v32;
    std::vector<float> vf;
    // All three vectors get every value, but only the one matching the width is written, so the
    // WAV holds seconds * rate samples.
    for (std::int64_t i = 0; i < std::int64_t(seconds) * rate; ++i) {
        const double v = storedValue(bits, i, seed);
        v16.push_back(static_cast<std::int16_t>(v));
        v32.push_back(static_cast<std::int32_t>(v));
        vf.push_back(static_cast<float>(v));
    }
    writeBytes(lev->WAVFilename, bits == 16 ? wavFile(w, samples16(v16))
                                 : bits == 24 ? wavFile(w, samples24(v32))
                                              : wavFile(w, samplesFloat(vf)));
    return lev;
}

// The whole selection read at once, as the project hands it out.
std::vector<float> wholeWindow(THydrophones& project, const TTimeRange& selection)
{
    // Only the samples are returned; the actual range, rate, id and error of the reference read
    // are discarded.
    TTimeRange actual;
    double fs = 0;
    std::string id;
    std::vector<float> samples;
    TWAVReadError error = TWAVReadError::TNone;
    TStderrMessageBox messages;
    project.selectedSamples(0, selection, actual, fs, id, samples, error, nullptr, messages,
                            defaultSampleWindowBudgetBytes);
    return samples;
}

// Reads in fixed-size blocks until at least length() samples are collected, then drops the surplus
// of the last block. For example, length 16000 with block 4097 takes four reads (16388 samples)
// and cuts 388. A length of 0 returns an empty vector without reading.
std::vector<float> inBlocks(IFFTSampleSource& source, std::size_t block)
{
    std::vector<float> out;
    std::vector<float> buffer(block);
    while (static_cast<std::int64_t>(out.size()) < source.length()) {
        source.readNext(buffer);
        out.insert(out.end(), buffer.begin(), buffer.end());
    }
    out.resize(static_cast<std::size_t>(source.length()));
    return out;
}

TEST(FFTRecordingSource, BlocksEqualTheWholeWindowWithItsDCRemoved)
{
    TStderrMessageBox messages;
    for (const int bits : {16, 24, 33}) {
        SCOPED_TRACE(bits);
        TempDir dir;
        THydrophones project;
        // Two 3 s recordings made with the id "H1", at 0 s and 5 s, leave a gap from 3 s to 5 s;
        // only the first goes through addCalibrated.
        addCalibrated(project, recording(dir, bits, "a", T0(0), 3, 1));
        auto second = recording(dir, bits, "b", T0(5), 3, 2);
        project.addLevFile(second, messages);
        for (const TTimeRange selection : {TTimeRange(T0(0.5), T0(2.5)),    // inside one recording
                                           TTimeRange(T0(1), T0(7)),        // across the gap
                                           TTimeRange(T0(-2), T0(9))}) {    // beyond both
            const std::vector<float> whole = wholeWindow(project, selection);
            ASSERT_FALSE(whole.empty());
            // 1000 divides every window here evenly and 4097 does not, while 100000 is larger than
            // any window, so the partial last block and one oversized read are both covered.
            for (const std::size_t block : {std::size_t{1000}, std::size_t{4097}, std::size_t{100000}}) {
                for (const unsigned threads : {1u, 3u}) {
                    // A new source for each combination, since inBlocks consumes it from the
                    // start.
                    TFFTRecordingSource source(project[0], selection, nullptr);
                    source.setReadThreads(threads);
                    source.setBlockLayout({5000, 3000});
                    EXPECT_EQ(source.fs(), rate);
                    ASSERT_EQ(source.length(), static_cast<std::int64_t>(whole.size()));
                    const std::vector<float> blocks = inBlocks(source, block);
                    // The comparison is exact: the streamed blocks must match the reference bit
                    // for bit, whatever the block size or thread count.
                    for (std::size_t i = 0; i < whole.size(); ++i)
                        ASSERT_EQ(blocks[i], whole[i])
                            << "sample " << i << " block " << block << " threads " << threads;
                }
            }
        }
    }
}

TEST(FFTRecordingSource, ActualRangeIsThePartTheRecordingsCover)
{
    TempDir dir;
    THydrophones project;
    addCalibrated(project, recording(dir, 16, "a", T0(10), 4, 1));
    // The selection 8 ... 20 s reaches past both ends of the recording at 10 ... 14 s, so the
    // covered range shrinks to the recording, 4 * 8000 = 32000 samples.
    TFFTRecordingSource source(project[0], TTimeRange(T0(8), T0(20)), nullptr);
    EXPECT_EQ(source.actualTimeRange().startTime, T0(10));
    EXPECT_EQ(source.actualTimeRange().endTime, T0(14));
    EXPECT_EQ(source.length(), 4 * rate);
}

TEST(FFTRecordingSource, MissingRecordingsAreListedAndGiveNoSamples)
{
    TempDir dir;
    THydrophones project;
    auto lev = recording(dir, 16, "a", T0(0), 3, 1);
    // Points the recording at a WAV file that is never written, so opening it fails.
    lev->WAVFilename = dir.file("gone.wav");
    addCalibrated(project, std::move(lev));
    TLevFileList missing(false);
    // The source adds the recording it could not open to this list; with nothing readable, its
    // length is 0.
    TFFTRecordingSource source(project[0], TTimeRange(T0(1), T0(2)), &missing);
    EXPECT_EQ(source.length(), 0);
    EXPECT_EQ(source.error(), TWAVReadError::TFileNotFound);
    EXPECT_EQ(missing.size(), 1u);
}

TEST(FFTSelection, RecordersWithDataAndTheirTraces)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    addCalibrated(project, recording(dir, 16, "a", T0(0), 3, 1));
    // A second recorder, H2, with no calibration and no WAV file: it is listed among recorderIds
    // but gets no trace, and its recording goes to the missing list.
    auto other = recording(dir, 16, "b", T0(0), 3, 2);
    other->hydrophoneID = "H2";
    other->WAVFilename = dir.file("gone.wav");
    project.addLevFile(other, messages); // not calibrated, recording missing
    TLevFileList missing(false);
    TFFTSelection s = fftSelection(project, TTimeRange(T0(0.5), T0(2)), &missing);
    EXPECT_EQ(s.recorderIds, (std::vector<std::string>{"H1", "H2"}));
    ASSERT_EQ(s.traces.size(), 1u);
    EXPECT_EQ(s.traces[0].hydrophoneId, "H1");
    EXPECT_EQ(s.traces[0].fs, rate);
    EXPECT_EQ(s.traces[0].calibrationFactor, 0);
    // 0.5 ... 2 s is 1.5 s, so 12000 samples at 8000 Hz.
    EXPECT_EQ(s.traces[0].samples->length(), static_cast<std::int64_t>(1.5 * rate));
    EXPECT_EQ(missing.size(), 1u);
    // An empty time range selects no recorders.
    EXPECT_TRUE(fftSelection(project, TTimeRange(), nullptr).recorderIds.empty());
}

} // namespace

namespace {

TEST(FFTSelection, AnalysedStraightFromTheRecordings)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    addCalibrated(project, recording(dir, 24, "a", T0(0), 3, 1));
    auto second = recording(dir, 24, "b", T0(5), 3, 2);
    project.addLevFile(second, messages);
    const TTimeRange selection(T0(1), T0(7));
    const std::vector<float> whole = wholeWindow(project, selection);
    TFFTAnalysisSettings settings;
    settings.N = 1024;
    auto fromFiles = calculateFFTStatistics(fftSelection(project, selection, nullptr).traces, settings);
    // The in-memory trace takes the same id and rate, so only the source of the samples differs.
    std::vector<TFFTTraceInput> inMemory(1);
    inMemory[0].hydrophoneId = "H1";
    inMemory[0].fs = rate;
    inMemory[0].samples = std::make_unique<TFFTMemorySource>(whole);
    auto fromMemory = calculateFFTStatistics(std::move(inMemory), settings);
    ASSERT_EQ(fromFiles.outcome, TFFTOutcome::Completed);
    ASSERT_EQ(fromMemory.outcome, TFFTOutcome::Completed);
    const auto& a = fromFiles.results->traces[0];
    const auto& b = fromMemory.results->traces[0];
    ASSERT_EQ(a.levels.frames(), b.levels.frames());
    EXPECT_EQ(a.levels.frames(), 91); // 48000 samples: Trunc((46 - 1) / 0.5) + 1
    for (std::int64_t f = 0; f < a.levels.frames(); ++f)
        for (int k = 0; k < a.levels.lines(); ++k) {
            const float x = a.levels.at(f, k), y = b.levels.at(f, k);
            // NaN never compares equal, so NaN levels must line up in both results and every other
            // level must be identical.
            ASSERT_TRUE((std::isnan(x) && std::isnan(y)) || x == y) << f << " " << k;
        }
    EXPECT_EQ(a.timeRange.startTime, T0(1));
}

} // namespace
