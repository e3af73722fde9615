/*
 * Carries the user's tags and calibration from a level file about to be overwritten into the file
 * replacing it, and reports what survived. carryOverReplacedLevFile reads the old user work at the
 * new file's LVXFilename before it is replaced, and moves what belongs to the same recording and
 * channel into the new file and a TCarriedOver. After the recorder takes the new file,
 * keepCarriedOver adds the tags to the project and checks whether the recorder holds the carried
 * calibration. writingLevFileText turns that TKeptWork into the panel text.
 */
#include "recordings/ReplacedLevFile.h"

#include "core/TextCase.h"
#include "recordings/Hydrophone.h"
#include "recordings/LevFile.h"

#include <optional>
#include <string_view>

namespace snv {

namespace {

// The name after the last '/' or backslash: level files written on another system
// name their recording with its separators.
std::string_view recordingName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    // "D:\\survey\\a.wav" gives "a.wav"; a path with no separator is returned whole.
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The old file's levels are of the new file's recording and channel: the
// recording's name is compared, not its folder, so that a survey moved to
// another disk is the same survey.
bool ofTheSameRecording(const TLevFileUserWork& old, const TLevFile& newFile)
{
    const std::string_view name = recordingName(old.WAVFilename);
    // An empty recording name or an old file with no channel never counts as the same recording.
    return !name.empty() && equalsIgnoreCase(name, recordingName(newFile.WAVFilename)) && old.channel &&
           *old.channel == newFile.channel;
}

} // namespace

TCarriedOver carryOverReplacedLevFile(TLevFile& newFile)
{
    TCarriedOver carried;
    const TLevFileUserWorkRead read = TLevFile::readUserWork(newFile.LVXFilename);
    // Reading goes on: the work read, when there is any, can still be carried.
    if (read.unreadable)
        carried.notCarried = "the file it replaces could not be read";
    const std::optional<TLevFileUserWork>& old = read.work;
    if (!old)
        return carried;
    if (!old->whole)
        carried.notCarried = "part of the file it replaces could not be read";
    if (!ofTheSameRecording(*old, newFile)) {
        // A different recording is only reported when a wholly read old file had tags or a
        // calibration to lose.
        if (old->whole && (!old->tags.empty() || old->calibration.isOK()))
            carried.notCarried = "the file it replaces is of another recording or channel";
        return carried;
    }
    for (const TTag& tag : old->tags)
        if (newFile.meetsTag(tag))
            carried.tags.push_back(tag);
    // A calibration the new file already carries wins over the old one.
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
    kept.notKept = carried.notCarried;
    kept.tags = projectTags.addStored(carried.tags);
    // Both levels are compared to confirm the recorder really adopted the carried calibration, not
    // merely that one was carried.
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
    // With 2 tags and the calibration kept: "Writing LVX file, keeping 2 tags and the
    // calibration".
    std::string text = what.empty() ? "Writing LVX file" : "Writing LVX file, keeping " + what;
    if (!kept.notKept.empty())
        text += "; " + kept.notKept;
    return text;
}

} // namespace snv
