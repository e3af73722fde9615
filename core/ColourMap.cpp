#include "core/ColourMap.h"

#include "core/Helper.h"
#include "core/TextCase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace snv {

namespace {

int channel(TAlphaColor colour, int shift) { return static_cast<int>((colour >> shift) & 0xFFu); }

TAlphaColor interpolate(TAlphaColor from, TAlphaColor to, double t)
{
    TAlphaColor result = opaqueBlack;
    for (const int shift : {16, 8, 0}) {
        const int c0 = channel(from, shift);
        const int c1 = channel(to, shift);
        const int c = c0 + static_cast<int>(roundHalfEven((c1 - c0) * t));
        result |= static_cast<TAlphaColor>(std::clamp(c, 0, 255)) << shift;
    }
    return result;
}

bool stopBefore(const TColourStop& a, const TColourStop& b) { return a.stop < b.stop; }

struct TBuiltInMap {
    const char* name;
    std::vector<std::pair<double, TAlphaColor>> stops;
};

std::vector<TBuiltInMap> builtInMaps()
{
    return {
        {"ROYGBIV",
         {{0, opaqueRGB(238, 130, 238)}, {0.18, opaqueRGB(75, 0, 130)}, {0.36, opaqueRGB(0, 0, 255)},
          {0.52, opaqueRGB(0, 255, 0)}, {0.6, opaqueRGB(255, 255, 0)}, {0.82, opaqueRGB(255, 165, 0)},
          {1, opaqueRGB(255, 0, 0)}}},
        {"Palette 1",
         {{0, opaqueRGB(26, 24, 52)}, {0.14, opaqueRGB(21, 69, 78)}, {0.28, opaqueRGB(43, 111, 57)},
          {0.42, opaqueRGB(116, 122, 50)}, {0.56, opaqueRGB(193, 121, 111)}, {0.7, opaqueRGB(211, 143, 197)},
          {0.85, opaqueRGB(194, 193, 242)}, {1, opaqueRGB(206, 235, 239)}}},
        {"Palette 2",
         {{0, opaqueRGB(44, 30, 61)}, {0.14, opaqueRGB(81, 49, 94)}, {0.28, opaqueRGB(224, 177, 180)},
          {0.42, opaqueRGB(154, 91, 136)}, {0.56, opaqueRGB(183, 116, 149)}, {0.7, opaqueRGB(118, 68, 118)},
          {0.85, opaqueRGB(207, 145, 163)}, {1, opaqueRGB(237, 209, 203)}}},
        {"Greyscale", {{0, opaqueRGB(0, 0, 0)}, {1, opaqueRGB(255, 255, 255)}}},
    };
}

} // namespace

void TColourMap::add(double stop, TAlphaColor colour)
{
    const TColourStop added{stop, colour};
    stops_.insert(std::upper_bound(stops_.begin(), stops_.end(), added, stopBefore), added);
}

void TColourMap::doSort() { std::stable_sort(stops_.begin(), stops_.end(), stopBefore); }

TAlphaColor TColourMap::colour(double val) const
{
    const std::size_t n = stops_.size();
    if (n == 0) {
        return opaqueBlack;
    }
    if (n == 1) {
        return stops_.front().colour;
    }
    if (val <= stops_.front().stop) {
        return opaqueWhite;
    }
    if (val >= stops_.back().stop) {
        return stops_.back().colour;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TColourStop& lower = stops_[i];
        const TColourStop& upper = stops_[i + 1];
        if (val == lower.stop) {
            return lower.colour;
        }
        if (lower.stop < val && val < upper.stop) {
            const double t = (val - lower.stop) / (upper.stop - lower.stop);
            return interpolate(lower.colour, upper.colour, t);
        }
    }
    return opaqueBlack; // NaN brackets nowhere
}

TColourMap TColourMap::reverse() const
{
    TColourMap reversed(name + " reverse");
    for (const TColourStop& s : stops_) {
        reversed.add(1 - s.stop, s.colour);
    }
    return reversed;
}

TColourMaps TColourMap::defaultColourMaps()
{
    TColourMaps maps;
    for (const TBuiltInMap& builtIn : builtInMaps()) {
        TColourMap map(builtIn.name);
        for (const auto& [stop, colour] : builtIn.stops) {
            map.add(stop, colour);
        }
        maps.add(map.reverse());
        maps.add(std::move(map));
    }
    return maps;
}

void TColourMaps::add(TColourMap map)
{
    std::string key = map.name;
    maps_.insert_or_assign(std::move(key), std::move(map));
}

const TColourMap* TColourMaps::find(const std::string& name) const
{
    const auto it = maps_.find(name);
    return it == maps_.end() ? nullptr : &it->second;
}

std::vector<std::string> TColourMaps::sortedKeyList() const
{
    std::vector<std::string> names;
    names.reserve(maps_.size());
    for (const auto& entry : maps_) {
        names.push_back(entry.first);
    }
    // std::map already orders exactly, so a stable sort on the folded names
    // leaves names that differ only in case in a fixed order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return toLowerAscii(a) < toLowerAscii(b);
    });
    return names;
}

TColourMapChoice TColourMaps::comboBoxChoice() const
{
    TColourMapChoice choice;
    choice.names = sortedKeyList();
    if (choice.names.empty()) {
        return choice;
    }
    const auto it = std::find(choice.names.begin(), choice.names.end(), "ROYGBIV");
    choice.selectedIndex = it == choice.names.end() ? 0 : static_cast<int>(it - choice.names.begin());
    return choice;
}

} // namespace snv
