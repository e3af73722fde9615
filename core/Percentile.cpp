#include "core/Percentile.h"

namespace snv {

namespace {
constexpr TAlphaColor curveBlue = 0xFF1C355E;
constexpr TAlphaColor curveRed = 0xFFFF595A;
} // namespace

const std::array<std::pair<TPercentile, TAlphaColor>, 6> percentileColours = {{
    {TPercentile::L1, curveBlue},
    {TPercentile::L5, curveBlue},
    {TPercentile::L50, curveBlue},
    {TPercentile::L95, curveBlue},
    {TPercentile::L99, curveBlue},
    {TPercentile::Leq, curveRed},
}};

const std::array<std::pair<TPercentile, TPenStyle>, 6> percentilePenStyles = {{
    {TPercentile::L1, TPenStyle::Dot},
    {TPercentile::L5, TPenStyle::Dash},
    {TPercentile::L50, TPenStyle::Solid},
    {TPercentile::L95, TPenStyle::Dash},
    {TPercentile::L99, TPenStyle::Dot},
    {TPercentile::Leq, TPenStyle::Solid},
}};

std::string percentileName(TPercentile p, TMedium medium)
{
    static constexpr std::array<const char*, percentileCount> water = {
        "RMS", "Max RMS", "Min RMS", "99%", "95%", "90%", "50%", "10%", "5%", "1%"};
    static constexpr std::array<const char*, percentileCount> air = {
        "Leq", "Max Leq", "Min Leq", "L1", "L5", "L10", "L50", "L90", "L95", "L99"};
    const int i = ord(p);
    if (i < 0 || i >= percentileCount)
        return {};
    switch (medium) {
    case TMedium::Water: return water[static_cast<std::size_t>(i)];
    case TMedium::Air: return air[static_cast<std::size_t>(i)];
    }
    return {};
}

int percentileNumber(TPercentile p)
{
    switch (p) {
    case TPercentile::L1: return 1;
    case TPercentile::L5: return 5;
    case TPercentile::L10: return 10;
    case TPercentile::L50: return 50;
    case TPercentile::L90: return 90;
    case TPercentile::L95: return 95;
    case TPercentile::L99: return 99;
    default: return -1;
    }
}

} // namespace snv
