#pragma once

#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "core/Progress.h"
#include "core/WAVTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace snv {

// Stateless helpers used throughout the program.
class THelper {
public:
    // Decibels, single precision results; NaN passes through.
    static float dB10(double x);
    static float dB20(double x);
    static double undB10(float x);
    static double undB20(float x);

    // Shortest general text with '.' whatever the locale.
    static std::string floatToStrPnt(double value);
    // Trims, reads the first ',' as '.', converts; throws EConvertError.
    // Accepts the texts "NAN", "INF" and "-INF" that floatToStrPnt writes.
    static double strAnyToFloat(std::string_view text);
    // True when the trimmed text, first ',' read as '.', is a decimal number.
    static bool isFloat(std::string_view text);
    // isFloat and the value equals its whole part.
    static bool isInt(std::string_view text);
    // Rounded to one decimal, halves to even; NaN for NaN and infinities.
    static double round1(double value);
    // Index of the first element equal to text ignoring case, -1 when none.
    static int CaseOfText(std::string_view text, std::span<const std::string> options);
    // 1-based position of the last occurrence of c, -1 when none.
    static int InstrRev(std::string_view text, char c);

    // Time differences, taken in whole milliseconds, never negative.
    static double millisBetween(TDateTime t1, TDateTime t2);
    static double secsBetween(TDateTime t1, TDateTime t2);
    static double minutesBetween(TDateTime t1, TDateTime t2);
    static double hoursBetween(TDateTime t1, TDateTime t2);
    static double daysBetween(TDateTime t1, TDateTime t2);
    // Start of period ind (0 the first) of a series of period dt seconds.
    static TDateTime indexToOverallTime(std::int64_t ind, double dt, TDateTime startTime);
    static TDateTimeDynArray indicesToOverallTimes(std::span<const std::int32_t> indices, double dt,
                                                   TDateTime startTime);
    static TDateTime secsRoundToNearest(TDateTime t, double step);
    static TDateTime secsRoundUpToNearest(TDateTime t, double step);
    static bool dateIsNull(TDateTime date);

    // Files.  Each writer replaces the file through a temporary file in the
    // same folder, so a failed write leaves the old file whole; failures
    // throw EFileError.
    static bool writeStringToFile(const std::string& fileName, const std::string& text);
    // Writes text + CRLF as 7-bit ASCII, each other character as '?'.
    static bool writeStringToStreamFile(const std::string& fileName, const std::string& text);
    // Whole file as 7-bit ASCII, each byte above 127 as '?'.
    static std::string readFileToString(const std::string& fileName);
    // Names of all entries of the folder, "." and ".." included.
    static std::vector<std::string> GetFilenamesInDir(const std::string& path);
    // The user's data folder (XDG_DATA_HOME or ~/.local/share), no trailing '/'.
    static std::string GetLocalAppDataPath();

    static std::int64_t nextPow2(std::int64_t value);
    static bool linearRegression(std::span<const std::pair<double, double>> points, double& m,
                                 double& c);
};

// Array and sample helpers.
std::vector<double> copyDoubleArray(std::span<const double> values);
void fillDoubleArray(std::span<double> values, double value);
void smallIntsToSingles(std::span<const std::int16_t> samples, std::vector<float>& out,
                        IProgress* progress = nullptr);
void integersToSingles(std::span<const std::int32_t> samples, std::vector<float>& out,
                       IProgress* progress = nullptr);
void integer24sToSingles(std::span<const TInteger24> samples, std::vector<float>& out,
                         IProgress* progress = nullptr);

// Halves to the even neighbour, as every rounding in the program does.
inline double roundHalfEven(double x);
// The nearest multiple of ten, halves to even (45 gives 40, 55 gives 60).
inline double roundToTens(double x);

} // namespace snv

#include <cmath>

inline double snv::roundHalfEven(double x)
{
    return std::nearbyint(x);
}

inline double snv::roundToTens(double x)
{
    return roundHalfEven(x / 10) * 10;
}
