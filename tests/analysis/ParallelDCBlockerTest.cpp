// The DC blocker read ahead on several threads: the very bits of one pass of
// TFloatLeakyDifferentiator over the whole array, whatever the blocks, the
// lead-in, the threads and the reads, NaN and infinities included.
#include "analysis/FFTRecordingSource.h"
#include "analysis/FFTStatistics.h"
#include "analysis/ParallelDCBlocker.h"
#include "core/Errors.h"
#include "recordings/RecorderFixtures.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

using namespace snv;
using namespace snv::test;

namespace {

constexpr double p = 0.99998;
constexpr float parallelDCBlockerInf = std::numeric_limits<float>::infinity();

// Noise and a tone on a large DC offset, so a filter started late differs
// from the one pass for many samples.
std::vector<float> offsetSignal(std::size_t n, std::uint64_t seed)
{
    std::vector<float> s(n);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double noise = static_cast<double>(state >> 40) / 16777216.0 - 0.5;
        s[i] = static_cast<float>(0.4 + 0.01 * noise + 0.05 * std::sin(2 * std::numbers::pi * 0.013 * double(i)));
    }
    return s;
}

class MemoryRangeReader final : public IFFTRangeReader {
public:
    explicit MemoryRangeReader(std::vector<float> samples) : samples_(std::move(samples)) {}
    void readRange(std::int64_t first, std::span<float> out, std::vector<char>&) const override
    {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto at = static_cast<std::size_t>(first) + i;
            out[i] = at < samples_.size() ? samples_[at] : 0.0f;
        }
        if (failAt_ >= first && failAt_ < first + static_cast<std::int64_t>(out.size()))
            throw EFileError("Unable to read file test.wav: Input/output error");
    }
    std::int64_t failAt_ = -1;

private:
    std::vector<float> samples_;
};

// One pass over the samples and `extra` zeros after them.
std::vector<float> onePass(std::vector<float> x, std::size_t extra)
{
    x.resize(x.size() + extra, 0.0f);
    TFloatLeakyDifferentiator d(p);
    d.process(x);
    return x;
}

std::vector<float> readAll(TParallelDCBlocker& blocker, std::size_t total, std::size_t readSize)
{
    std::vector<float> out(total);
    for (std::size_t at = 0; at < total; at += readSize)
        blocker.readNext(std::span<float>(out).subspan(at, std::min(readSize, total - at)));
    return out;
}

bool parallelDCBlockerSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i;
    return std::min(a.size(), b.size());
}

// A filter prepared with the state another reached goes on as that one
// would; after reset it starts a new signal as a new filter does.
TEST(FloatLeakyDifferentiator, GoesOnFromAStateAndStartsAgainAfterReset)
{
    const std::vector<float> x = offsetSignal(3000, 11);
    const std::vector<float> whole = onePass(x, 0);

    TFloatLeakyDifferentiator head(p);
    std::vector<float> first(x.begin(), x.begin() + 1234), rest(x.begin() + 1234, x.end());
    head.process(first);
    TFloatLeakyDifferentiator tail(p);
    tail.prepare(head.state());
    tail.process(rest);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_TRUE(parallelDCBlockerSameBits(first, whole));

    std::vector<float> again = x;
    head.reset();
    head.process(again);
    EXPECT_TRUE(parallelDCBlockerSameBits(again, whole));
}

