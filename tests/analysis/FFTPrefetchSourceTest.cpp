/*
 * Checks that the prefetching sample source hands out its inner source's samples in order for any
 * block size. It also checks that a read error raised while reading ahead reaches the caller, and
 * that the source can be destroyed while it reads ahead. The same failing source then shows that
 * an FFT statistics run ends as failed and carries the error's message.
 */
#include "analysis/FFTPrefetchSource.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

using namespace snv;

namespace {

// Reports 2^20 samples, fills each block with 0.5 and throws on its third read, so the failure
// arrives after some reading ahead.
class FailingSource final : public IFFTSampleSource {
public:
    std::int64_t length() const override { return 1 << 20; }
    void readNext(std::span<float> out) override
    {
        if (++reads_ == 3)
            throw EFileError("read failed");
        std::fill(out.begin(), out.end(), 0.5f);
    }

private:
    int reads_ = 0;
};

TEST(FFTPrefetchSource, HandsOutTheSourceInOrderInAnyBlocks)
{
    std::vector<float> samples(300001);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i);
    TFFTPrefetchSource source(std::make_unique<TFFTMemorySource>(samples));
    EXPECT_EQ(source.length(), 300001);
    std::vector<float> got;
    std::vector<float> block(7777);
    // Reads 7777-sample blocks until 10000 samples past the end; 300001 is not a multiple of 7777,
    // so one block straddles the end.
    while (got.size() < samples.size() + 10000) {
        source.readNext(block);
        got.insert(got.end(), block.begin(), block.end());
    }
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(got[i], samples[i]) << i;
    EXPECT_EQ(got.back(), 0.0f); // past the end
}

TEST(FFTPrefetchSource, AReadFailureReachesTheReader)
{
    TFFTPrefetchSource source(std::make_unique<FailingSource>());
    std::vector<float> block(1 << 16);
    // The error raised in the reading ahead reaches the caller as the same exception type within
    // ten blocks.
    EXPECT_THROW(
        {
            for (int i = 0; i < 10; ++i)
                source.readNext(block);
        },
        EFileError);
}

TEST(FFTPrefetchSource, GoesAwayWhileReadingAhead)
{
    // With 2^22 samples, the source is still reading ahead when it is destroyed after one small
    // read.
    auto source = std::make_unique<TFFTPrefetchSource>(std::make_unique<TFFTMemorySource>(std::vector<float>(1 << 22)));
    std::vector<float> block(100);
    source->readNext(block);
    source.reset(); // the reader stops and is joined
    // The test passes once destruction returns.
    SUCCEED();
}

} // namespace

#include "analysis/FFTStatistics.h"

namespace {

TEST(FFTStatistics, AReadFailureEndsTheCalculationWithItsMessage)
{
    // A thread count of 1 and a count of 0 must both report the failure in the same way.
    for (const unsigned threads : {1u, 0u}) {
        std::vector<TFFTTraceInput> traces(1);
        traces[0].hydrophoneId = "H1";
        traces[0].fs = 48000;
        traces[0].samples = std::make_unique<FailingSource>();
        TFFTCalculationOptions options;
        options.threads = threads;
        const auto result = calculateFFTStatistics(std::move(traces), TFFTAnalysisSettings{}, options);
        // The run ends as failed, keeps the error's message and produces no results.
        EXPECT_EQ(result.outcome, TFFTOutcome::Failed);
        EXPECT_EQ(result.message, "read failed");
        EXPECT_FALSE(result.results);
    }
}

} // namespace
