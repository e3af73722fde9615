#pragma once

#include "core/SNVObject.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace snv {

inline constexpr std::string_view weightingFileExtension = ".snvw";

// The text of a weighting file's JSON: one line without blanks, 7-bit ASCII
// (other characters as \u escapes, so the file reads back exactly), numbers
// in the general format with '.' and as many significant digits as read back
// to the same value (15 for ordinary values, up to 17), NaN as "NaN".
std::string weightingFileText(const TJSONValue& v);

// The most points a weighting table is read with.  A weighting is evaluated
// at the band centres, a few dozen frequencies; a table far beyond that is no
// weighting anyone made, and would take memory and time out of all
// proportion to read.
inline constexpr std::size_t maxWeightingTablePoints = 100'000;

// A weighting file whose table holds more than maxWeightingTablePoints
// points; what() says so for the user.
class ETooManyWeightingPoints : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON of a weighting file, its bytes above 127 read as '?'; nullopt when
// the text is not JSON.  Throws EFileError when the file cannot be read, and
// ETooManyWeightingPoints, before building anything of the table, when its
// table is too large.
std::optional<TJSONValue> readWeightingJSON(const std::string& fileName);

// <folder>/<weightingLabel>.snvw.  Throws EFileError for a label that is not
// a plain file name (empty, ".", "..", or holding '/' or a NUL).
std::string weightingFilePath(const std::string& folder, const std::string& weightingLabel);

} // namespace snv
