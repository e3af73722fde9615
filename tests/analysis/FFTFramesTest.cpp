/*
 * Checks how an FFT frame layout of window length N and an overlap percent places frames in L
 * samples: how many frames fit, and which sample each position in a frame reads. Frame f starts at
 * the whole part of f * N * (100 - overlap) / 100. The count tables and the sweeps confirm that no
 * frame reads at or past L. A last case checks the display texts of the analysis settings and the
 * window types.
 */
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
    // L is truncated to whole samples, so (2 * 4096 - 1) / 4096 windows becomes 8191 samples.
    const auto L = static_cast<std::int64_t>(c.lengthInWindows * N);
    const TFFTFrameLayout layout(N, c.overlap);
    const std::int64_t frames = layout.frameCount(L);
    EXPECT_EQ(frames, c.frames);
    for (std::int64_t f = 0; f < frames; ++f) {
        EXPECT_GE(layout.sampleIndex(f, 0), 0);
        // The last sample of every frame must lie inside the L samples.
        EXPECT_LT(layout.sampleIndex(f, N - 1), L) << "frame " << f;
    }
}

// The counts follow (L div N - 1) * 100 div (100 - overlap) + 1. For example, 40% over 3 windows
// gives 2 * 100 / 60 = 3.33, so 4 frames, and 8191 samples at 50% give 1 frame because L div N is
// 1.
INSTANTIATE_TEST_SUITE_P(Layouts, FrameCount,
                         ::testing::Values(FrameCase{50, 10, 19}, FrameCase{50, 10.9, 19}, FrameCase{0, 3.5, 3},
                                           FrameCase{70, 10, 31}, FrameCase{90, 2, 11}, FrameCase{50, 1, 1},
                                           FrameCase{90, 1, 1}, FrameCase{0, 1, 1}, FrameCase{10, 2, 2},
                                           FrameCase{20, 5, 6}, FrameCase{30, 4, 5}, FrameCase{40, 3, 4},
                                           FrameCase{60, 3, 6}, FrameCase{80, 2, 6},
                                           FrameCase{50, (4096.0 - 1) / 4096, 0},
                                           FrameCase{50, (2 * 4096.0 - 1) / 4096, 1}));

TEST(FrameLayout, EveryOverlapAndLengthAroundNKeepsIndicesInside)
{
    for (const int N : {512, 4096}) {
        for (int overlap = 0; overlap <= 90; overlap += 10) {
            const TFFTFrameLayout layout(N, overlap);
            // L steps by 1 near N and near 3N, and by 97 in between, which keeps the sweep short.
            for (std::int64_t L = N - 2; L <= 3 * N + 2; L += (L < N + 3 || L > 3 * N - 3) ? 1 : 97) {
                const std::int64_t frames = layout.frameCount(L);
                // No frame fits when L is shorter than one window, and at least one fits
                // otherwise.
                EXPECT_EQ(frames == 0, L < N) << N << " " << overlap << " " << L;
                if (frames > 0) {
                    EXPECT_LT(layout.sampleIndex(frames - 1, N - 1), L) << N << " " << overlap << " " << L;
                }
            }
        }
    }
}

struct FrameStartCase {
    int N;
    int overlap;
    std::int64_t frame;
    std::int64_t firstSample; // Trunc(f N (100 - overlap) / 100), worked by hand
};

class FrameStart : public ::testing::TestWithParam<FrameStartCase> {};

TEST_P(FrameStart, IsTheWholePartOfTheExactHop)
{
    const FrameStartCase c = GetParam();
    const TFFTFrameLayout layout(c.N, c.overlap);
    EXPECT_EQ(layout.sampleIndex(c.frame, 0), c.firstSample);
    // A frame's N samples follow its start without gaps.
    EXPECT_EQ(layout.sampleIndex(c.frame, c.N - 1), c.firstSample + c.N - 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameStart,
                         ::testing::Values(FrameStartCase{512, 30, 1, 358},       // 358.4
                                           FrameStartCase{4096, 90, 5, 2048},     // 409.6 x 5
                                           FrameStartCase{4096, 90, 10, 4096},    // 409.6 x 10
                                           FrameStartCase{4096, 90, 7, 2867},     // 2867.2
                                           FrameStartCase{4096, 80, 5, 4096},     // 819.2 x 5
                                           FrameStartCase{1024, 70, 10, 3072},    // 307.2 x 10
                                           FrameStartCase{4096, 50, 3, 6144},     // 2048 x 3
                                           FrameStartCase{16384, 90, 45, 73728})); // 1638.4 x 45

TEST(FrameLayout, FramesOfWholeWindowsAtEveryOverlapEndOnTheLastSample)
{
    // (L div N - 1) 100 / (100 - p) is whole for these: the last frame ends
    // exactly on the last sample and none is lost.
    struct Case {
        int overlap;
        std::int64_t windows;
        std::int64_t frames;
    };
    const int N = 4096;
    for (const Case c : {Case{70, 4, 11}, Case{70, 10, 31}, Case{80, 2, 6}, Case{90, 2, 11}, Case{90, 10, 91},
                         Case{30, 8, 11}, Case{60, 5, 11}}) {
        const TFFTFrameLayout layout(N, c.overlap);
        const std::int64_t L = c.windows * N;
        EXPECT_EQ(layout.frameCount(L), c.frames) << c.overlap << "% over " << c.windows << " windows";
        // At 70% over 4 windows the hop is 1228.8, so frame 10 starts at 12288 and ends at 16383,
        // the last of the 16384 samples.
        EXPECT_EQ(layout.sampleIndex(c.frames - 1, N - 1), L - 1) << c.overlap << "% over " << c.windows;
    }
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
