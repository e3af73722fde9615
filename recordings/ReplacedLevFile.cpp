#include "recordings/ReplacedLevFile.h"

#include "recordings/Hydrophone.h"
#include "recordings/LevFile.h"

#include <optional>

namespace snv {

TCarriedOver carryOverReplacedLevFile(TLevFile& newFile)
{
    TCarriedOver carried;
    const std::optional<TLevFileUserWork> old = TLevFile::readUserWork(newFile.LVXFilename);
    if (!old)
        return carried;
    for (const TTag& tag : old->tags)
        if (newFile.meetsTag(tag))
            carried.tags.push_back(tag);
    if (old->calibration.isOK() && !newFile.tempCalibration.isOK()) {
        newFile.tempCalibration = old->calibration;
        if (newFile.CALFileName.empty())
            newFile.CALFileName = old->CALFileName;
        carried.calibration = old->calibration;
    }
    return carried;
}

TKeptWork keepCarriedOver(const TCarriedOver& carried, const THydrophone& recorder, TTagList& projectTags)
{
    TKeptWork kept;
    kept.tags = projectTags.addStored(carried.tags);
    kept.calibration = carried.calibration.isOK() && recorder.calibration.actualLevel == carried.calibration.actualLevel &&
                       recorder.calibration.wavFileLevel == carried.calibration.wavFileLevel;
    return kept;
}

std::string writingLevFileText(const TKeptWork& kept)
{
    std::string what;
    if (kept.tags > 0)
        what = kept.tags == 1 ? "1 tag" : std::to_string(kept.tags) + " tags";
    if (kept.calibration)
        what += std::string(what.empty() ? "" : " and ") + "the calibration";
    return what.empty() ? "Writing LVX file" : "Writing LVX file, keeping " + what;
}

} // namespace snv
