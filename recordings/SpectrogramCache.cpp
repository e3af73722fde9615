#include "recordings/SpectrogramCache.h"

#include <algorithm>

namespace snv {

void TSpectrogramCache::resize(std::size_t rows, std::size_t bands)
{
    rows_ = rows;
    bands_ = bands;
    cells_.assign(rows * bands, 0);
}

void TSpectrogramCache::clear()
{
    rows_ = 0;
    bands_ = 0;
    cells_.clear();
    cells_.shrink_to_fit();
}

TSpectrogramCache TSpectrogramCache::decimatedByTen() const
{
    TSpectrogramCache result(rows_ / 10, bands_);
    for (std::size_t i = 0; i < result.rows(); ++i) {
        std::span<std::uint8_t> target = result.row(i);
        for (std::size_t k = 0; k < 10; ++k) {
            std::span<const std::uint8_t> source = row(10 * i + k);
            for (std::size_t b = 0; b < bands_; ++b)
                target[b] = std::max(target[b], source[b]);
        }
    }
    return result;
}

namespace {

void takeMaximum(std::span<const std::uint8_t> row, std::span<std::uint8_t> out)
{
    for (std::size_t b = 0; b < out.size(); ++b)
        out[b] = std::max(out[b], row[b]);
}

} // namespace

void TSpectrogramPyramid::maximumOverRows(std::int64_t first, std::int64_t last, std::span<std::uint8_t> out) const
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    const TSpectrogramCache* base = levels[0];
    if (!base || base->empty())
        return;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(base->rows()) - 1);
    const std::size_t bands = std::min(out.size(), base->bands());
    out = out.first(bands);
    // From the first row on, take at each step the largest aligned block that
    // lies wholly within the run and exists in its decimated copy.
    std::int64_t r = first;
    while (r <= last) {
        int level = 0;
        std::int64_t size = 1;
        while (level < 3 && levels[level + 1]) {
            const std::int64_t next = size * 10;
            const auto blockRows = static_cast<std::int64_t>(levels[level + 1]->rows());
            if (r % next != 0 || r + next - 1 > last || r / next >= blockRows)
                break;
            ++level;
            size = next;
        }
        takeMaximum(levels[level]->row(static_cast<std::size_t>(r / size)), out);
        r += size;
    }
}

} // namespace snv
