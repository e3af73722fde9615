#include "RecorderFixtures.h"

#include "recordings/ProjectTags.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

// 2023-01-05 at hh:mm.
TDateTime projectTagsAt(int hour, int minute = 0)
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
            addCalibrated(project, levFile("A", projectTagsAt(h), 60, std::vector<double>(60, 50.0), {}, dir.file("a" + std::to_string(h) + ".lvx")));
        addCalibrated(project, levFile("B", projectTagsAt(11), 60, std::vector<double>(60, 40.0), {}, dir.file("b11.lvx")));
    }

    TTagList tagsInFile(const std::string& name) const
    {
        TTagList tags;
        TStderrMessageBox messages;
        TLevFile::createFromXML(dir.file(name), tags, messages);
        return tags;
    }

    TempDir dir;
    THydrophones project;
};

// Recorders "A" (50 dB) and "B" (40 dB) recording at the same time: hourly
// files from 10:00 and 11:00 each, periods of one minute.
class TwoRecordersAtOnce : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* id : {"A", "B"})
            for (int h : {10, 11})
                addCalibrated(project, levFile(id, projectTagsAt(h), 60, std::vector<double>(60, id[0] == 'A' ? 50.0 : 40.0), {},
                                               fileName(id, h)));
    }

    std::string fileName(const char* id, int hour) const { return dir.file(id + std::to_string(hour) + ".lvx"); }

    // The project as a fresh one opens it from its level files.
    std::unique_ptr<THydrophones> reopened() const
    {
        auto fresh = std::make_unique<THydrophones>();
        TStderrMessageBox messages;
        for (const char* id : {"A", "B"})
            for (int h : {10, 11}) {
                std::unique_ptr<TLevFile> file = TLevFile::createFromXML(fileName(id, h), fresh->tags, messages);
                fresh->addLevFile(file, messages); // adopts the calibration the file carries
            }
        return fresh;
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
         {{projectTagsAt(10, 30), projectTagsAt(11)}, {projectTagsAt(11), projectTagsAt(12)}, {projectTagsAt(12), projectTagsAt(12, 30)}, {projectTagsAt(11), projectTagsAt(12)}}},
        {"exactly one file of each recorder", 11, 0, 12, 0, {{projectTagsAt(11), projectTagsAt(12)}, {projectTagsAt(11), projectTagsAt(12)}}},
        {"inside one file", 10, 15, 10, 45, {{projectTagsAt(10, 15), projectTagsAt(10, 45)}}},
        {"two recorders at once, not to the file end", 11, 30, 11, 45,
         {{projectTagsAt(11, 30), projectTagsAt(11, 45)}, {projectTagsAt(11, 30), projectTagsAt(11, 45)}}},
        {"reaching past the last file", 12, 30, 14, 0, {{projectTagsAt(12, 30), projectTagsAt(13)}}},
        {"no file", 13, 30, 14, 0, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TTag> tags =
            tagsForSelection(project, {projectTagsAt(c.fromHour, c.fromMinute), projectTagsAt(c.toHour, c.toMinute)}, {"n", "c", true});
        ASSERT_EQ(tags.size(), c.tags.size());
        for (std::size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(ms(tags[i].startTime), ms(c.tags[i].first)) << i;
            EXPECT_EQ(ms(tags[i].endTime), ms(c.tags[i].second)) << i;
            EXPECT_EQ(tags[i].name, "n");
            EXPECT_TRUE(tags[i].exclude);
        }
    }
}

TEST_F(ThreeHourlyFiles, AddedTagsAreWrittenAndReadBackOncePerPart)
{
    TStderrMessageBox messages;
    RecordingProgress progress;
    const TTagChange change = addTag(project, {projectTagsAt(10, 30), projectTagsAt(12, 30)}, {"ship", "passing", true}, &progress);
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.message, "");
    EXPECT_EQ(change.added, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(progress.stepTexts.back(), updatingLevFilesText);

    // Read twice over: a tag stored in several files enters once per part.
    TTagList all;
    for (int pass = 0; pass < 2; ++pass)
        for (const char* name : {"a10.lvx", "a11.lvx", "a12.lvx", "b11.lvx"})
            TLevFile::createFromXML(dir.file(name), all, messages);
    // A's second file and B's file give two equal parts from 11:00 to 12:00.
    ASSERT_EQ(all.size(), 4u);
    for (const TTag& tag : all) {
        EXPECT_EQ(tag.name, "ship");
        EXPECT_EQ(tag.comment, "passing");
        EXPECT_TRUE(tag.exclude);
    }
    EXPECT_EQ(all.countSame(TTag{projectTagsAt(11), projectTagsAt(12), "ship", "passing", true}), 2u);
    const TTag* first = all.tagAtTime(projectTagsAt(10, 40));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ms(first->startTime), ms(projectTagsAt(10, 30)));
    EXPECT_EQ(ms(first->endTime), ms(projectTagsAt(11)));
}

