#pragma once

#include <QColor>

#include <cstdint>

namespace snv {

// The program's chart and grid colours, as 32-bit ARGB values.
inline constexpr std::uint32_t houseSeriesColour = 0xFF0065A1;    // series fill and line
inline constexpr std::uint32_t houseHoverColour = 0xFF00A19B;     // hover, right and top axes, alternative line
inline constexpr std::uint32_t houseFrameColour = 0xFF1C355E;     // axes, frames and text
inline constexpr std::uint32_t houseBackgroundColour = 0xFFFFFFFF; // chart and legend background

inline QColor argbColour(std::uint32_t argb)
{
    return QColor::fromRgba(argb);
}

} // namespace snv
