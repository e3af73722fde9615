/*
 * Tests a cache of byte levels laid out as rows by bands, with 0 meaning no data. It also tests
 * the copies made by keeping the highest level of each ten rows, and the query that finds the
 * highest level per band over a run of rows, read from the coarsest copies that fit. Each random
 * run is checked against a plain row-by-row scan of the base. Runs may start before row 0 or end
 * past the last row, and those parts read as no data. Rows held only in segments must read like a
 * dense cache whose gap rows are 0.
 */
#include "recordings/SpectrogramCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace snv;

namespace {

// A cache whose cells are pseudo-random levels with many no-data cells.
TSpectrogramCache randomCache(std::size_t rows, std::size_t bands, unsigned seed)
{
    TSpectrogramCache cache(rows, bands);
    std::mt19937 random(seed);
    for (std::uint8_t& cell : cache.cells()) {
        // v lies in 0 ... 299; 0 and 255 ... 299 give no data, so about 46 cells in 300 are 0 and
        // no cell reaches 255.
        const unsigned v = random() % 300;
        cell = v < 255 ? static_cast<std::uint8_t>(v) : 0;
    }
    return cache;
}

// Each level is built from the one before it, so the members must stay declared in the order rows,
// tens, hundreds, thousands; reordering them would decimate a member not yet constructed.
struct Pyramid {
    explicit Pyramid(TSpectrogramCache base)
        : rows(std::move(base)), tens(rows.decimatedByTen()), hundreds(tens.decimatedByTen()),
          thousands(hundreds.decimatedByTen())
    {
    }
    // The view holds pointers into this Pyramid, so it must not outlive the Pyramid.
    TSpectrogramPyramid view() const { return {{&rows, &tens, &hundreds, &thousands}}; }

    TSpectrogramCache rows, tens, hundreds, thousands;
};

// The highest level of each band over rows first ... last, read row by row.
std::vector<std::uint8_t> bruteMaximum(const TSpectrogramCache& cache, std::int64_t first, std::int64_t last)
{
    // Zero-filled, so a run holding no rows gives all bands as no data, as maximumOverRows must.
    std::vector<std::uint8_t> result(cache.bands(), 0);
    const auto rows = static_cast<std::int64_t>(cache.rows());
    // Clamps the run to 0 ... rows - 1; when first > last, or the run lies wholly outside, the
    // loop does nothing.
    for (std::int64_t r = std::max<std::int64_t>(first, 0); r <= last && r < rows; ++r)
        for (std::size_t b = 0; b < cache.bands(); ++b)
            result[b] = std::max(result[b], cache.at(static_cast<std::size_t>(r), b));
    return result;
}

} // namespace

TEST(SpectrogramCache, DecimatedCopiesHoldTheHighestLevelOfEveryTenRows)
{
    TSpectrogramCache cache(1000, 2);
    // Row 7 falls in the block of rows 0 ... 9, so it becomes row 0 of the tens copy.
    cache.row(7)[0] = 40;   // one short event in band 0
    cache.row(3)[1] = 12;
    cache.row(999)[1] = 200;
    const Pyramid p(cache);
    // 1000 rows give 100, 10 and then 1 row, each level a tenth of the one before.
    EXPECT_EQ(p.tens.rows(), 100u);
    EXPECT_EQ(p.hundreds.rows(), 10u);
    EXPECT_EQ(p.thousands.rows(), 1u);
    EXPECT_EQ(p.tens.at(0, 0), 40);
    EXPECT_EQ(p.tens.at(0, 1), 12);   // 0 never wins against a level
    EXPECT_EQ(p.tens.at(1, 0), 0);    // all ten rows without data
    EXPECT_EQ(p.tens.at(99, 1), 200);
    EXPECT_EQ(p.thousands.at(0, 0), 40);
    EXPECT_EQ(p.thousands.at(0, 1), 200);

    // A last block of fewer than ten rows is left out.
    EXPECT_EQ(TSpectrogramCache(19, 3).decimatedByTen().rows(), 1u);
    // With 19 rows, block 0 ... 9 is whole and rows 10 ... 18 are dropped; with 9 rows there is no
    // whole block.
    EXPECT_EQ(TSpectrogramCache(9, 3).decimatedByTen().rows(), 0u);
}

