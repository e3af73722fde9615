#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace snv {

// A colour as four floats from 0 to 1: red, green, blue and opacity.
struct TAlphaColorF {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    bool operator==(const TAlphaColorF&) const = default;
};

// The colour as 0xAARRGGBB, each part rounded to a byte.
inline std::uint32_t argbOf(const TAlphaColorF& c)
{
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The colour of 0xAARRGGBB, each byte divided by 255.
inline TAlphaColorF alphaColorOf(std::uint32_t argb)
{
    const auto part = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
    return {part(16), part(8), part(0), part(24)};
}

} // namespace snv
