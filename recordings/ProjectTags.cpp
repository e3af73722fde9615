/*
 * Adds, edits and deletes the project's tags and writes each change into the level files whose
 * span meets the changed time range, then builds the list and hint texts the tag windows show.
 * Every change edits project.tags first; saveTags then rewrites each file filesMeeting finds for
 * that range, collecting write errors rather than stopping at one. Windows hold a TTagRef (index
 * plus times), which resolve maps back to a current index before an edit or delete. Adding is
 * gated by addTagRefusal, and tagsForSelection clips the selection to each meeting file.
 */
#include "recordings/ProjectTags.h"

#include "recordings/Hydrophones.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace snv {

namespace {

// A level file paired with the recorder holding it, since saveTags writes each file with its own
// recorder's calibration; both point into the project.
struct TFileOfPhone {
    const THydrophone* phone;
    const TLevFile* file;
};

// The level files that meet the range (contain one of its ends or lie inside
// it), recorders in project order: the files levFilesAcrossTimeRange names.
std::vector<TFileOfPhone> filesMeeting(const THydrophones& project, const TTimeRange& range)
{
    std::vector<TFileOfPhone> result;
    for (std::size_t p = 0; p < project.count(); ++p) {
        const THydrophone& phone = project[p];
        // Recorders with no data for the range are passed over without testing their files one by
        // one.
        if (!phone.hasDataForTimeRange(range))
            continue;
        for (const TLevFile& file : phone.levFiles())
            if (file.containsTime(range.startTime) || file.containsTime(range.endTime) ||
                file.isBetween(range.startTime, range.endTime))
                result.push_back({&phone, &file});
    }
    return result;
}

bool usableSelection(const TTimeRange& selection)
{
    return selection.exists();
}

TTimeRange ordered(TTimeRange range)
{
    // The clipping with max and min further down takes startTime as the earlier end, so the range
    // goes through checkReverse first.
    range.checkReverse();
    return range;
}

TTag tagWith(const TTagText& text, TDateTime start, TDateTime end)
{
    TTag tag;
    tag.startTime = start;
    tag.endTime = end;
    tag.name = text.name;
    tag.comment = text.comment;
    tag.exclude = text.exclude;
    return tag;
}

} // namespace

TTagRef TTagRef::of(const TTagList& tags, std::size_t index)
{
    return {index, tags[index].startTime, tags[index].endTime};
}

std::optional<std::size_t> TTagRef::resolve(const TTagList& tags) const
{
    // Times are compared as whole milliseconds, the resolution level files keep tag times at.
    const auto same = [&](const TTag& tag) {
        return dateTimeToMillis(tag.startTime) == dateTimeToMillis(startTime) &&
               dateTimeToMillis(tag.endTime) == dateTimeToMillis(endTime);
    };
    // The remembered index is tried first; otherwise the first tag with the same times is taken,
    // e.g. after an earlier tag is deleted the same tag is found one place lower.
    if (index < tags.size() && same(tags[index]))
        return index;
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (same(tags[i]))
            return i;
    return std::nullopt;
}

std::string addTagRefusal(const THydrophones& project, const TTimeRange& selection)
{
    if (!usableSelection(selection))
        return "Select a time range first.";
    if (!project.anyCalibrated())
        return "No recorder is calibrated: tags can only be added to calibrated recordings.";
    const TTimeRange range = ordered(selection);
    // A probe tag with empty text stands for the ordered selection; only its times matter to the
    // overlap test.
    if (project.tags.overlapsExisting(tagWith({}, range.startTime, range.endTime)))
        return tagsOverlapMessage;
    // The tags are built with empty text only to learn whether any file holds a non-empty slice of
    // the selection.
    if (tagsForSelection(project, range, {}).empty())
        return noLevFileForTagMessage;
    return {};
}

std::vector<TTag> tagsForSelection(const THydrophones& project, const TTimeRange& selection, const TTagText& text)
{
    std::vector<TTag> tags;
    if (!usableSelection(selection))
        return tags;
    const TTimeRange range = ordered(selection);
    const std::int64_t selStart = dateTimeToMillis(range.startTime);
    const std::int64_t selEnd = dateTimeToMillis(range.endTime);
    for (const TFileOfPhone& f : filesMeeting(project, range)) {
        const std::int64_t fileStart = dateTimeToMillis(f.file->startTime);
        const std::int64_t fileEnd = dateTimeToMillis(f.file->endTime());
        // Clipping example: a selection 10:00 to 10:30 over a file 10:10 to 11:00 gives a tag
        // 10:10 to 10:30.
        const std::int64_t start = std::max(selStart, fileStart);
        const std::int64_t end = std::min(selEnd, fileEnd);
        if (start < end) // a file that only touches the selection gets no tag
            tags.push_back(tagWith(text, millisToDateTime(start), millisToDateTime(end)));
    }
    return tags;
}

