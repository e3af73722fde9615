#include "recordings/SpectrogramCache.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace snv {

namespace {

constexpr std::size_t cacheHugePage = std::size_t{2} << 20;

// Uninitialised memory for n bytes; blocks of several huge pages are aligned
// to them and offered to the system as huge pages.
std::uint8_t* allocateCells(std::size_t n)
{
    void* p = nullptr;
    if (n >= 2 * cacheHugePage) {
        p = std::aligned_alloc(cacheHugePage, (n + cacheHugePage - 1) / cacheHugePage * cacheHugePage);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, n, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(std::max<std::size_t>(n, 1));
    }
    if (!p)
        throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
}

} // namespace

void TSpectrogramCache::TFree::operator()(std::uint8_t* p) const { std::free(p); }

TSpectrogramCache::TSpectrogramCache(const TSpectrogramCache& other)
{
    *this = other;
}

TSpectrogramCache& TSpectrogramCache::operator=(const TSpectrogramCache& other)
{
    if (this != &other) {
        resize(other.rows_, other.bands_);
        std::copy_n(other.cells_.get(), rows_ * bands_, cells_.get());
    }
    return *this;
}

TSpectrogramCache::TSpectrogramCache(TSpectrogramCache&& other) noexcept
{
    *this = std::move(other);
}

TSpectrogramCache& TSpectrogramCache::operator=(TSpectrogramCache&& other) noexcept
{
    if (this != &other) {
        rows_ = std::exchange(other.rows_, 0);
        bands_ = std::exchange(other.bands_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        cells_ = std::move(other.cells_);
    }
    return *this;
}

void TSpectrogramCache::resize(std::size_t rows, std::size_t bands)
{
    const std::size_t n = rows * bands;
    if (n > capacity_ || !cells_) {
        cells_.reset(allocateCells(n));
        capacity_ = n;
    }
    rows_ = rows;
    bands_ = bands;
    std::fill_n(cells_.get(), n, std::uint8_t{0});
}

void TSpectrogramCache::clear()
{
    rows_ = 0;
    bands_ = 0;
    capacity_ = 0;
    cells_.reset();
}

TSpectrogramCache TSpectrogramCache::decimatedByTen() const
{
    TSpectrogramCache result;
    decimateByTenInto(result);
    return result;
}

void TSpectrogramCache::decimateByTenInto(TSpectrogramCache& result) const
{
    result.resize(rows_ / 10, bands_);
    for (std::size_t i = 0; i < result.rows(); ++i) {
        std::uint8_t* target = result.row(i).data();
        const std::uint8_t* source = row(10 * i).data();
        for (std::size_t k = 0; k < 10; ++k, source += bands_)
            for (std::size_t b = 0; b < bands_; ++b)
                target[b] = std::max(target[b], source[b]);
    }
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
    raiseToMaximumOverRows(first, last, out);
}

void TSpectrogramPyramid::raiseToMaximumOverRows(std::int64_t first, std::int64_t last,
                                                  std::span<std::uint8_t> out) const
{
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

// ---- Rows held in segments --------------------------------------------------------

void TSpectrogramRows::reset(std::int64_t rowCount, std::size_t bands, const std::vector<TRowSpan>& held)
{
    std::vector<TSegment> before = std::move(segments_);
    segments_.clear();
    rows_ = std::max<std::int64_t>(rowCount, 0);
    bands_ = bands;
    for (const TRowSpan& span : held) {
        const std::int64_t first = std::max<std::int64_t>(span.first, 0);
        const std::int64_t last = std::min(span.last, rows_ - 1);
        if (last < first)
            continue;
        TSegment segment;
        if (segments_.size() < before.size())
            segment = std::move(before[segments_.size()]);
        segment.first = first;
        segment.rows.resize(static_cast<std::size_t>(last - first + 1), bands);
        segment.zoom10.clear();
        segment.zoom100.clear();
        segment.zoom1000.clear();
        segments_.push_back(std::move(segment));
    }
}

void TSpectrogramRows::resize(std::int64_t rowCount, std::size_t bands)
{
    reset(rowCount, bands, {{0, rowCount - 1}});
}

void TSpectrogramRows::clear()
{
    rows_ = 0;
    bands_ = 0;
    segments_.clear();
}

std::size_t TSpectrogramRows::heldBytes() const
{
    std::size_t bytes = 0;
    for (const TSegment& s : segments_)
        bytes += (s.rows.rows() + s.zoom10.rows() + s.zoom100.rows() + s.zoom1000.rows()) * bands_;
    return bytes;
}

const TSpectrogramRows::TSegment* TSpectrogramRows::segmentOf(std::int64_t r) const
{
    auto s = std::upper_bound(segments_.begin(), segments_.end(), r,
                              [](std::int64_t row, const TSegment& segment) { return row < segment.first; });
    if (s == segments_.begin())
        return nullptr;
    --s;
    return r < s->end() ? &*s : nullptr;
}

std::uint8_t TSpectrogramRows::at(std::int64_t r, std::size_t band) const
{
    const TSegment* s = segmentOf(r);
    return s ? s->rows.at(static_cast<std::size_t>(r - s->first), band) : std::uint8_t{0};
}

std::span<std::uint8_t> TSpectrogramRows::row(std::int64_t r)
{
    const TSegment* s = segmentOf(r);
    if (!s)
        return {};
    return const_cast<TSegment*>(s)->rows.row(static_cast<std::size_t>(r - s->first));
}

void TSpectrogramRows::decimate()
{
    for (TSegment& s : segments_) {
        s.rows.decimateByTenInto(s.zoom10);
        s.zoom10.decimateByTenInto(s.zoom100);
        s.zoom100.decimateByTenInto(s.zoom1000);
    }
}

void TSpectrogramRows::maximumOverRows(std::int64_t first, std::int64_t last, std::span<std::uint8_t> out) const
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    auto s = std::upper_bound(segments_.begin(), segments_.end(), first,
                              [](std::int64_t row, const TSegment& segment) { return row < segment.first; });
    if (s != segments_.begin())
        --s;
    for (; s != segments_.end() && s->first <= last; ++s) {
        if (s->end() <= first)
            continue;
        s->pyramid().raiseToMaximumOverRows(std::max(first, s->first) - s->first, std::min(last, s->end() - 1) - s->first,
                                            out);
    }
}

} // namespace snv
