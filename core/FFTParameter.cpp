#include "core/FFTParameter.h"

#include <algorithm>
#include <array>

namespace snv {

namespace {

struct SampleRateRow {
    std::int32_t rate;
    std::int32_t fftLength;
    std::int32_t decimation;
};

// Rows 0 and 12 only bound their neighbours.
constexpr std::array<SampleRateRow, 13> sampleRateTable = {{
    {0, 1024, 8},
    {12000, 1024, 8},
    {24000, 2048, 16},
    {32000, 2048, 16},
    {44000, 4096, 32},
    {48000, 4096, 32},
    {64000, 4096, 32},
    {72000, 4096, 32},
    {96000, 8192, 32},
    {144000, 8192, 64},
    {288000, 16384, 64},
    {576000, 32768, 64},
    {1000000, 32768, 64},
}};

} // namespace

std::int32_t TFFTParameter::FFTlength(std::int32_t fs)
{
    for (std::size_t i = 1; i <= 11; ++i)
        if (sampleRateTable[i].rate <= fs && fs < sampleRateTable[i + 1].rate)
            return sampleRateTable[i].fftLength;
    return 0;
}

std::vector<std::int32_t> TFFTParameter::FFTlengths()
{
    std::vector<std::int32_t> lengths;
    for (std::size_t i = 1; i <= 11; ++i)
        lengths.push_back(sampleRateTable[i].fftLength);
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

std::int32_t TFFTParameter::DecimateFactor(std::int32_t fs)
{
    for (std::size_t i = 1; i <= 11; ++i) {
        const double lower = (double(sampleRateTable[i - 1].rate) + sampleRateTable[i].rate) / 2.0;
        const double upper = (double(sampleRateTable[i].rate) + sampleRateTable[i + 1].rate) / 2.0;
        if (lower < fs && fs <= upper)
            return sampleRateTable[i].decimation;
    }
    return 0;
}

} // namespace snv
