#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace snv {

// The samples of one recorder's part of a selection, handed out in order, a
// block at a time, so a long selection is never held whole.  Samples are
// scaled to +-1 with the DC offset removed.
class IFFTSampleSource {
public:
    virtual ~IFFTSampleSource() = default;
    // The number of samples the source holds.
    virtual std::int64_t length() const = 0;
    // The next out.size() samples; the first call starts at sample 0.  Past
    // the end the samples are 0.  May throw EFileError.
    virtual void readNext(std::span<float> out) = 0;
    // How many threads the source may read with, the calling one included;
    // told before the first readNext.  The samples are the same whatever the
    // number.
    virtual void setReadThreads(unsigned /*threads*/) {}
    // Starts again from sample 0, so that another calculation reads the
    // same samples without finding and opening them again; false for a
    // source that cannot.
    virtual bool rewind() { return false; }
};

// Samples already in memory, handed out as they are (no DC removal).
class TFFTMemorySource final : public IFFTSampleSource {
public:
    explicit TFFTMemorySource(std::vector<float> samples) : samples_(std::move(samples)) {}
    std::int64_t length() const override { return static_cast<std::int64_t>(samples_.size()); }
    void readNext(std::span<float> out) override;
    bool rewind() override
    {
        next_ = 0;
        return true;
    }

private:
    std::vector<float> samples_;
    std::size_t next_ = 0;
};

// The DC blocker of the selected samples, y[i] = p y[i-1] + x[i] - x[i-1],
// run block after block with the very results of one pass over the whole
// array in single precision: each step in doubles, stored as a float, and a
// step touching a NaN skipped.
class TFloatLeakyDifferentiator {
public:
    // What the next step depends on; equal states (bit for bit) give equal
    // results from the same samples on.
    struct State {
        bool started = false;
        float lastOut = 0; // the processed previous sample
        double lastIn = 0; // the input of the last processed step
        bool operator==(const State& other) const;
    };

    explicit TFloatLeakyDifferentiator(double p = 0.99998) : p_(p) {}
    // Goes on from a state another run reached.
    void prepare(const State& state);
    // Filters x in place.
    void process(std::span<float> x);
    // Back at rest, as constructed: the next sample starts a new signal.
    void reset() { prepare(State{}); }
    State state() const { return {started_, lastOut_, lastIn_}; }

private:
    double p_;
    bool started_ = false;
    float lastOut_ = 0;
    double lastIn_ = 0;
};

} // namespace snv
