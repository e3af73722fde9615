#include "dsp/FFTSession.h"

#include <stdexcept>

namespace snv {

namespace {

// Mirrors the FFT library's one set-up per thread (see the header).
thread_local bool threadHoldsSession = false;

} // namespace

TFFTSession::TThreadClaim::TThreadClaim()
{
    if (threadHoldsSession)
        throw std::logic_error("This thread already holds an FFT session.");
    threadHoldsSession = true;
}

TFFTSession::TThreadClaim::~TThreadClaim() { threadHoldsSession = false; }

TFFTSession::TFFTSession(std::int32_t length)
    : claim_()
    , length_(length)
    , halfSpectrum_(false)
    , setupStatus_(fftStatusInRange(snvFFTInitAlloc(length, snvFFTNoDivByAny)))
{
}

TFFTSession::TFFTSession(std::int32_t length, THalfSpectrum)
    : claim_()
    , length_(length)
    , halfSpectrum_(true)
    , setupStatus_(fftStatusInRange(snvFFTInitAlloc(length, snvFFTNoDivByAny | snvFFTHalfSpectrum)))
{
}

TFFTSession::~TFFTSession()
{
    snvFFTFree();
}

std::int32_t TFFTSession::forward(std::span<const double> src, std::span<TsnvCplx64f> dst) const
{
    const auto n = static_cast<std::size_t>(length_);
    if (halfSpectrum_ || length_ < 1 || src.size() != n || dst.size() != n)
        return snvStsBadArg;
    return fftFwdReal(src.data(), dst.data());
}

std::size_t TFFTSession::inPlaceSize() const
{
    return length_ < 1 ? 0 : 2 * (static_cast<std::size_t>(length_) / 2 + 1);
}

std::int32_t TFFTSession::forwardHalf(std::span<const double> src, std::span<double> dst) const
{
    if (!halfSpectrum_ || length_ < 1 || src.size() != static_cast<std::size_t>(length_) ||
        dst.size() != inPlaceSize())
        return snvStsBadArg;
    return fftStatusInRange(snvFFTFwdReal(src.data(), dst.data()));
}

std::int32_t TFFTSession::forwardInPlace(std::span<double> data) const
{
    if (!halfSpectrum_ || length_ < 1 || data.size() != inPlaceSize())
        return snvStsBadArg;
    return fftStatusInRange(snvFFTFwdReal(data.data(), data.data()));
}

} // namespace snv
