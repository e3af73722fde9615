#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace snv {

// Band levels of one recorder as bytes, one row per period and one byte per
// band, all rows in one contiguous block: the level in whole decibels
// 1 ... 255, 0 where there is no value.
class TSpectrogramCache {
public:
    TSpectrogramCache() = default;
    TSpectrogramCache(std::size_t rows, std::size_t bands) { resize(rows, bands); }

    // rows x bands cells, every cell 0.
    void resize(std::size_t rows, std::size_t bands);
    void clear();

    std::size_t rows() const { return rows_; }
    std::size_t bands() const { return bands_; }
    bool empty() const { return rows_ == 0; }

    std::span<std::uint8_t> row(std::size_t r) { return {cells_.data() + r * bands_, bands_}; }
    std::span<const std::uint8_t> row(std::size_t r) const { return {cells_.data() + r * bands_, bands_}; }
    std::uint8_t at(std::size_t r, std::size_t band) const { return cells_[r * bands_ + band]; }
    std::span<std::uint8_t> cells() { return cells_; }
    std::span<const std::uint8_t> cells() const { return cells_; }

    // Row i of the result is, band by band, the highest of rows 10i ... 10i+9
    // (a 0 never wins against a level); a last block of fewer than ten rows
    // is left out.
    TSpectrogramCache decimatedByTen() const;

private:
    std::size_t rows_ = 0;
    std::size_t bands_ = 0;
    std::vector<std::uint8_t> cells_;
};

// A cache with its copies decimated by 10, 100 and 1000, which answers the
// highest level of each band over any run of rows with a few dozen row reads
// however long the run.
struct TSpectrogramPyramid {
    const TSpectrogramCache* levels[4] = {}; // rows, rows / 10, rows / 100, rows / 1000

    // Band by band, the highest level of rows first ... last (inclusive) into
    // out (one entry per band of the cache); rows beyond the cache are not
    // read.  out is all 0 when the run holds no row of the cache.
    void maximumOverRows(std::int64_t first, std::int64_t last, std::span<std::uint8_t> out) const;
};

} // namespace snv