TEST(ParallelDCBlocker, EqualsOnePassBitForBit)
{
    constexpr std::size_t n = 300000;
    constexpr std::int64_t block = 40000;
    std::vector<float> x = offsetSignal(n, 7);
    // NaN and infinities at, just before and just after block starts, a
    // NaN run across a start, and one in the first sample of the last block.
    x[block] = NAN;
    x[2 * block - 1] = NAN;
    x[3 * block + 1] = parallelDCBlockerInf;
    x[4 * block] = -parallelDCBlockerInf;
    for (std::int64_t i = 5 * block - 3; i < 5 * block + 3; ++i)
        x[static_cast<std::size_t>(i)] = NAN;
    x[7 * block] = NAN;
    x[123457] = parallelDCBlockerInf;
    const MemoryRangeReader reader(x);
    struct Case {
        std::int64_t block, leadIn;
        unsigned threads;
        std::size_t readSize;
    };
    for (const Case c : {Case{block, 30000, 3, 10007}, Case{block, 30000, 8, 1 << 20}, Case{block, 0, 4, 65536},
                         Case{block, 1000000, 2, 4096}, Case{7777, 20000, 5, 3333}, Case{1, 0, 2, 50000},
                         Case{block, 30000, 0, 10007}, Case{block, 30000, 1, 1}}) {
        SCOPED_TRACE(::testing::Message() << "block " << c.block << " lead-in " << c.leadIn << " threads "
                                          << c.threads << " reads " << c.readSize);
        if (c.block == 1) {
            // A block per sample: keep the case short.
            const std::vector<float> shortX(x.begin(), x.begin() + 2000);
            const MemoryRangeReader shortReader(shortX);
            TParallelDCBlocker blocker(shortReader, 2000, p, c.threads, {c.block, c.leadIn});
            const auto got = readAll(blocker, 2100, 700);
            const auto want = onePass(shortX, 100);
            EXPECT_TRUE(parallelDCBlockerSameBits(got, want)) << "first difference at " << firstDifference(got, want);
            continue;
        }
        TParallelDCBlocker blocker(reader, n, p, c.threads, {c.block, c.leadIn});
        // Reads run past the end, where the samples are 0 and still filtered.
        const std::size_t total = c.readSize == 1 ? n : n + 5000;
        const auto got = readAll(blocker, total, c.readSize);
        const auto want = onePass(x, total - n);
        EXPECT_TRUE(parallelDCBlockerSameBits(got, want)) << "first difference at " << firstDifference(got, want);
    }
}

TEST(ParallelDCBlocker, ShortLeadInTakesTheRefilteringPath)
{
    const std::vector<float> x = offsetSignal(200000, 3);
    const MemoryRangeReader reader(x);
    TParallelDCBlocker shortLead(reader, 200000, p, 4, {25000, 10});
    const auto got = readAll(shortLead, 200000, 30000);
    EXPECT_TRUE(parallelDCBlockerSameBits(got, onePass(x, 0)));
    EXPECT_EQ(shortLead.refilteredBlocks(), 7); // every block but the first

    // A lead-in reaching the start of the samples is exact without it.
    TParallelDCBlocker fromStart(reader, 200000, p, 4, {25000, 200000});
    EXPECT_TRUE(parallelDCBlockerSameBits(readAll(fromStart, 200000, 30000), onePass(x, 0)));
    EXPECT_EQ(fromStart.refilteredBlocks(), 0);
}

TEST(ParallelDCBlocker, SamplesShorterThanOneBlock)
{
    std::vector<float> x = offsetSignal(1000, 5);
    x[500] = NAN;
    const MemoryRangeReader reader(x);
    for (const unsigned threads : {0u, 1u, 4u}) {
        TParallelDCBlocker blocker(reader, 1000, p, threads, {4096, 2048});
        EXPECT_TRUE(parallelDCBlockerSameBits(readAll(blocker, 1500, 256), onePass(x, 500))) << threads;
    }
}

TEST(ParallelDCBlocker, ReadErrorsReachTheReadingThreadAndAbandoningIsQuick)
{
    MemoryRangeReader reader(offsetSignal(400000, 9));
    reader.failAt_ = 250000;
    for (const unsigned threads : {0u, 3u}) {
        TParallelDCBlocker blocker(reader, 400000, p, threads, {50000, 20000});
        std::vector<float> out(100000);
        blocker.readNext(out);
        blocker.readNext(out);
        EXPECT_THROW(blocker.readNext(out), EFileError) << threads;
    }
    // Destroyed after its first read: the threads stop with blocks unread.
    TParallelDCBlocker abandoned(reader, 400000, p, 3, {1000, 100000});
    std::vector<float> out(10);
    abandoned.readNext(out);
}

