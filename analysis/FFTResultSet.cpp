/*
 * TFFTLevelMatrix takes its storage from an anonymous mapping rounded up to 2 MiB. Its deleter,
 * TFFTLevelRelease, carries the mapped size that munmap needs. Line statistics lookups give NaN
 * for a line out of range or a percentile with no table. find searches the traces in order and
 * returns the first one with the given id.
 */
#include "analysis/FFTResultSet.h"

#include "core/NotANumber.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <cmath>
#include <limits>

namespace snv {

namespace {

double at(const std::vector<double>& v, int line)
{
    // NaN for a negative or too-large line, so callers need no range check.
    return line >= 0 && static_cast<std::size_t>(line) < v.size() ? v[static_cast<std::size_t>(line)] : nan;
}

constexpr std::size_t hugePage = std::size_t(2) << 20;

// Example: 3 MiB rounded to 2 MiB units gives 4 MiB.
std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

} // namespace

TFFTLevelMatrix::TFFTLevelMatrix(std::int64_t frames, int lines)
    : frames_(frames), lines_(lines), levels_(nullptr, TFFTLevelRelease{0})
{
    const std::size_t bytes = static_cast<std::size_t>(frames) * static_cast<std::size_t>(lines) * sizeof(float);
    if (bytes == 0)
        return;
    const std::size_t mapped = roundUp(bytes, hugePage);
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Failure is thrown as std::bad_alloc, like a failed new.
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Huge pages: a first touch of each small page would cost more than
    // writing the levels.
    madvise(p, mapped, MADV_HUGEPAGE);
    // Fresh anonymous pages read as zeros.
    levels_ = std::unique_ptr<float[], TFFTLevelRelease>(static_cast<float*>(p), TFFTLevelRelease{mapped});
}

void TFFTLevelRelease::operator()(float* p) const
{
    // An empty matrix holds null and unmaps nothing.
    if (p)
        munmap(p, bytes);
}

double TFFTLineStatistics::level(TPercentile p, int line) const
{
    switch (p) {
    case TPercentile::L1: return at(L1, line);
    case TPercentile::L5: return at(L5, line);
    case TPercentile::L50: return at(L50, line);
    case TPercentile::L95: return at(L95, line);
    case TPercentile::L99: return at(L99, line);
    case TPercentile::Leq: return at(Leq, line);
    case TPercentile::MaxLeq: return at(max, line);
    case TPercentile::MinLeq: return at(min, line);
    default: return nan;
    }
}

double TFFTLineStatistics::lowestLevel() const
{
    double lowest = nan;
    // While lowest is NaN, v >= lowest is false, so the first real value is taken: min {NaN, -3,
    // -7} gives -3, then -7.
    for (double v : min)
        if (!std::isnan(v) && !(v >= lowest))
            lowest = v;
    return lowest;
}

double TFFTLineStatistics::highestLevel() const
{
    double highest = nan;
    for (double v : max)
        if (!std::isnan(v) && !(v <= highest))
            highest = v;
    return highest;
}

const TFFTTraceResult* TFFTResultSet::find(const std::string& hydrophoneId) const
{
    // A linear search; with duplicate ids, the first trace is returned.
    const auto it = std::find_if(traces.begin(), traces.end(),
                                 [&](const TFFTTraceResult& t) { return t.hydrophoneId == hydrophoneId; });
    return it == traces.end() ? nullptr : &*it;
}

} // namespace snv
