#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace snv {

// Band levels of one recorder as bytes, one row per period and one byte per
// band, all rows in one contiguous block: the level in whole decibels
// 1 ... 255, 0 where there is no value.
//
// A cache of a month of periods is some 100 MB: its block keeps its memory
// when resized to no more than it holds, and a large block is asked of the
// system in huge pages where it offers them, as touching each small page of
// fresh memory costs more than filling it.
class TSpectrogramCache {
public:
    TSpectrogramCache() = default;
    TSpectrogramCache(std::size_t rows, std::size_t bands) { resize(rows, bands); }
    TSpectrogramCache(const TSpectrogramCache& other);
    TSpectrogramCache& operator=(const TSpectrogramCache& other);
    TSpectrogramCache(TSpectrogramCache&& other) noexcept;
    TSpectrogramCache& operator=(TSpectrogramCache&& other) noexcept;
    ~TSpectrogramCache() = default;

    // rows x bands cells, every cell 0.
    void resize(std::size_t rows, std::size_t bands);
    // No cells; the memory is given back.
    void clear();

    std::size_t rows() const { return rows_; }
    std::size_t bands() const { return bands_; }
    bool empty() const { return rows_ == 0; }

    std::span<std::uint8_t> row(std::size_t r) { return {cells_.get() + r * bands_, bands_}; }
    std::span<const std::uint8_t> row(std::size_t r) const { return {cells_.get() + r * bands_, bands_}; }
    std::uint8_t at(std::size_t r, std::size_t band) const { return cells_[r * bands_ + band]; }
    std::span<std::uint8_t> cells() { return {cells_.get(), rows_ * bands_}; }
    std::span<const std::uint8_t> cells() const { return {cells_.get(), rows_ * bands_}; }

    // Row i of the result is, band by band, the highest of rows 10i ... 10i+9
    // (a 0 never wins against a level); a last block of fewer than ten rows
    // is left out.
    TSpectrogramCache decimatedByTen() const;
    // The same into target, reusing its memory.
    void decimateByTenInto(TSpectrogramCache& target) const;

private:
    struct TFree {
        void operator()(std::uint8_t* p) const;
    };

    std::size_t rows_ = 0;
    std::size_t bands_ = 0;
    std::size_t capacity_ = 0;
    std::unique_ptr<std::uint8_t[], TFree> cells_;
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