TEST(SpectrogramCache, MaximumOverAnyRunEqualsARowByRowScan)
{
    // 23456 rows leave a partial block at every level (2345, 234, 23 rows), so runs near the end
    // must fall back to finer rows.
    const Pyramid p(randomCache(23456, 5, 7));
    std::mt19937 random(11);
    std::vector<std::uint8_t> out(5);
    for (int i = 0; i < 3000; ++i) {
        // Starts range over -1000 ... 24999, so runs begin before row 0 and past the last row.
        const std::int64_t first = static_cast<std::int64_t>(random() % 26000) - 1000;
        // Every third run is under 20 rows and mostly stays inside one or two tens blocks; the
        // others span up to 23999 rows and use every level.
        const std::int64_t length = i % 3 == 0 ? random() % 20 : random() % 24000;
        const std::int64_t last = first + length;
        p.view().maximumOverRows(first, last, out);
        ASSERT_EQ(out, bruteMaximum(p.rows, first, last)) << first << " ... " << last;
    }
}

TEST(SpectrogramCache, RunsOutsideTheCacheReadNothing)
{
    const Pyramid p(randomCache(100, 3, 3));
    // Filled with 9, so the test sees that the call overwrites every band even when it reads no
    // row.
    std::vector<std::uint8_t> out(3, 9);
    for (const auto& [first, last] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {-50, -1}, {100, 200}, {5, 4}, {-1000000000000, -999999999000}}) {
        p.view().maximumOverRows(first, last, out);
        EXPECT_EQ(out, std::vector<std::uint8_t>(3, 0)) << first;
    }
    // A pyramid with no levels must still zero the output.
    const TSpectrogramPyramid none;
    none.maximumOverRows(0, 10, out);
    EXPECT_EQ(out, std::vector<std::uint8_t>(3, 0));
}

// Rows held in segments with gaps between them read as the same rows held
// whole, the gaps' rows without levels; only the segments' rows are held.
TEST(SpectrogramCache, RowsHeldInSegmentsReadAsTheWholeRows)
{
    const TSpectrogramCache whole = randomCache(60000, 4, 5);
    // Spans are inclusive, so they hold 9870 + 3 + 28766 = 38639 rows.
    const std::vector<TRowSpan> held = {{130, 9999}, {10500, 10502}, {31234, 59999}};
    TSpectrogramRows rows;
    // Only rows inside the held spans get storage; row 10000, in a gap, comes back empty.
    rows.reset(60000, 4, held);
    TSpectrogramCache dense(60000, 4);
    for (const TRowSpan& span : held)
        for (std::int64_t r = span.first; r <= span.last; ++r) {
            std::copy_n(whole.row(static_cast<std::size_t>(r)).begin(), 4, rows.row(r).begin());
            std::copy_n(whole.row(static_cast<std::size_t>(r)).begin(), 4, dense.row(static_cast<std::size_t>(r)).begin());
        }
    // Called once every held row is filled, since the decimated copies are built from the rows as
    // they are at this point.
    rows.decimate();
    EXPECT_EQ(rows.rows(), 60000);
    EXPECT_EQ(rows.segments().size(), 3u);
    // 38639 rows of 4 bytes, times 10 / 9 for the tenfold copies, plus a slack of 4 × 3 × 3 bytes,
    // bounds what may be held.
    EXPECT_LT(rows.heldBytes(), 4u * 38639 * 10 / 9 + 4 * 3 * 3); // the held rows and their copies
    EXPECT_TRUE(rows.row(10000).empty());
    std::mt19937 random(13);
    std::vector<std::uint8_t> out(4);
    for (int i = 0; i < 3000; ++i) {
        // Starts range over -1000 ... 60999, so runs cross the gaps, the first held row and both
        // ends.
        const std::int64_t first = static_cast<std::int64_t>(random() % 62000) - 1000;
        const std::int64_t last = first + (i % 3 == 0 ? random() % 20 : random() % 40000);
        rows.maximumOverRows(first, last, out);
        ASSERT_EQ(out, bruteMaximum(dense, first, last)) << first << " ... " << last;
        const auto r = static_cast<std::int64_t>(random() % 60000);
        // Single cells in the gaps must read as 0, the same as in the dense copy.
        ASSERT_EQ(rows.at(r, 2), dense.at(static_cast<std::size_t>(r), 2)) << r;
    }
}
