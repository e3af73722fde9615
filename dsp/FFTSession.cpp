#include "dsp/FFTSession.h"

#include <stdexcept>

namespace snv {

namespace {

// Guards the library's one set-up; a session holds it for its lifetime.
std::mutex& fftLibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

thread_local bool threadHoldsSession = false;

std::unique_lock<std::mutex> lockForThisThread()
{
    if (threadHoldsSession)
        throw std::logic_error("This thread already holds the FFT library.");
    std::unique_lock<std::mutex> lock(fftLibraryMutex());
    threadHoldsSession = true;
    return lock;
}

} // namespace

TFFTSession::TFFTSession(std::int32_t length)
    : lock_(lockForThisThread())
    , length_(length)
    , setupStatus_(fftStatusInRange(snvFFTInitAlloc(length, snvFFTNoDivByAny)))
{
}

TFFTSession::~TFFTSession()
{
    snvFFTFree();
    threadHoldsSession = false;
}

std::int32_t TFFTSession::forward(std::span<const double> src, std::span<TsnvCplx64f> dst) const
{
    const auto n = static_cast<std::size_t>(length_);
    if (length_ < 1 || src.size() != n || dst.size() != n)
        return snvStsBadArg;
    return fftFwdReal(src.data(), dst.data());
}

} // namespace snv
