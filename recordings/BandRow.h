#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>

namespace snv {

// A level as a band row keeps it in single precision: the nearest single,
// and a number beyond the singles' range (only a corrupt file holds one) the
// largest single of its sign.
inline float singleLevel(double v)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::isnan(v) ? v : std::clamp(v, -largest, largest));
}

// The levels of one band of a level file, one per period, as a reader sees
// them: in single precision once the file is kept compact (read from disk,
// or stored after it was computed), in double precision while it is built.
// A view: the file holds the levels.
class TBandRow {
public:
    TBandRow() = default;
    TBandRow(std::span<const float> singles) : singles_(singles.data()), size_(singles.size()) {}
    TBandRow(std::span<const double> doubles) : doubles_(doubles.data()), size_(doubles.size()) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool singlePrecision() const { return singles_ != nullptr; }
    double operator[](std::size_t k) const { return singles_ ? singles_[k] : doubles_[k]; }

    // Periods from ... from + count - 1, fewer where the row ends.
    TBandRow subrow(std::size_t from, std::size_t count) const
    {
        if (from >= size_)
            return {};
        const std::size_t n = std::min(count, size_ - from);
        return singles_ ? TBandRow(std::span<const float>(singles_ + from, n))
                        : TBandRow(std::span<const double>(doubles_ + from, n));
    }

    // f(std::span<const float>) or f(std::span<const double>), whichever
    // form holds the levels; a loop written once runs on either.
    template <class F>
    decltype(auto) visit(F&& f) const
    {
        if (singles_)
            return f(std::span<const float>(singles_, size_));
        return f(std::span<const double>(doubles_, size_));
    }

private:
    const float* singles_ = nullptr;
    const double* doubles_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace snv
