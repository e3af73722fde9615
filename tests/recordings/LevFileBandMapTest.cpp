// The map from FFT lines to bands against its definition tested line by
// line: a line feeds the band whose edges hold it, lower edge included.
#include "core/FFTParameter.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/StatefulDownsample.h"
#include "recordings/LevFileBandMap.h"

#include <gtest/gtest.h>

using namespace snv;

// Checks every sample rate in both media: each FFT line must map to the band whose lower edge it
// reaches and whose upper edge it stays below.
TEST(LevFileBandMap, EveryLineFeedsTheBandThatHoldsIt)
{
    for (const TMedium medium : {TMedium::Water, TMedium::Air}) {
        for (const int fs : {12000, 16000, 22050, 24000, 44100, 48000, 64000, 96000, 144000, 192000, 288000, 576000}) {
            const int N = TFFTParameter::FFTlength(fs);
            const int D = levelDecimateFactor(fs);
            ASSERT_GT(N, 0) << fs;
            TThirdOctaveBands bands;
            bands.init(medium);
            bands.maxFreqBand(fs / 2.0);
            bands.minFreqBand(11.0);
            const auto antiAlias = TStatefulDownsample::antialiasForDownsampleBy(fs, D);
            ASSERT_TRUE(antiAlias);
            const TLevFileBandMap map = TLevFileBandMap::build(bands, fs, N, D, 9, *antiAlias);

            // A value of -1 marks a line that feeds no band.
            std::vector<std::int32_t> full(static_cast<std::size_t>(N / 2), -1), decimated = full;
            std::vector<int> lines(static_cast<std::size_t>(bands.maxBandInd() + 1), 0);
            for (int i = 0; i <= bands.maxBandInd(); ++i) {
                // Bands whose upper edge reaches fs/2 are left out, so their lines stay -1.
                if (!(bands.upperEdge(i) < fs / 2.0))
                    continue;
                for (std::size_t j = 0; j < full.size(); ++j) {
                    const double f = static_cast<double>(j) * (static_cast<double>(fs) / N);
                    // The decimated spectrum has lines D times closer together, but it keeps the
                    // same N/2 indices.
                    const double fd = static_cast<double>(j) * (static_cast<double>(fs) / N / D);
                    // The interval is half-open, so a line that falls exactly on a shared edge
                    // goes only to the upper band.
                    if (bands.lowerEdge(i) <= f && f < bands.upperEdge(i)) {
                        full[j] = i;
                        ++lines[static_cast<std::size_t>(i)];
                    }
                    if (bands.lowerEdge(i) <= fd && fd < bands.upperEdge(i))
                        decimated[j] = i;
                }
            }
            EXPECT_EQ(map.fftInds, full) << fs;
            EXPECT_EQ(map.downsampledfftInds, decimated) << fs;
            // The crossover: the first band with nine lines, unless a lower
            // band is cut by the anti-alias filter.
            int crossover = 0;
            // If no band holds nine lines, the crossover stays at 0.
            for (int i = 0; i <= bands.maxBandInd() && crossover == 0; ++i)
                if (lines[static_cast<std::size_t>(i)] >= 9)
                    crossover = i;
            for (int i = 0; i < crossover; ++i)
                if (cascadeLossdB(*antiAlias, fs, bands.upperEdge(i)) >= maxDecimatedBandEdgeLossdB) {
                    crossover = i;
                    break;
                }
            EXPECT_EQ(map.fftCrossoverInd, crossover) << fs;
        }
    }
}
