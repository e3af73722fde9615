#include "recordings/LevFileWorkspace.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace snv {

namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
constexpr std::size_t alignment = 64;  // every vector width the FFT may plan for

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

void TLevFileWorkspace::TFree::operator()(std::byte* p) const { std::free(p); }

TLevFileWorkspace::TLevFileWorkspace(std::size_t fftLength)
{
    const std::size_t doubles = roundUp(fftLength * sizeof(double), alignment);
    const std::size_t halfSpectrum = roundUp(2 * (fftLength / 2 + 1) * sizeof(double), alignment);
    const std::size_t bytes = halfSpectrum + 4 * doubles;
    // Blocks of a quarter of a huge page or more take whole huge pages: one
    // fault for the block instead of one for every small page.
    const bool huge = bytes >= hugePage / 4;
    void* p = std::aligned_alloc(huge ? hugePage : alignment, roundUp(std::max<std::size_t>(bytes, 1), huge ? hugePage : alignment));
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (huge)
        madvise(p, roundUp(bytes, hugePage), MADV_HUGEPAGE);
#endif
    block_.reset(static_cast<std::byte*>(p));
    std::fill_n(block_.get(), bytes, std::byte{0});
    std::byte* at = block_.get();
    fftData_ = {reinterpret_cast<double*>(at), 2 * (fftLength / 2 + 1)};
    at += halfSpectrum;
    blockInput_ = {reinterpret_cast<double*>(at), fftLength};
    at += doubles;
    window_ = {reinterpret_cast<double*>(at), fftLength};
    at += doubles;
    fullRateRing_ = {reinterpret_cast<double*>(at), fftLength};
    at += doubles;
    decimatedRing_ = {reinterpret_cast<double*>(at), fftLength};
}

} // namespace snv