// A recorder with one 32-bit float recording holding the signal.
THydrophone& floatRecording(THydrophones& project, const TempDir& dir, const std::vector<float>& samples, int fs)
{
    const int seconds = static_cast<int>(samples.size()) / fs;
    auto lev = constantFile("H1", T0(0), 1, seconds, -20);
    lev->WAVFilename = dir.file("a.wav");
    lev->LVXFilename = dir.file("a.lvx");
    lev->bits = 32;
    lev->audioFormat = TWAVAudioFormat::IEEE754Float;
    WavFormat w;
    w.fs = static_cast<std::uint32_t>(fs);
    w.bits = 32;
    w.formatTag = 3;
    writeBytes(lev->WAVFilename, wavFile(w, samplesFloat(samples)));
    return addCalibrated(project, std::move(lev));
}

TEST(ParallelDCBlocker, StatisticsOfARecordingAreTheSameOnAnyNumberOfThreads)
{
    constexpr int fs = 8000;
    std::vector<float> x = offsetSignal(30 * fs, 11);
    x[100000] = NAN;
    x[150001] = parallelDCBlockerInf;
    TempDir dir;
    THydrophones project;
    THydrophone& phone = floatRecording(project, dir, x, fs);
    TFFTAnalysisSettings settings;
    settings.N = 1024;
    // Blocks of 20000 samples; a lead-in of 5 samples refilters them.
    const auto calculate = [&](unsigned threads, std::int64_t leadIn) {
        auto source = std::make_unique<TFFTRecordingSource>(phone, TTimeRange(T0(0), T0(30)), nullptr);
        source->setBlockLayout({20000, leadIn});
        std::vector<TFFTTraceInput> traces(1);
        traces[0].hydrophoneId = "H1";
        traces[0].fs = fs;
        traces[0].calibrationFactor = 150;
        traces[0].samples = std::move(source);
        TFFTCalculationOptions options;
        options.threads = threads;
        auto result = calculateFFTStatistics(std::move(traces), settings, options);
        EXPECT_EQ(result.outcome, TFFTOutcome::Completed) << result.message;
        return result.results;
    };
    const TFFTResultSetPtr one = calculate(1, 60000);
    ASSERT_TRUE(one);
    const TFFTLevelMatrix& m1 = one->traces[0].levels;
    // The NaN and the infinity leave the frames holding them without levels.
    EXPECT_LT(one->traces[0].statistics.count[10], m1.frames());
    for (const unsigned threads : {2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        const TFFTResultSetPtr many = calculate(threads, 60000);
        ASSERT_TRUE(many);
        const TFFTLevelMatrix& m = many->traces[0].levels;
        ASSERT_EQ(m.frames(), m1.frames());
        for (std::int64_t f = 0; f < m.frames(); ++f)
            ASSERT_EQ(std::memcmp(m.frame(f).data(), m1.frame(f).data(), m.frame(f).size_bytes()), 0) << "frame " << f;
        EXPECT_EQ(many->traces[0].statistics.count, one->traces[0].statistics.count);
        EXPECT_EQ(std::memcmp(many->traces[0].statistics.Leq.data(), one->traces[0].statistics.Leq.data(),
                              one->traces[0].statistics.Leq.size() * sizeof(double)),
                  0);
    }
    const TFFTResultSetPtr refiltered = calculate(4, 5);
    ASSERT_TRUE(refiltered);
    for (std::int64_t f = 0; f < m1.frames(); ++f)
        ASSERT_EQ(std::memcmp(refiltered->traces[0].levels.frame(f).data(), m1.frame(f).data(),
                              m1.frame(f).size_bytes()),
                  0)
            << "frame " << f;
}

} // namespace