TTagChange addTag(THydrophones& project, const TTimeRange& selection, const TTagText& text, IProgress* progress)
{
    TTagChange change;
    change.message = addTagRefusal(project, selection);
    if (!change.message.empty())
        return change;
    for (const TTag& tag : tagsForSelection(project, selection, text)) {
        project.tags.add(tag);
        // The index reported for each new tag is the list's last one right after its add.
        change.added.push_back(project.tags.size() - 1);
    }
    change.changed = true;
    // The tags stay in the project even when writing fails; changed is then true and the message
    // holds the failures.
    change.message = saveTags(project, ordered(selection), progress);
    return change;
}

TTagChange editTag(THydrophones& project, const TTagRef& ref, const TTagText& text, IProgress* progress)
{
    TTagChange change;
    const std::optional<std::size_t> index = ref.resolve(project.tags);
    if (!index) {
        change.message = "The tag is no longer in the project.";
        return change;
    }
    TTag& tag = project.tags[*index];
    tag.name = text.name;
    tag.comment = text.comment;
    tag.exclude = text.exclude;
    change.changed = true;
    // An edit keeps the tag's times, so its own span picks the files to rewrite.
    change.message = saveTags(project, TTimeRange(tag.startTime, tag.endTime), progress);
    return change;
}

TTagChange deleteTag(THydrophones& project, const TTagRef& ref, IProgress* progress)
{
    TTagChange change;
    const std::optional<std::size_t> index = ref.resolve(project.tags);
    if (!index) {
        change.message = "The tag is no longer in the project.";
        return change;
    }
    // The range is copied before the remove, after which the tag's storage in the list can no
    // longer be used.
    const TTimeRange range(project.tags[*index].startTime, project.tags[*index].endTime);
    project.tags.remove(&project.tags[*index]);
    change.changed = true;
    change.message = saveTags(project, range, progress);
    return change;
}

std::string saveTags(THydrophones& project, const TTimeRange& range, IProgress* progress)
{
    const std::vector<TFileOfPhone> files = filesMeeting(project, ordered(range));
    if (progress) {
        progress->setStepText(updatingLevFilesText);
        progress->setPosition(0);
        progress->setMaximum(static_cast<double>(files.size()));
    }
    std::string failures;
    int done = 0;
    for (const TFileOfPhone& f : files) {
        try {
            // Each file is written with the whole project tag list, not only the tags in its span.
            f.file->writeXML(&project.tags, f.phone->calibration.simpleXML());
        } catch (const std::exception& e) {
            // One failure per line; a failing file does not stop the remaining ones.
            failures += (failures.empty() ? "" : "\n") + std::string(e.what());
        }
        if (progress) {
            // After each file the position advances and the progress gets to process pending
            // messages.
            progress->setPosition(++done);
            progress->processMessages();
        }
    }
    return failures;
}

std::string saveAllTags(THydrophones& project, IProgress* progress)
{
    if (progress)
        progress->setStepText(updatingLevFilesText);
    return project.saveAll(progress);
}

std::string tagListText(const TTag& tag, const TFormatSettings& format)
{
    // Two-digit year: the four-digit text without its century.
    const std::string date = formatDateTime("yyyy/mm/dd hh:nn", tag.startTime, format).substr(2);
    return date + " - " + tag.name + (tag.exclude ? " (Excluded)" : "");
}

std::vector<TTagListEntry> tagListEntries(const TTagList& tags, const TFormatSettings& format)
{
    std::vector<TTagListEntry> entries;
    entries.reserve(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i)
        entries.push_back({tagListText(tags[i], format), i});
    // Stable, so tags whose texts are equal keep their list order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TTagListEntry& a, const TTagListEntry& b) { return a.text < b.text; });
    return entries;
}

std::optional<std::size_t> entryOfTag(const std::vector<TTagListEntry>& entries, std::size_t tagIndex)
{
    for (std::size_t e = 0; e < entries.size(); ++e)
        if (entries[e].tagIndex == tagIndex)
            return e;
    return std::nullopt;
}

std::string tagHintText(const TTag& tag, TDateTime pointerTime, const TFormatSettings& format)
{
    return formatDateTime("yyyy/mm/dd hh:nn:ss", pointerTime, format) + "\n" + tag.name + "\n" +
           (tag.exclude ? "(Excluded) " + tag.comment : tag.comment);
}

std::optional<std::size_t> tagIndexAtTime(const TTagList& tags, TDateTime time)
{
    // The first in list order is returned, not the earliest in time.
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i].containsTime(time))
            return i;
    return std::nullopt;
}

} // namespace snv
