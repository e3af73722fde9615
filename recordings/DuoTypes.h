#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace snv {

// Level stores of a 01dB/ACOEM measurement folder.  The value names are the
// XML element names of the configuration and the names of the store files.
enum class ACOEMStore {
    LAeq, LBeq, LCeq, LZeq, LAF, LBF, LCF, LZF, LAS, LBS, LCS, LZS, LAI, LBI, LCI, LZI,
    LCPeak, LZPeak, LAFT, LAIT, LAFeq, LBFeq, LCFeq, LZFeq, LASeq, LBSeq, LCSeq, LZSeq,
    LAIeq, LBIeq, LCIeq, LZIeq
};
enum class ACOEMSpectralStore {
    None, OctLeq, OctLF, OctLFeq, OctLS, OctLSeq, OctLeq3, OctLF3, OctLFeq3, OctLS3, OctLSeq3
};
enum class ACOEMWeatherStore {
    AirTemperature, BarometricPressure, RainIntensity, RelativeHumidity, WindDirection, WindSpeed
};
enum class ACOEMParam { RecordingInterval };
enum class ACOEMSignals { SamplingFrequency };
enum class ACOEMMisc { HighPassFilter, InternalMicroCorrection, NoiseCone };

inline constexpr std::array<std::string_view, 32> ACOEMStoreNames{
    "LAeq",  "LBeq",  "LCeq",  "LZeq",  "LAF",   "LBF",   "LCF",   "LZF",
    "LAS",   "LBS",   "LCS",   "LZS",   "LAI",   "LBI",   "LCI",   "LZI",
    "LCPeak", "LZPeak", "LAFT", "LAIT", "LAFeq", "LBFeq", "LCFeq", "LZFeq",
    "LASeq", "LBSeq", "LCSeq", "LZSeq", "LAIeq", "LBIeq", "LCIeq", "LZIeq"};
inline constexpr std::array<std::string_view, 11> ACOEMSpectralStoreNames{
    "None", "OctLeq", "OctLF", "OctLFeq", "OctLS", "OctLSeq",
    "OctLeq3", "OctLF3", "OctLFeq3", "OctLS3", "OctLSeq3"};
inline constexpr std::array<std::string_view, 6> ACOEMWeatherStoreNames{
    "AirTemperature", "BarometricPressure", "RainIntensity",
    "RelativeHumidity", "WindDirection", "WindSpeed"};
inline constexpr std::array<std::string_view, 1> ACOEMParamNames{"RecordingInterval"};
inline constexpr std::array<std::string_view, 1> ACOEMSignalsNames{"SamplingFrequency"};
inline constexpr std::array<std::string_view, 3> ACOEMMiscNames{
    "HighPassFilter", "InternalMicroCorrection", "NoiseCone"};

// A fixed array indexed by an enumeration (or by position).
template <typename Enum, typename T, std::size_t N>
struct TEnumArray : std::array<T, N> {
    using std::array<T, N>::operator[];
    T& operator[](Enum e) { return std::array<T, N>::operator[](static_cast<std::size_t>(e)); }
    const T& operator[](Enum e) const { return std::array<T, N>::operator[](static_cast<std::size_t>(e)); }
};

// Decoded band stores, [band][record].
using TSpectralLevelsArray = std::vector<std::vector<double>>;

} // namespace snv
