#include "recordings/LevFileBandPath.h"

#include "dsp/SampleKernels.h"

#include <algorithm>
#include <stdexcept>

namespace snv {

TLevFileBandPath::TLevFileBandPath(std::span<const double> window, std::int64_t samplesPerStep,
                                   std::vector<TBandLineRun> runs, std::span<double> ring)
    : window_(window), step_(samplesPerStep), runs_(std::move(runs)), runEnergy_(runs_.size()), ring_(ring),
      n_(static_cast<std::int64_t>(window.size())), nextBlockFirst_(-n_ / 2)
{
    if (n_ < 2 || n_ % 2 != 0 || ring.size() != window.size() || step_ < 1)
        throw std::invalid_argument("A band path needs an even window, a ring as long and a step of 1 or more.");
    squares_.resize(window.size());
    cumulative_.assign(window.size() + 1, 0.0);
    for (std::size_t i = 0; i < window.size(); ++i) {
        squares_[i] = window[i] * window[i];
        cumulative_[i + 1] = cumulative_[i] + squares_[i];
    }
    // The squares of the two blocks covering a sample, averaged over a hop.
    const auto half = static_cast<std::size_t>(n_ / 2);
    double overlapSum = 0;
    for (std::size_t i = 0; i < half; ++i)
        overlapSum += squares_[i] + squares_[i + half];
    energyOfUnitPower_ = static_cast<double>(n_) * (overlapSum / static_cast<double>(half)) / static_cast<double>(step_);
}

void TLevFileBandPath::process(std::span<const double> samples, TBlockTransform& transform,
                               const TSamplePeriods& periods, TMatrix& energies)
{
    if (finished_)
        throw std::logic_error("The band path's stream has ended.");
    if (static_cast<std::int64_t>(samples.size()) == n_ && pushed_ % n_ == 0 && nextBlockFirst_ == pushed_ - n_ / 2) {
        pushWholeBlock(samples, transform, periods, energies);
        return;
    }
    std::size_t done = 0;
    while (done < samples.size()) {
        const auto untilBlock = static_cast<std::size_t>(nextBlockFirst_ + n_ - pushed_);
        const std::size_t take = std::min(untilBlock, samples.size() - done);
        // Into the ring at the stream position, wrapping at its end.
        const auto at = static_cast<std::size_t>(pushed_ % n_);
        const std::size_t first = std::min(take, ring_.size() - at);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(done), first, ring_.begin() + static_cast<std::ptrdiff_t>(at));
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(done + first), take - first, ring_.begin());
        done += take;
        pushed_ += static_cast<std::int64_t>(take);
        if (pushed_ == nextBlockFirst_ + n_) {
            completeBlock(transform, periods, energies);
            nextBlockFirst_ += n_ / 2;
        }
    }
}

// N samples starting on a block: the block that ends in their middle and the
// one they are, windowed straight from them.  Only the second half goes into
// the ring, the only part of it that a later block reads before the next
// samples overwrite it.
void TLevFileBandPath::pushWholeBlock(std::span<const double> samples, TBlockTransform& transform,
                                      const TSamplePeriods& periods, TMatrix& energies)
{
    const auto half = static_cast<std::size_t>(n_ / 2);
    const auto& kernels = detail::sampleKernels();
    double* in = transform.input.data();
    kernels.multiply(ring_.data() + half, window_.data(), in, half);
    kernels.multiply(samples.data(), window_.data() + half, in + half, half);
    pushed_ += n_ / 2;
    transformBlock(transform, periods, energies);
    nextBlockFirst_ += n_ / 2;
    kernels.multiply(samples.data(), window_.data(), in, samples.size());
    pushed_ += n_ / 2;
    transformBlock(transform, periods, energies);
    nextBlockFirst_ += n_ / 2;
    std::copy(samples.begin() + static_cast<std::ptrdiff_t>(half), samples.end(),
              ring_.begin() + static_cast<std::ptrdiff_t>(half));
}

void TLevFileBandPath::finish(std::int64_t recordingSamples, TBlockTransform& transform,
                              const TSamplePeriods& periods, TMatrix& energies)
{
    if (finished_)
        return;
    recordingEnd_ = recordingSamples;
    // Every block starting before the recording's end holds some of it.
    while (nextBlockFirst_ * step_ < recordingSamples) {
        for (; pushed_ < nextBlockFirst_ + n_; ++pushed_)
            ring_[static_cast<std::size_t>(pushed_ % n_)] = 0.0;
        completeBlock(transform, periods, energies);
        nextBlockFirst_ += n_ / 2;
    }
    finished_ = true;
}

std::int64_t TLevFileBandPath::settledBefore() const
{
    return finished_ ? noEnd : std::max<std::int64_t>(0, nextBlockFirst_ * step_);
}

void TLevFileBandPath::windowBlock(std::span<double> out) const
{
    // The block's first sample sits at the ring position of its stream index.
    const auto start = static_cast<std::size_t>(((nextBlockFirst_ % n_) + n_) % n_);
    const std::size_t firstPart = ring_.size() - start;
    const auto& kernels = detail::sampleKernels();
    kernels.multiply(ring_.data() + start, window_.data(), out.data(), firstPart);
    kernels.multiply(ring_.data(), window_.data() + firstPart, out.data() + firstPart, start);
}

double TLevFileBandPath::massBefore(std::int64_t t) const
{
    const std::int64_t q = t / step_;
    const std::int64_t r = t % step_;
    double mass = cumulative_[static_cast<std::size_t>(q)];
    if (r != 0)
        mass += squares_[static_cast<std::size_t>(q)] * static_cast<double>(r) / static_cast<double>(step_);
    return mass;
}

void TLevFileBandPath::completeBlock(TBlockTransform& transform, const TSamplePeriods& periods, TMatrix& energies)
{
    windowBlock(transform.input);
    transformBlock(transform, periods, energies);
}

void TLevFileBandPath::transformBlock(TBlockTransform& transform, const TSamplePeriods& periods, TMatrix& energies)
{
    const std::span<double> data = transform.data.first(static_cast<std::size_t>(n_) + 2);
    if (!transform.session || transform.session->forwardHalf(transform.input, data) != 0) {
        ++transform.failed;
        return;
    }
    const auto& kernels = detail::sampleKernels();
    for (std::size_t r = 0; r < runs_.size(); ++r)
        runEnergy_[r] = 2.0 * kernels.sumMagSquared(data.data() + 2 * runs_[r].first, runs_[r].end - runs_[r].first);

    // The block's span in the recording's samples, within the recording.
    const std::int64_t origin = nextBlockFirst_ * step_;
    const std::int64_t lo = std::max<std::int64_t>(origin, 0);
    const std::int64_t hi = std::min(origin + n_ * step_, recordingEnd_);
    if (lo >= hi)
        return;
    const double total = massBefore(hi - origin) - massBefore(lo - origin);
    if (!(total > 0))
        return;
    std::int64_t p = periods.periodOf(lo);
    double before = massBefore(lo - origin);
    for (std::int64_t a = lo; a < hi; ++p) {
        const std::int64_t b = std::min(hi, periods.firstSample(p + 1));
        const double upTo = massBefore(b - origin);
        const double share = (upTo - before) / total;
        before = upTo;
        a = b;
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            std::vector<double>& row = energies[static_cast<std::size_t>(runs_[r].band)];
            if (static_cast<std::size_t>(p) < row.size())
                row[static_cast<std::size_t>(p)] += share * runEnergy_[r];
        }
    }
}

} // namespace snv
