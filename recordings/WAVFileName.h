#pragma once

#include "recordings/WAVInfo.h"

#include <string>

namespace snv {

// Reads the recorder id and start time from a recording's path.  The path is
// split at '/', '\', '.' and '_'; the parts before the extension are tried as
//   A  <id> <yyyymmddhhnnss>  or  <id> <yymmddhhnnss>
//   B  <id> <yyyy-mm-dd> <hh-nn-ss>  (any characters between the fields)
//   C  <id> <yyyymmdd> <hhnnss>
// in that order; every pattern that matches sets hydrophoneID and startTime,
// so a later match replaces an earlier one.  First sets activeChannel 0, an
// empty id and the missing start time.  Digits that give no valid date and
// time (month 13, hour 25) do not match.
bool hydrophoneFromFilename(const std::string& path, TWAVInfo& info);

} // namespace snv
