#pragma once

#include "dsp/SNVFFT.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace snv {

// Holds the FFT library's set-up of the calling thread for its lifetime: the
// constructor prepares the transform of the given length without scaling, the
// destructor releases it.  The library keeps one set-up per thread, so
// sessions on different threads run at once without waiting for each other.
// A session is used and destroyed on the thread that made it, and a thread
// must not open a second session while it holds one (that throws
// std::logic_error: the second set-up would replace the first's).
class TFFTSession {
public:
    // The transform writes all length() bins (forward).
    explicit TFFTSession(std::int32_t length);
    // The transform writes bins 0 .. length()/2 only (forwardHalf, forwardInPlace).
    struct THalfSpectrum {};
    static constexpr THalfSpectrum halfSpectrum{};
    TFFTSession(std::int32_t length, THalfSpectrum);
    ~TFFTSession();

    TFFTSession(const TFFTSession&) = delete;
    TFFTSession& operator=(const TFFTSession&) = delete;
    TFFTSession(TFFTSession&&) = delete;
    TFFTSession& operator=(TFFTSession&&) = delete;

    std::int32_t length() const { return length_; }
    // Status of the set-up in the program's range; 0 when ready.
    std::int32_t setupStatus() const { return setupStatus_; }
    bool ready() const { return setupStatus_ == 0; }

    // Forward transform of length() samples into length() bins.  Returns the
    // status in the program's range (-1 when a span does not have length()
    // elements); on anything but 0 dst is left as it was, so a failed status
    // must not be taken for a spectrum.
    [[nodiscard]] std::int32_t forward(std::span<const double> src, std::span<TsnvCplx64f> dst) const;

    // Half-spectrum sessions: the length() samples at the start of data
    // (inPlaceSize() doubles) become bins 0 .. length()/2, (re, im) pairs in
    // place.  Returns the status in the program's range (-1 for a span of
    // another size or a session of the other kind); on anything but 0 the
    // data must not be taken for a spectrum.
    [[nodiscard]] std::int32_t forwardInPlace(std::span<double> data) const;
    // Doubles that forwardInPlace takes: 2 (length()/2 + 1), length() + 2
    // for every length above 1.
    std::size_t inPlaceSize() const;
    // Half-spectrum sessions: the length() samples of src become bins 0 ..
    // length()/2 in dst (inPlaceSize() doubles, (re, im) pairs), src kept.
    // From one array into another the transform runs faster than in place;
    // both give the same bits.  Returns the status as forwardInPlace.
    [[nodiscard]] std::int32_t forwardHalf(std::span<const double> src, std::span<double> dst) const;

private:
    struct TThreadClaim {
        TThreadClaim();
        ~TThreadClaim();
        TThreadClaim(const TThreadClaim&) = delete;
        TThreadClaim& operator=(const TThreadClaim&) = delete;
    };

    TThreadClaim claim_;
    std::int32_t length_;
    bool halfSpectrum_;
    std::int32_t setupStatus_;
};

} // namespace snv
