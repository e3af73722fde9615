#pragma once

#include <cstdint>

namespace snv {

// The first of n items spread evenly over w columns that column x covers:
// Floor(x n / w), in integers.  In floating point x / w * n falls a hair
// short of a whole number at some columns (29 / 100 * 100 is 28.99...) and
// names the item before.  w > 0.
inline std::int64_t firstItemOfColumn(std::int64_t x, std::int64_t w, std::int64_t n)
{
    const __int128 product = static_cast<__int128>(x) * n;
    __int128 item = product / w;
    if (product % w != 0 && (product < 0) != (w < 0))
        --item;
    return static_cast<std::int64_t>(item);
}

} // namespace snv
