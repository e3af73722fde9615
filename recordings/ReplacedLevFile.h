#pragma once

#include "core/Tag.h"
#include "recordings/TempCalibration.h"

#include <cstddef>
#include <string>
#include <vector>

namespace snv {

class THydrophone;
class TLevFile;

// A recording processed again recomputes its levels; the tags and the
// calibration the user gave its previous level file are not to be thrown
// away with them.

// What the previous level file held for the new one.
struct TCarriedOver {
    std::vector<TTag> tags;       // its tags that meet the new file's span
    TTempCalibration calibration; // its calibration, when the new file took it
    std::string notCarried;       // what of it was not carried and why; empty when nothing was left
};

// Before the new file replaces the one at its LVXFilename, and before its
// recorder takes it.  Only a file of the same recording and channel hands
// its work on: the old file's embedded calibration and calibration file name
// go to the new file when it carries no calibration, so its recorder adopts
// the calibration as it would on opening the old file.  What of the old file
// can be read is carried (a file torn in its levels keeps its tags and
// calibration); a missing file carries nothing.
TCarriedOver carryOverReplacedLevFile(TLevFile& newFile);

// What was kept once the recorder took the new file.
struct TKeptWork {
    std::size_t tags = 0;     // tags added to the project
    bool calibration = false; // the recorder holds the old file's calibration
    std::string notKept;      // as TCarriedOver::notCarried
};

// The carried tags enter the project's tags (those already there not again,
// as when the old file is opened), so the new file is written with them.
TKeptWork keepCarriedOver(const TCarriedOver& carried, const THydrophone& recorder, TTagList& projectTags);

// The processing panel's text while the new file is written: "Writing LVX
// file", and what it keeps of the file it replaces, e.g. "Writing LVX file,
// keeping 2 tags and the calibration" (short enough for the panel), then
// what it could not keep, e.g. "; the file it replaces could not be read".
std::string writingLevFileText(const TKeptWork& kept);

} // namespace snv