// The sequence a user ran: one selection over both recorders gives a part
// per file, one part is renamed and excluded, another deleted, and the
// project is opened again from its files.  Parts of different recorders
// share their start; each must come back as it was.
TEST_F(TwoRecordersAtOnce, ReopeningGivesBackEveryTagAndTheSameStatistics)
{
    const TTimeRange tagged(projectTagsAt(10, 30), projectTagsAt(11, 30));
    const auto expectReadBackEqual = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(tagTexts(reopened()->tags), tagTexts(project.tags));
    };

    ASSERT_EQ(addTag(project, tagged, {"ship", "passing", false}).added.size(), 4u);
    // Parts in project order: A 10:30-11:00, A 11:00-11:30, B 10:30-11:00, B 11:00-11:30.
    expectReadBackEqual("added");
    ASSERT_EQ(ms(project.tags[2].startTime), ms(projectTagsAt(10, 30)));
    ASSERT_TRUE(editTag(project, TTagRef::of(project.tags, 2), {"ferry", "loud", true}).changed);
    expectReadBackEqual("edited");
    ASSERT_TRUE(deleteTag(project, TTagRef::of(project.tags, 1)).changed);
    expectReadBackEqual("deleted");
    ASSERT_EQ(project.tags.size(), 3u);

    TWeighting linear;
    linear.linear = true;
    const auto before = project.levelsWithTimeRange(tagged, linear, {}, {}, nullptr, nullptr);
    const auto fresh = reopened();
    const auto after = fresh->levelsWithTimeRange(tagged, linear, {}, {}, nullptr, nullptr);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    // The excluded part holds the periods from 10:30 to 11:00, both ends
    // included: 31 of the 60 selected periods of a minute are left out, and
    // the exposure is that of the 29 read.
    for (std::size_t p = 0; p < 2; ++p) {
        const double level = p == 0 ? 50 : 40;
        EXPECT_NEAR(before[p].average.Leq, level, 1e-9) << p;
        EXPECT_NEAR(before[p].average.SEL, level + 10 * std::log10(29 * 60.0), 1e-9) << p;
        EXPECT_EQ(after[p].average.Leq, before[p].average.Leq) << p;
        EXPECT_EQ(after[p].average.SEL, before[p].average.SEL) << p;
        for (std::size_t k = 0; k < before[p].percentiles.size(); ++k) {
            const double b = before[p].percentiles[k];
            const double a = after[p].percentiles[k];
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << p << " " << k << ": " << a << " " << b;
        }
    }
}

// Saving a project again gives every level file byte for byte as it was.
// Saving it after a reopen with nothing changed gives the same files but for
// the order of their tags: a file stores the tags in the project's order,
// and a reopened project lists them in the order its files are read.
TEST_F(TwoRecordersAtOnce, SavingAgainAndAfterAReopenGivesTheSameFiles)
{
    ASSERT_TRUE(addTag(project, {projectTagsAt(11, 20), projectTagsAt(11, 40)}, {"Ærø ferry", "", true}).changed);
    ASSERT_TRUE(addTag(project, {projectTagsAt(10, 50), projectTagsAt(11, 10)}, {"ship", "slow <5 kn>", false}).changed);
    ASSERT_TRUE(addTag(project, {projectTagsAt(10, 5), projectTagsAt(10, 6)}, {"knock", "", true}).changed);
    std::vector<std::string> names;
    for (const char* id : {"A", "B"})
        for (int h : {10, 11})
            names.push_back(fileName(id, h));
    const auto bytesOfAll = [&] {
        std::vector<std::string> all;
        for (const std::string& name : names)
            all.push_back(readBytes(name));
        return all;
    };
    // A file's text without its tags, and its tags as sorted texts.
    const auto withoutTags = [](const std::string& text) {
        return text.substr(0, text.find("<tags>")) + text.substr(text.find("</tags>"));
    };
    const auto tagsOf = [](const std::string& name) {
        TTagList tags;
        TStderrMessageBox messages;
        TLevFile::createFromXML(name, tags, messages);
        return tagTexts(tags);
    };

    const std::vector<std::string> saved = bytesOfAll();
    std::vector<std::vector<std::string>> savedTags;
    for (const std::string& name : names)
        savedTags.push_back(tagsOf(name));
    EXPECT_EQ(project.saveAll(nullptr), "");
    EXPECT_EQ(bytesOfAll(), saved);

    const auto fresh = reopened();
    EXPECT_EQ(tagTexts(fresh->tags), tagTexts(project.tags));
    EXPECT_EQ(fresh->saveAll(nullptr), "");
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(withoutTags(readBytes(names[i])), withoutTags(saved[i]));
        EXPECT_EQ(tagsOf(names[i]), savedTags[i]);
        EXPECT_EQ(readBytes(names[i]).size(), saved[i].size());
    }
}

