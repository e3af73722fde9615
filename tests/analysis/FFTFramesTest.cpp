#include "analysis/FFTFrames.h"

#include <gtest/gtest.h>

using namespace snv;

namespace {

struct FrameCase {
    int overlap;
    double lengthInWindows;
    std::int64_t frames;
};

class FrameCount : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameCount, MatchesTheTableAndStaysInsideTheSamples)
{
    const int N = 4096;
    const FrameCase c = GetParam();
    const auto L = static_cast<std::int64_t>(c.lengthInWindows * N);
    const TFFTFrameLayout layout(N, c.overlap / 100.0);
    const std::int64_t frames = layout.frameCount(L);
    EXPECT_EQ(frames, c.frames);
    for (std::int64_t f = 0; f < frames; ++f) {
        EXPECT_GE(layout.sampleIndex(f, 0), 0);
        EXPECT_LT(layout.sampleIndex(f, N - 1), L) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameCount,
                         ::testing::Values(FrameCase{50, 10, 19}, FrameCase{50, 10.9, 19}, FrameCase{0, 3.5, 3},
                                           FrameCase{70, 10, 30}, FrameCase{90, 2, 11}, FrameCase{50, 1, 1},
                                           FrameCase{90, 1, 1}, FrameCase{0, 1, 1}, FrameCase{10, 2, 2},
                                           FrameCase{20, 5, 6}, FrameCase{30, 4, 5}, FrameCase{40, 3, 4},
                                           FrameCase{60, 3, 6}, FrameCase{80, 2, 6},
                                           FrameCase{50, (4096.0 - 1) / 4096, 0},
                                           FrameCase{50, (2 * 4096.0 - 1) / 4096, 1}));

TEST(FrameLayout, EveryOverlapAndLengthAroundNKeepsIndicesInside)
{
    for (const int N : {512, 4096}) {
        for (int overlap = 0; overlap <= 90; overlap += 10) {
            const TFFTFrameLayout layout(N, overlap / 100.0);
            for (std::int64_t L = N - 2; L <= 3 * N + 2; L += (L < N + 3 || L > 3 * N - 3) ? 1 : 97) {
                const std::int64_t frames = layout.frameCount(L);
                EXPECT_EQ(frames == 0, L < N) << N << " " << overlap << " " << L;
                if (frames > 0) {
                    EXPECT_LT(layout.sampleIndex(frames - 1, N - 1), L) << N << " " << overlap << " " << L;
                }
            }
        }
    }
}

TEST(FrameLayout, FrameStartIsNotRoundedBeforeTheOffsetIsAdded)
{
    const TFFTFrameLayout layout(512, 0.3);
    EXPECT_EQ(layout.sampleIndex(1, 0), 358);
    EXPECT_EQ(layout.sampleIndex(1, 511), 869);
}

TEST(FFTAnalysisSettings, TextsOfTheLists)
{
    TFFTAnalysisSettings s;
    s.overlapPercent = 50;
    EXPECT_EQ(s.overlapText(), "50%");
    EXPECT_DOUBLE_EQ(s.overlapFraction(), 0.5);
    EXPECT_EQ(windowTypeText(TWindowType::Blackman), "Blackman-Harris");
    EXPECT_EQ(windowTypeText(TWindowType::Hann), "Hanning");
    EXPECT_EQ(windowTypeText(TWindowType::Boxcar), "Rectangular");
}

} // namespace
