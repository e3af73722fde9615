#include "RecorderFixtures.h"

#include "recordings/ProjectTags.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace snv;
using namespace snv::test;

namespace {

// 2023-01-05 at hh:mm.
TDateTime at(int hour, int minute = 0)
{
    return encodeDateTime({2023, 1, 5, hour, minute, 0, 0});
}

std::int64_t ms(TDateTime t) { return dateTimeToMillis(t); }

// Recorder "A": hourly files from 10:00, 11:00 and 12:00; recorder "B",
// recording at the same time as A's second file: one file from 11:00 to
// 12:00.  Periods of one minute.
class ThreeHourlyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int h = 10; h <= 12; ++h)
            addCalibrated(project, levFile("A", at(h), 60, std::vector<double>(60, 50.0), {}, dir.file("a" + std::to_string(h) + ".lvx")));
        addCalibrated(project, levFile("B", at(11), 60, std::vector<double>(60, 40.0), {}, dir.file("b11.lvx")));
    }

    TTagList tagsInFile(const std::string& name) const
    {
        TTagList tags;
        TLevFile::createFromXML(dir.file(name), tags);
        return tags;
    }

    TempDir dir;
    THydrophones project;
};

struct SplitCase {
    const char* name;
    int fromHour, fromMinute, toHour, toMinute;
    std::vector<std::pair<TDateTime, TDateTime>> tags;
};

} // namespace

TEST_F(ThreeHourlyFiles, TagCoversTheSelectionsPartOfEachFile)
{
    const std::vector<SplitCase> cases = {
        {"across three files of A and B's file", 10, 30, 12, 30,
         {{at(10, 30), at(11)}, {at(11), at(12)}, {at(12), at(12, 30)}, {at(11), at(12)}}},
        {"exactly one file of each recorder", 11, 0, 12, 0, {{at(11), at(12)}, {at(11), at(12)}}},
        {"inside one file", 10, 15, 10, 45, {{at(10, 15), at(10, 45)}}},
        {"two recorders at once, not to the file end", 11, 30, 11, 45,
         {{at(11, 30), at(11, 45)}, {at(11, 30), at(11, 45)}}},
        {"reaching past the last file", 12, 30, 14, 0, {{at(12, 30), at(13)}}},
        {"no file", 13, 30, 14, 0, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TTag> tags =
            tagsForSelection(project, {at(c.fromHour, c.fromMinute), at(c.toHour, c.toMinute)}, {"n", "c", true});
        ASSERT_EQ(tags.size(), c.tags.size());
        for (std::size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(ms(tags[i].startTime), ms(c.tags[i].first)) << i;
            EXPECT_EQ(ms(tags[i].endTime), ms(c.tags[i].second)) << i;
            EXPECT_EQ(tags[i].name, "n");
            EXPECT_TRUE(tags[i].exclude);
        }
    }
}

TEST_F(ThreeHourlyFiles, AddedTagsAreWrittenAndReadBackOnePerStart)
{
    RecordingProgress progress;
    const TTagChange change = addTag(project, {at(10, 30), at(12, 30)}, {"ship", "passing", true}, &progress);
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.message, "");
    EXPECT_EQ(change.added, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(progress.stepTexts.back(), updatingLevFilesText);

    TTagList all;
    for (const char* name : {"a10.lvx", "a11.lvx", "a12.lvx", "b11.lvx"})
        TLevFile::createFromXML(dir.file(name), all);
    ASSERT_EQ(all.size(), 3u); // A's second file and B's file share a start
    for (const TTag& tag : all) {
        EXPECT_EQ(tag.name, "ship");
        EXPECT_EQ(tag.comment, "passing");
        EXPECT_TRUE(tag.exclude);
    }
    const TTag* first = all.tagAtTime(at(10, 40));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ms(first->startTime), ms(at(10, 30)));
    EXPECT_EQ(ms(first->endTime), ms(at(11)));
}