// At the periods a user runs (0.1 s) a selection's ends fall between whole
// seconds: the tag covers the selection as it was made, to the millisecond,
// excludes the periods that start in it, lets a selection a quarter of a
// second after it be tagged too, and reads back as it was made, excluding
// the same periods, in a project opened afresh from the level file.
TEST(ProjectTagTimes, ASubSecondSelectionIsTaggedAsMade)
{
    TStderrMessageBox messages;
    TempDir dir;
    THydrophones project;
    const std::string name = dir.file("H1.lvx");
    std::vector<double> levels;
    double energy = 0;
    for (int k = 0; k < 600; ++k) {
        levels.push_back(60 + (k % 13) * 0.5);
        // 10:00:10.450 ... 10:00:20.050 holds the starts of periods 105 ... 200.
        if (k < 105 || k > 200)
            energy += std::pow(10.0, levels.back() / 10);
    }
    addCalibrated(project, levFile("H1", projectTagsAt(10), 0.1, levels, {}, name));
    const TDateTime from = incMilliSecond(projectTagsAt(10), 10'450);
    const TDateTime to = incMilliSecond(projectTagsAt(10), 20'050);
    ASSERT_TRUE(addTag(project, {to, from}, {"knock", "", true}).changed);
    ASSERT_EQ(project.tags.size(), 1u);
    EXPECT_EQ(ms(project.tags[0].startTime), ms(projectTagsAt(10)) + 10'450);
    EXPECT_EQ(ms(project.tags[0].endTime), ms(projectTagsAt(10)) + 20'050);

    TWeighting linear;
    linear.linear = true;
    const TTimeRange minute(projectTagsAt(10), projectTagsAt(10, 1));
    const auto before = project.levelsWithTimeRange(minute, linear, {}, {}, nullptr, nullptr);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NEAR(before[0].average.SEL, 10 * std::log10(energy * 0.1), 1e-9); // 504 of 600 periods
    EXPECT_NEAR(before[0].average.Leq, 10 * std::log10(energy / 504), 1e-9);

    // A selection from 0.25 s after the tag's end is no overlap.
    const TTimeRange next(incMilliSecond(projectTagsAt(10), 20'300), incMilliSecond(projectTagsAt(10), 30'000));
    EXPECT_EQ(addTagRefusal(project, next), "");
    ASSERT_TRUE(addTag(project, next, {"rain", "light", false}).changed);
    EXPECT_EQ(addTagRefusal(project, {incMilliSecond(projectTagsAt(10), 20'050), incMilliSecond(projectTagsAt(10), 20'200)}),
              tagsOverlapMessage); // touching the first tag's end

    THydrophones reopened;
    std::unique_ptr<TLevFile> file = TLevFile::createFromXML(name, reopened.tags, messages);
    reopened.addLevFile(file, messages);
    EXPECT_EQ(tagTexts(reopened.tags), tagTexts(project.tags));
    const auto after = reopened.levelsWithTimeRange(minute, linear, {}, {}, nullptr, nullptr);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].average.SEL, before[0].average.SEL);
    EXPECT_EQ(after[0].average.Leq, before[0].average.Leq);
}

TEST_F(ThreeHourlyFiles, OverlapAndMissingFilesAreRefusedWithAMessage)
{
    ASSERT_TRUE(addTag(project, {projectTagsAt(10, 30), projectTagsAt(11, 30)}, {"a", "", false}).changed);
    const std::size_t before = project.tags.size();
    for (const TTimeRange& touching : {TTimeRange(projectTagsAt(11, 15), projectTagsAt(11, 45)), TTimeRange(projectTagsAt(10), projectTagsAt(12)),
                                       TTimeRange(projectTagsAt(11, 30), projectTagsAt(11, 50)), TTimeRange(projectTagsAt(10, 40), projectTagsAt(10, 50))}) {
        EXPECT_EQ(addTagRefusal(project, touching), tagsOverlapMessage);
        const TTagChange refused = addTag(project, touching, {"b", "", false});
        EXPECT_FALSE(refused.changed);
        EXPECT_EQ(refused.message, tagsOverlapMessage);
    }
    EXPECT_EQ(addTag(project, {projectTagsAt(13, 30), projectTagsAt(14)}, {"c", "", false}).message, noLevFileForTagMessage);
    EXPECT_NE(addTagRefusal(project, {}), "");
    EXPECT_EQ(project.tags.size(), before);
}

TEST_F(ThreeHourlyFiles, EditChangesTextsNeverTimes)
{
    addTag(project, {projectTagsAt(10, 30), projectTagsAt(10, 45)}, {"old", "x", false});
    const TTagRef ref = TTagRef::of(project.tags, 0);
    const TTagChange change = editTag(project, ref, {"new", "y", true});
    EXPECT_TRUE(change.changed);
    ASSERT_EQ(project.tags.size(), 1u);
    EXPECT_EQ(ms(project.tags[0].startTime), ms(projectTagsAt(10, 30)));
    EXPECT_EQ(ms(project.tags[0].endTime), ms(projectTagsAt(10, 45)));
    const TTagList back = tagsInFile("a10.lvx");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, "new");
    EXPECT_EQ(back[0].comment, "y");
    EXPECT_TRUE(back[0].exclude);
}

TEST_F(ThreeHourlyFiles, DeleteAndClearLeaveNothingDangling)
{
    addTag(project, {projectTagsAt(10, 10), projectTagsAt(10, 20)}, {"first", "", false});
    addTag(project, {projectTagsAt(10, 30), projectTagsAt(10, 40)}, {"second", "", false});
    addTag(project, {projectTagsAt(12, 10), projectTagsAt(12, 20)}, {"third", "", false});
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
    project.tags.add(TTag{projectTagsAt(12, 5), projectTagsAt(12, 6), "late", "", false});
    RecordingProgress progress;
    EXPECT_EQ(saveAllTags(project, &progress), "");
    EXPECT_EQ(progress.stepTexts.front(), updatingLevFilesText);
    EXPECT_EQ(tagsInFile("a12.lvx").size(), 1u);
}

TEST(ProjectTagTexts, ListIsSortedAndHintsShowExclusion)
{
    TTagList tags;
    tags.add(TTag{projectTagsAt(12, 5), projectTagsAt(12, 6), "late", "", true});
    tags.add(TTag{projectTagsAt(9, 7), projectTagsAt(9, 8), "early", "boat", false});
    const auto entries = tagListEntries(tags, TFormatSettings::invariant());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "23/01/05 09:07 - early");
    EXPECT_EQ(entries[0].tagIndex, 1u);
    EXPECT_EQ(entries[1].text, "23/01/05 12:05 - late (Excluded)");
    EXPECT_EQ(entryOfTag(entries, 0), std::optional<std::size_t>(1));
    EXPECT_FALSE(entryOfTag(entries, 5));

    EXPECT_EQ(tagHintText(tags[0], projectTagsAt(12, 5), TFormatSettings::invariant()), "2023/01/05 12:05:00\nlate\n(Excluded) ");
    EXPECT_EQ(tagHintText(tags[1], projectTagsAt(9, 7), TFormatSettings::invariant()), "2023/01/05 09:07:00\nearly\nboat");
    EXPECT_EQ(tagIndexAtTime(tags, projectTagsAt(9, 8)), std::optional<std::size_t>(1));
    EXPECT_FALSE(tagIndexAtTime(tags, projectTagsAt(10)));
}
