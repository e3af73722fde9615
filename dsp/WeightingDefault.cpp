#include "dsp/WeightingDefault.h"

namespace snv {

namespace {

constexpr TMedium Air = TMedium::Air;
constexpr TMedium Water = TMedium::Water;

} // namespace

// clang-format off
const std::array<TWeightingDefault, 10> weightingDefaults = {{
    {"Unweighted", Air,   false, "",             true,  "Linear (unweighted)",            "dB",  " Linear", 0,   0, 0,    0,   0,    0,   0, 0},
    {"Unweighted", Water, false, "",             true,  "Linear (unweighted)",            "dB",  " Linear", 0,   0, 0,    0,   0,    0,   0, 0},
    {"NOAA-LF",    Water, true,  "MarineMammal", false, "Low Freq Cetaceans (NOAA 2018)", "dB",  "Preset",  1,   2, 0.2,  19,  0.13, 179, 0, 0},
    {"NOAA-MF",    Water, true,  "MarineMammal", false, "Mid Freq Cetaceans (NOAA 2018)", "dB",  "Preset",  1.6, 2, 8.8,  110, 1.2,  177, 0, 0},
    {"NOAA-HF",    Water, true,  "MarineMammal", false, "Hi Freq Cetaceans (NOAA 2018)",  "dB",  "Preset",  1.8, 2, 12,   140, 1.36, 152, 0, 0},
    {"NOAA-PW",    Water, true,  "MarineMammal", false, "Phocid Pinnipeds (NOAA 2018)",   "dB",  "Preset",  1,   2, 1.9,  30,  0.75, 180, 0, 0},
    {"NOAA-OW",    Water, true,  "MarineMammal", false, "Otariid Pinnipeds (NOAA 2018)",  "dB",  "Preset",  2,   2, 0.94, 25,  0.64, 198, 0, 0},
    {"NOAA-SI",    Water, true,  "MarineMammal", false, "Sirenians (NOAA 2018)",          "dB",  "Preset",  1.8, 2, 4.3,  25,  2.62, 182, 0, 0},
    {"A",          Air,   true,  "A",            false, "A",                              "dBA", "Preset",  0,   0, 0,    0,   0,    0,   0, 0},
    {"C",          Air,   true,  "C",            false, "C",                              "dBC", "Preset",  0,   0, 0,    0,   0,    0,   0, 0},
}};
// clang-format on

} // namespace snv
