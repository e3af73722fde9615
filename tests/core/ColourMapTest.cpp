#include "core/ColourMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace snv;

namespace {

const double colourMapNotANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

struct Sample {
    std::string map;
    double value;
    TAlphaColor expected;
};

} // namespace

// Expected colours worked by hand from the stop tables: channel = c0 +
// round((c1 - c0) * t), halves to even.
TEST(ColourMap, BuiltInMapsAtEndsStopsAndBetween)
{
    const TColourMaps maps = TColourMap::defaultColourMaps();
    const std::vector<Sample> samples = {
        // Greyscale: 127.5 -> 128, 63.75 -> 64, 31.875 -> 32.
        {"Greyscale", 0.5, 0xFF808080},
        {"Greyscale", 0.25, 0xFF404040},
        {"Greyscale", 0.125, 0xFF202020},
        // At or below the first stop: white, not the first stop's black.
        {"Greyscale", 0, 0xFFFFFFFF},
        {"Greyscale", -1, 0xFFFFFFFF},
        {"Greyscale", -inf, 0xFFFFFFFF},
        {"Greyscale", 1, 0xFFFFFFFF},
        {"Greyscale", 2, 0xFFFFFFFF},
        {"Greyscale", inf, 0xFFFFFFFF},
        {"Greyscale", colourMapNotANumber, 0xFF000000},
        // Reverse: white at 0 (as every map), black at 1; 255 + round(-63.75) = 191.
        {"Greyscale reverse", 1, 0xFF000000},
        {"Greyscale reverse", 0.25, 0xFFBFBFBF},
        {"Greyscale reverse", 0, 0xFFFFFFFF},
        // ROYGBIV: on a stop, its colour; 0.4 lies a quarter of the way from
        // (0,0,255) at 0.36 to (0,255,0) at 0.52.
        {"ROYGBIV", 0.52, 0xFF00FF00},
        {"ROYGBIV", 0.18, 0xFF4B0082},
        {"ROYGBIV", 0.4, 0xFF0040BF},
        {"ROYGBIV", 1, 0xFFFF0000},
        {"ROYGBIV", 0, 0xFFFFFFFF},
        {"ROYGBIV reverse", 1, 0xFFEE82EE},
        // Palette 1 at 0.056: t = 0.4 from (26,24,52) to (21,69,78): -2, 18, 10.4.
        {"Palette 1", 0.056, 0xFF182A3E},
        {"Palette 1", 0.7, 0xFFD38FC5},
        // Palette 2 at 0.99: t = 14/15 from (207,145,163) to (237,209,203):
        // 28, 59.73, 37.33.
        {"Palette 2", 0.99, 0xFFEBCDC8},
        {"Palette 2", 1, 0xFFEDD1CB},
        // Palette 2 reverse at 0.15: the stop made from 0.85.
        {"Palette 2 reverse", 1 - 0.85, 0xFFCF91A3},
    };
    for (const Sample& s : samples) {
        const TColourMap* map = maps.find(s.map);
        ASSERT_NE(map, nullptr) << s.map;
        EXPECT_EQ(map->colour(s.value), s.expected) << s.map << " at " << s.value << std::hex
                                                    << " gave " << map->colour(s.value);
    }
}

TEST(ColourMap, InterpolationRoundsHalvesToEvenAndIsOpaque)
{
    TColourMap map("test");
    map.add(1, 0x80020A06); // alpha 0x80, red 2, green 10, blue 6
    map.add(0, 0x00000000);
    // At 0.25: 0.5, 2.5, 1.5 -> 0, 2, 2.  At 0.75: 1.5, 7.5, 4.5 -> 2, 8, 4.
    EXPECT_EQ(map.colour(0.25), 0xFF000202u);
    EXPECT_EQ(map.colour(0.75), 0xFF020804u);
    // The last stop's colour itself, alpha and all.
    EXPECT_EQ(map.colour(1), 0x80020A06u);
}

TEST(ColourMap, MapsWithoutStopsOrWithOne)
{
    const TColourMap empty("empty");
    TColourMap single("single");
    single.add(0.3, 0xFF123456);
    for (const double v : {0.0, 0.3, 0.7, 1.0, -5.0, colourMapNotANumber}) {
        EXPECT_EQ(empty.colour(v), 0xFF000000u) << v;
        EXPECT_EQ(single.colour(v), 0xFF123456u) << v;
    }
    EXPECT_EQ(empty.noDataColour, 0xFFFFFFFFu);
}

TEST(ColourMap, StopsStayInOrderAndReverseMirrorsThem)
{
    TColourMap map("Mine");
    map.add(0.8, 3);
    map.add(0.1, 1);
    map.add(0.5, 2);
    map.doSort();
    ASSERT_EQ(map.stops().size(), 3u);
    EXPECT_EQ(map.stops()[0].colour, 1u);
    EXPECT_EQ(map.stops()[2].colour, 3u);

    const TColourMap reversed = map.reverse();
    EXPECT_EQ(reversed.name, "Mine reverse");
    ASSERT_EQ(reversed.stops().size(), 3u);
    EXPECT_DOUBLE_EQ(reversed.stops()[0].stop, 1 - 0.8);
    EXPECT_EQ(reversed.stops()[0].colour, 3u);
    EXPECT_DOUBLE_EQ(reversed.stops()[2].stop, 1 - 0.1);
    EXPECT_EQ(reversed.stops()[2].colour, 1u);
}

TEST(ColourMaps, BuiltInNamesSortedForTheComboBox)
{
    const TColourMaps maps = TColourMap::defaultColourMaps();
    EXPECT_EQ(maps.count(), 8u);
    const std::vector<std::string> expected = {"Greyscale", "Greyscale reverse", "Palette 1",
                                               "Palette 1 reverse", "Palette 2", "Palette 2 reverse",
                                               "ROYGBIV", "ROYGBIV reverse"};
    EXPECT_EQ(maps.sortedKeyList(), expected);
    const TColourMapChoice choice = maps.comboBoxChoice();
    EXPECT_EQ(choice.names, expected);
    EXPECT_EQ(choice.selectedIndex, 6);
    for (const auto& name : expected) {
        EXPECT_EQ(maps.find(name)->noDataColour, 0xFFFFFFFFu) << name;
    }
}

TEST(ColourMaps, SortIgnoresCaseAndSelectsTheFirstWithoutROYGBIV)
{
    TColourMaps maps;
    EXPECT_EQ(maps.comboBoxChoice().selectedIndex, -1);
    maps.add(TColourMap("beta"));
    maps.add(TColourMap("Alpha"));
    maps.add(TColourMap("Gamma"));
    EXPECT_EQ(maps.sortedKeyList(), (std::vector<std::string>{"Alpha", "beta", "Gamma"}));
    EXPECT_EQ(maps.comboBoxChoice().selectedIndex, 0);
    EXPECT_EQ(maps.find("alpha"), nullptr);
}
