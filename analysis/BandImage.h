#pragma once

#include <cstdint>
#include <vector>

namespace snv {

// A picture the band windows paint as it is: width x height ARGB pixels
// ($AARRGGBB), row by row from the top.  Empty (0 x 0) when there is nothing
// to draw.
struct TBandImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    TBandImage() = default;
    TBandImage(int w, int h, std::uint32_t fill)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill)
    {
    }

    bool empty() const { return pixels.empty(); }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

} // namespace snv
