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
    // The same, each entry of out raised to the highest level found.
    void raiseToMaximumOverRows(std::int64_t first, std::int64_t last, std::span<std::uint8_t> out) const;
};

// Consecutive rows first ... last.
struct TRowSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

// The band bytes of one recorder over the rows of a span of periods, held
// only where it has levels: segments of consecutive rows, each a cache with
// its copies decimated by 10, 100 and 1000.  The rows between segments (a
// gap between recordings, however long) hold no level (0) and cost nothing.
class TSpectrogramRows {
public:
    struct TSegment {
        std::int64_t first = 0; // the row of the segment's first
        TSpectrogramCache rows;
        TSpectrogramCache zoom10;   // row i: per band the highest of rows 10i ... 10i+9
        TSpectrogramCache zoom100;  // the same over zoom10
        TSpectrogramCache zoom1000; // the same over zoom100

        std::int64_t end() const { return first + static_cast<std::int64_t>(rows.rows()); }
        TSpectrogramPyramid pyramid() const { return {{&rows, &zoom10, &zoom100, &zoom1000}}; }
    };

    // rowCount rows of bands bytes, every cell 0, held within the spans
    // given (in rising order, apart); the memory of the segments before is
    // used again where it fits.
    void reset(std::int64_t rowCount, std::size_t bands, const std::vector<TRowSpan>& held);
    // rowCount rows, all held in one segment.
    void resize(std::int64_t rowCount, std::size_t bands);
    // No rows; the memory is given back.
    void clear();

    std::int64_t rows() const { return rows_; }
    std::size_t bands() const { return bands_; }
    bool empty() const { return rows_ == 0; }
    // Bytes of the cells held, decimated copies included.
    std::size_t heldBytes() const;
    // The cell of row r; 0 between segments.
    std::uint8_t at(std::int64_t r, std::size_t band) const;
    // Row r, which a segment holds.
    std::span<std::uint8_t> row(std::int64_t r);
    const std::vector<TSegment>& segments() const { return segments_; }
    std::vector<TSegment>& segments() { return segments_; }
    // Every segment's decimated copies from its rows.
    void decimate();
    // Band by band, the highest level of rows first ... last (inclusive)
    // into out; 0 where no segment holds a level.
    void maximumOverRows(std::int64_t first, std::int64_t last, std::span<std::uint8_t> out) const;

private:
    const TSegment* segmentOf(std::int64_t r) const;

    std::int64_t rows_ = 0;
    std::size_t bands_ = 0;
    std::vector<TSegment> segments_;
};

} // namespace snv
