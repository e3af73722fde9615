#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace snv {

// A 32-bit colour $AARRGGBB, alpha in the highest byte.
using TAlphaColor = std::uint32_t;

inline constexpr TAlphaColor opaqueBlack = 0xFF000000u;
inline constexpr TAlphaColor opaqueWhite = 0xFFFFFFFFu;

inline constexpr TAlphaColor opaqueRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | (TAlphaColor{r} << 16) | (TAlphaColor{g} << 8) | TAlphaColor{b};
}

struct TColourStop {
    double stop = 0;        // position 0 ... 1
    TAlphaColor colour = 0;
};

class TColourMaps;

// A named colour map: colour stops kept in ascending order of position, with
// linear interpolation between them.
class TColourMap {
public:
    explicit TColourMap(std::string name = {}) : name(std::move(name)) {}

    std::string name;
    // For the callers' cells that have no value.
    TAlphaColor noDataColour = opaqueWhite;

    // Adds a stop after any stop at the same position, keeping the order.
    void add(double stop, TAlphaColor colour);
    std::span<const TColourStop> stops() const { return stops_; }

    // The colour of a value scaled to 0 ... 1.  At or below the first stop's
    // position the result is opaque white (so a value of 0 shows as white
    // background), at or above the last stop's the last stop's colour, on a
    // stop its colour, between two stops each of red, green and blue
    // interpolated and rounded (halves to even), alpha opaque.  A NaN and a map
    // without stops give opaque black; a map with one stop gives its colour.
    TAlphaColor colour(double val) const;

    // Sorts the stops by position (stable among equal positions).
    void doSort();

    // The map mirrored: named name + " reverse", a stop at 1 - position for
    // every stop, same colours.
    TColourMap reverse() const;

    // The eight built-in maps: "ROYGBIV", "Palette 1", "Palette 2",
    // "Greyscale", and the reverse of each.
    static TColourMaps defaultColourMaps();

private:
    std::vector<TColourStop> stops_;
};

// The colour map names for a combo box, and the one to select.
struct TColourMapChoice {
    std::vector<std::string> names;
    int selectedIndex = -1; // -1 when there are no names
};

// Colour maps by name.  References to held maps stay valid while the map is
// held.
class TColourMaps {
public:
    // Adds the map under its name, replacing a map of that name.
    void add(TColourMap map);
    // nullptr when no map has that name (names are compared exactly).
    const TColourMap* find(const std::string& name) const;
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    std::size_t count() const { return maps_.size(); }

    // The names, sorted ascending without regard to letter case.
    std::vector<std::string> sortedKeyList() const;
    // The sorted names with "ROYGBIV" selected, or the first name when there is
    // no such map: what the colour map combo boxes are loaded with.
    TColourMapChoice comboBoxChoice() const;

private:
    std::map<std::string, TColourMap> maps_;
};

} // namespace snv
