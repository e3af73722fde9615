// A recording processed again: its new level file keeps the tags and the
// calibration the user gave the file it replaces.

#include "RecorderFixtures.h"

#include "recordings/ProjectTags.h"
#include "recordings/ReplacedLevFile.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

// 2023-01-05 at hh:mm.
TDateTime at(int hour, int minute = 0)
{
    return encodeDateTime({2023, 1, 5, hour, minute, 0, 0});
}

// Recorder H1's hour from 10:00 in minute periods, at 50 dB, as the
// computation hands it over: no tags, no calibration.
std::unique_ptr<TLevFile> computed(const std::string& lvx, TDateTime start = at(10))
{
    return levFile("H1", start, 60, std::vector<double>(60, 50.0), {}, lvx);
}

// The frame's road for a computed file: carried over, added, kept, written.
TKeptWork processAgain(THydrophones& project, std::unique_ptr<TLevFile> file, IMessageBox& messages)
{
    const TCarriedOver carried = carryOverReplacedLevFile(*file);
    TLevFile* added = file.get();
    THydrophone* phone = project.addLevFile(file, messages);
    EXPECT_NE(phone, nullptr);
    const TKeptWork kept = keepCarriedOver(carried, *phone, project.tags);
    added->writeXML(&project.tags, phone->calibration.simpleXML());
    return kept;
}

std::unique_ptr<THydrophones> opened(const std::string& lvx, IMessageBox& messages)
{
    auto project = std::make_unique<THydrophones>();
    std::unique_ptr<TLevFile> file = TLevFile::createFromXML(lvx, project->tags, messages);
    project->addLevFile(file, messages);
    return project;
}

// A project whose level file has two tags (one excluded) and a calibration
// of 120 dB against -20 dB, saved.
struct SavedProject {
    TempDir dir;
    std::string lvx = dir.file("H1_20230105_100000.lvx");
    THydrophones project;
    TStderrMessageBox messages;

    SavedProject()
    {
        std::unique_ptr<TLevFile> file = computed(lvx);
        THydrophone* phone = project.addLevFile(file, messages);
        phone->calibration.actualLevel = 120;
        phone->calibration.wavFileLevel = -20;
        phone->levFileForEdit(0).CALFileName = dir.file("H1_20230105_100000.cal");
        EXPECT_TRUE(addTag(project, {at(10, 10), at(10, 20)}, {"ship", "passing", true}).changed);
        EXPECT_TRUE(addTag(project, {at(10, 40), at(10, 50)}, {"rain", "", false}).changed);
    }
};

} // namespace

TEST(ReplacedLevFile, ProcessingAgainKeepsTagsAndCalibrationThroughAReopen)
{
    SavedProject saved;
    RecordingMessageBox box;

    THydrophones again; // a fresh project, as after Clear
    const TKeptWork kept = processAgain(again, computed(saved.lvx), box);
    EXPECT_EQ(kept.tags, 2u);
    EXPECT_TRUE(kept.calibration);
    EXPECT_EQ(writingLevFileText(kept), "Writing LVX file, keeping 2 tags and the calibration");
    EXPECT_EQ(tagTexts(again.tags), tagTexts(saved.project.tags));
    EXPECT_EQ(again[0].calibration.calibrationFactor(), 140.0);

    const auto reopened = opened(saved.lvx, box);
    EXPECT_EQ(tagTexts(reopened->tags), tagTexts(saved.project.tags));
    const THydrophone& phone = (*reopened)[0];
    ASSERT_TRUE(phone.calibration.isOK());
    EXPECT_EQ(phone.calibration.actualLevel, 120.0);
    EXPECT_EQ(phone.calibration.wavFileLevel, -20.0);
    EXPECT_EQ(phone.levFile(0).CALFileName, saved.dir.file("H1_20230105_100000.cal"));
    EXPECT_TRUE(box.messages.empty()) << box.messages.front();
}

TEST(ReplacedLevFile, WhatTheNewFileAndItsRecorderHoldComesFirst)
{
    TStderrMessageBox messages;
    SavedProject saved;
    THydrophones again;
    // Another file of H1, calibrated otherwise, is already in the project.
    THydrophone& phone = addCalibrated(again, computed(saved.dir.file("H1_20230105_110000.lvx"), at(11)));
    again.tags.add(TTag{at(10, 10), at(10, 20), "ship", "passing", true}); // already there

    const TKeptWork kept = processAgain(again, computed(saved.lvx), messages);
    EXPECT_EQ(kept.tags, 1u);
    EXPECT_FALSE(kept.calibration); // the recorder keeps its own
    EXPECT_EQ(writingLevFileText(kept), "Writing LVX file, keeping 1 tag");
    EXPECT_EQ(phone.calibration.calibrationFactor(), 0.0);
    EXPECT_EQ(tagTexts(again.tags), tagTexts(saved.project.tags));
}

TEST(ReplacedLevFile, TagsOutsideTheNewSpanAreNotCarried)
{
    TStderrMessageBox messages;
    SavedProject saved;
    THydrophones again;
    // Processed again with another start (its import dialog answered otherwise):
    // from 10:30 on, the tag from 10:10 to 10:20 no longer meets the file.
    const TKeptWork kept = processAgain(again, computed(saved.lvx, at(10, 30)), messages);
    EXPECT_EQ(kept.tags, 1u);
    ASSERT_EQ(again.tags.size(), 1u);
    EXPECT_EQ(again.tags[0].name, "rain");
    EXPECT_TRUE(kept.calibration);
}

TEST(ReplacedLevFile, AFileThatCannotBeReadIsReplacedSilently)
{
    TempDir dir;
    RecordingMessageBox box;
    const std::string lvx = dir.file("H1_20230105_100000.lvx");
    for (const std::string& content :
         {std::string("not a level file"), std::string("<lvx><version>3</version></lvx>"),
          std::string("<lvx><version>2</version><tags><tag><startTime>2023/13/45 10:00:00</startTime>"
                      "<endTime>x</endTime><name>a</name><comment/><exclude>0</exclude></tag></tags></lvx>")}) {
        SCOPED_TRACE(content);
        writeBytes(lvx, content);
        THydrophones again;
        const TKeptWork kept = processAgain(again, computed(lvx), box);
        EXPECT_EQ(kept.tags, 0u);
        EXPECT_FALSE(kept.calibration);
        EXPECT_EQ(writingLevFileText(kept), "Writing LVX file");
        EXPECT_FALSE(again[0].calibration.isOK());
        EXPECT_EQ(opened(lvx, box)->count(), 1u); // replaced by a readable file
    }
    THydrophones fresh; // no file at all
    EXPECT_EQ(processAgain(fresh, computed(dir.file("new.lvx")), box).tags, 0u);
    EXPECT_TRUE(box.messages.empty()) << box.messages.front();
}
