#pragma once

namespace snv {

// A colour as four floats from 0 to 1: red, green, blue and opacity.
struct TAlphaColorF {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    bool operator==(const TAlphaColorF&) const = default;
};

} // namespace snv
