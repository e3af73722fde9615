#pragma once

#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "core/Progress.h"
#include "core/Tag.h"
#include "core/TimeRange.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace snv {

class THydrophones;

// The step text shown while tags are written into the level files.
inline constexpr const char* updatingLevFilesText = "Updating LVX files.";
inline constexpr const char* tagsOverlapMessage = "Tags cannot overlap";
inline constexpr const char* noLevFileForTagMessage =
    "No level file lies in the selected time: no tag was added.";

// A tag of the project's list as a window holds on to it: its place in the
// list and its times.  It never points into the list, so removing tags or
// clearing the list leaves nothing dangling; resolve tells whether the tag is
// still there and where.
struct TTagRef {
    std::size_t index = 0;
    TDateTime startTime = 0;
    TDateTime endTime = 0;

    static TTagRef of(const TTagList& tags, std::size_t index);
    // The tag's current index: the remembered one when it still holds a tag
    // of these times, else the first tag of these times; none when gone.
    std::optional<std::size_t> resolve(const TTagList& tags) const;
};

// The parts of a tag the tag dialog changes.
struct TTagText {
    std::string name;
    std::string comment;
    bool exclude = false;
};

// Empty when a tag may be added over the selection; else the message saying
// why not: no selection, no calibrated recorder, an overlap with an existing
// tag ("Tags cannot overlap") or no level file meeting the selection.
std::string addTagRefusal(const THydrophones& project, const TTimeRange& selection);

// The tags that adding text over the selection makes: one per level file
// meeting the selection (recorders in project order, files in the order they
// were added), each covering the part of the selection that lies in its file,
// to the millisecond (level files keep a tag's times so).
std::vector<TTag> tagsForSelection(const THydrophones& project, const TTimeRange& selection, const TTagText& text);

// The outcome of a tag change: the indices of the added tags (empty for an
// edit or delete), and the message when nothing changed or a level file
// could not be written.
struct TTagChange {
    bool changed = false;
    std::vector<std::size_t> added;
    std::string message;
};

// Adds the tags of tagsForSelection to the project and writes them into the
// level files that meet the selection.  Refused (nothing added) with the
// message of addTagRefusal.
TTagChange addTag(THydrophones& project, const TTimeRange& selection, const TTagText& text,
                  IProgress* progress = nullptr);
// Changes the name, comment and exclusion of a tag, never its times, and
// rewrites the level files that meet it.
TTagChange editTag(THydrophones& project, const TTagRef& tag, const TTagText& text, IProgress* progress = nullptr);
// Removes a tag and rewrites the level files that met it.
TTagChange deleteTag(THydrophones& project, const TTagRef& tag, IProgress* progress = nullptr);

// Rewrites the level files meeting the range with the project's tags and
// their recorder's calibration.  Empty on success, else the failures, one a
// line (the other files are still written).
std::string saveTags(THydrophones& project, const TTimeRange& range, IProgress* progress = nullptr);
// Rewrites every level file of the project; step text updatingLevFilesText.
std::string saveAllTags(THydrophones& project, IProgress* progress = nullptr);

// ---- Texts ---------------------------------------------------------------------------

// "yy/mm/dd hh:nn - name", with " (Excluded)" for an excluded tag.
std::string tagListText(const TTag& tag, const TFormatSettings& format = TFormatSettings{});

struct TTagListEntry {
    std::string text;
    std::size_t tagIndex = 0;
};
// One entry per tag, sorted by text.
std::vector<TTagListEntry> tagListEntries(const TTagList& tags, const TFormatSettings& format = TFormatSettings{});
// The entry of a tag index; none when the list has no such entry.
std::optional<std::size_t> entryOfTag(const std::vector<TTagListEntry>& entries, std::size_t tagIndex);

// The hint over the level chart at a time within a tag: the time
// ("yyyy/mm/dd hh:nn:ss"), the tag's name and "(Excluded) " + comment or the
// comment alone, one a line.
std::string tagHintText(const TTag& tag, TDateTime pointerTime, const TFormatSettings& format = TFormatSettings{});

// The first tag that contains the time.
std::optional<std::size_t> tagIndexAtTime(const TTagList& tags, TDateTime time);

} // namespace snv
