#pragma once

#include "core/Medium.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace snv {

// The ten level statistics the user sees.  "Ln" is the level exceeded n % of
// the time.
enum class TPercentile { Leq = 0, MaxLeq, MinLeq, L1, L5, L10, L50, L90, L95, L99 };

inline constexpr int percentileCount = 10;

inline constexpr std::array<TPercentile, percentileCount> allPercentiles = {
    TPercentile::Leq, TPercentile::MaxLeq, TPercentile::MinLeq, TPercentile::L1,  TPercentile::L5,
    TPercentile::L10, TPercentile::L50,    TPercentile::L90,    TPercentile::L95, TPercentile::L99};

constexpr int ord(TPercentile p) { return static_cast<int>(p); }

// A set of statistics.
class TPercentiles {
public:
    constexpr TPercentiles() = default;
    constexpr TPercentiles(std::initializer_list<TPercentile> members)
    {
        for (TPercentile p : members)
            include(p);
    }
    constexpr bool contains(TPercentile p) const { return (bits_ >> ord(p)) & 1u; }
    constexpr void include(TPercentile p) { bits_ |= 1u << ord(p); }
    constexpr void exclude(TPercentile p) { bits_ &= ~(1u << ord(p)); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TPercentiles&) const = default;

private:
    std::uint16_t bits_ = 0;
};

// One value per statistic, indexed by ordinal.
using TPercentileResult = std::array<double, percentileCount>;

// The statistic's name in the medium: in water the share of time the level
// is below it ("99%" for L1) and "RMS" names; in air "L1" and "Leq" names.
// Empty for a medium that is neither.
std::string percentileName(TPercentile p, TMedium medium);

// 1, 5, 10, 50, 90, 95, 99 for L1 ... L99; -1 for Leq, MaxLeq and MinLeq.
int percentileNumber(TPercentile p);

// Colours are 32-bit ARGB values (0xAARRGGBB).
using TAlphaColor = std::uint32_t;

enum class TPenStyle { Solid, Dash, Dot, DashDot };

// How percentile curves are drawn, in drawing order: L1, L5, L50, L95, L99,
// Leq.  The other statistics have no entry.
extern const std::array<std::pair<TPercentile, TAlphaColor>, 6> percentileColours;
extern const std::array<std::pair<TPercentile, TPenStyle>, 6> percentilePenStyles;

} // namespace snv