TEST_F(ThreeHourlyFiles, OverlapAndMissingFilesAreRefusedWithAMessage)
{
    ASSERT_TRUE(addTag(project, {at(10, 30), at(11, 30)}, {"a", "", false}).changed);
    const std::size_t before = project.tags.size();
    for (const TTimeRange& touching : {TTimeRange(at(11, 15), at(11, 45)), TTimeRange(at(10), at(12)),
                                       TTimeRange(at(11, 30), at(11, 50)), TTimeRange(at(10, 40), at(10, 50))}) {
        EXPECT_EQ(addTagRefusal(project, touching), tagsOverlapMessage);
        const TTagChange refused = addTag(project, touching, {"b", "", false});
        EXPECT_FALSE(refused.changed);
        EXPECT_EQ(refused.message, tagsOverlapMessage);
    }
    EXPECT_EQ(addTag(project, {at(13, 30), at(14)}, {"c", "", false}).message, noLevFileForTagMessage);
    EXPECT_NE(addTagRefusal(project, {}), "");
    EXPECT_EQ(project.tags.size(), before);
}

TEST_F(ThreeHourlyFiles, EditChangesTextsNeverTimes)
{
    addTag(project, {at(10, 30), at(10, 45)}, {"old", "x", false});
    const TTagRef ref = TTagRef::of(project.tags, 0);
    const TTagChange change = editTag(project, ref, {"new", "y", true});
    EXPECT_TRUE(change.changed);
    ASSERT_EQ(project.tags.size(), 1u);
    EXPECT_EQ(ms(project.tags[0].startTime), ms(at(10, 30)));
    EXPECT_EQ(ms(project.tags[0].endTime), ms(at(10, 45)));
    const TTagList back = tagsInFile("a10.lvx");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, "new");
    EXPECT_EQ(back[0].comment, "y");
    EXPECT_TRUE(back[0].exclude);
}

TEST_F(ThreeHourlyFiles, DeleteAndClearLeaveNothingDangling)
{
    addTag(project, {at(10, 10), at(10, 20)}, {"first", "", false});
    addTag(project, {at(10, 30), at(10, 40)}, {"second", "", false});
    addTag(project, {at(12, 10), at(12, 20)}, {"third", "", false});
    const TTagRef first = TTagRef::of(project.tags, 0);
    const TTagRef third = TTagRef::of(project.tags, 2);

    EXPECT_TRUE(deleteTag(project, first).changed);
    EXPECT_FALSE(first.resolve(project.tags));
    EXPECT_EQ(third.resolve(project.tags), std::optional<std::size_t>(1));
    EXPECT_FALSE(deleteTag(project, first).changed); // already gone: nothing happens
    EXPECT_FALSE(editTag(project, first, {"x", "", false}).changed);
    const TTagList back = tagsInFile("a10.lvx");
    ASSERT_EQ(back.size(), 1u); // the file keeps the tags of its own span
    EXPECT_EQ(back[0].name, "second");

    project.tags.clear();
    EXPECT_FALSE(third.resolve(project.tags));
    EXPECT_FALSE(deleteTag(project, third).changed);
}

TEST_F(ThreeHourlyFiles, SaveAllRewritesEveryFile)
{
    project.tags.add(TTag{at(12, 5), at(12, 6), "late", "", false});
    RecordingProgress progress;
    EXPECT_EQ(saveAllTags(project, &progress), "");
    EXPECT_EQ(progress.stepTexts.front(), updatingLevFilesText);
    EXPECT_EQ(tagsInFile("a12.lvx").size(), 1u);
}

TEST(ProjectTagTexts, ListIsSortedAndHintsShowExclusion)
{
    TTagList tags;
    tags.add(TTag{at(12, 5), at(12, 6), "late", "", true});
    tags.add(TTag{at(9, 7), at(9, 8), "early", "boat", false});
    const auto entries = tagListEntries(tags, TFormatSettings::invariant());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "23/01/05 09:07 - early");
    EXPECT_EQ(entries[0].tagIndex, 1u);
    EXPECT_EQ(entries[1].text, "23/01/05 12:05 - late (Excluded)");
    EXPECT_EQ(entryOfTag(entries, 0), std::optional<std::size_t>(1));
    EXPECT_FALSE(entryOfTag(entries, 5));

    EXPECT_EQ(tagHintText(tags[0], at(12, 5), TFormatSettings::invariant()), "2023/01/05 12:05:00\nlate\n(Excluded) ");
    EXPECT_EQ(tagHintText(tags[1], at(9, 7), TFormatSettings::invariant()), "2023/01/05 09:07:00\nearly\nboat");
    EXPECT_EQ(tagIndexAtTime(tags, at(9, 8)), std::optional<std::size_t>(1));
    EXPECT_FALSE(tagIndexAtTime(tags, at(10)));
}
