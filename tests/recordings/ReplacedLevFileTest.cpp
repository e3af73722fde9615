// A recording processed again: its new level file keeps the tags and the
// calibration the user gave the file it replaces.

#include "RecorderFixtures.h"

#include "recordings/ProjectTags.h"
#include "recordings/ReplacedLevFile.h"
#include "support/MemoryLimit.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace snv;
using namespace snv::test;

namespace {

// 2023-01-05 at hh:mm.
TDateTime replacedLevFileAt(int hour, int minute = 0)
{
    return encodeDateTime({2023, 1, 5, hour, minute, 0, 0});
}

// Recorder H1's hour from 10:00 in minute periods, at 50 dB, as the
// computation hands it over from the recording beside the level file: no
// tags, no calibration.
std::unique_ptr<TLevFile> computed(const std::string& lvx, TDateTime start = replacedLevFileAt(10), int channel = 0,
                                   const std::string& wav = {})
{
    auto file = levFile("H1", start, 60, std::vector<double>(60, 50.0), {}, lvx);
    file->WAVFilename = wav.empty() ? std::filesystem::path(lvx).replace_extension(".wav").string() : wav;
    file->channel = channel;
    return file;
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
        EXPECT_TRUE(addTag(project, {replacedLevFileAt(10, 10), replacedLevFileAt(10, 20)}, {"ship", "passing", true}).changed);
        EXPECT_TRUE(addTag(project, {replacedLevFileAt(10, 40), replacedLevFileAt(10, 50)}, {"rain", "", false}).changed);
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
    THydrophone& phone = addCalibrated(again, computed(saved.dir.file("H1_20230105_110000.lvx"), replacedLevFileAt(11)));
    again.tags.add(TTag{replacedLevFileAt(10, 10), replacedLevFileAt(10, 20), "ship", "passing", true}); // already there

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
    const TKeptWork kept = processAgain(again, computed(saved.lvx, replacedLevFileAt(10, 30)), messages);
    EXPECT_EQ(kept.tags, 1u);
    ASSERT_EQ(again.tags.size(), 1u);
    EXPECT_EQ(again.tags[0].name, "rain");
    EXPECT_TRUE(kept.calibration);
}

TEST(ReplacedLevFile, AFileThatCannotBeReadIsReplacedAndThePanelSaysSo)
{
    TempDir dir;
    RecordingMessageBox box;
    const std::string lvx = dir.file("H1_20230105_100000.lvx");
    const std::pair<std::string, const char*> cases[] = {
        {"not a level file", "Writing LVX file; the file it replaces could not be read"},
        {"<lvx><version>3</version></lvx>", "Writing LVX file; the file it replaces could not be read"},
        {"<lvx><version>2</version><tags><tag><startTime>2023/13/45 10:00:00</startTime>"
         "<endTime>x</endTime><name>a</name><comment/><exclude>0</exclude></tag></tags></lvx>",
         "Writing LVX file; part of the file it replaces could not be read"}};
    for (const auto& [content, panelText] : cases) {
        SCOPED_TRACE(content);
        writeBytes(lvx, content);
        THydrophones again;
        const TKeptWork kept = processAgain(again, computed(lvx), box);
        EXPECT_EQ(kept.tags, 0u);
        EXPECT_FALSE(kept.calibration);
        EXPECT_EQ(writingLevFileText(kept), panelText);
        EXPECT_FALSE(again[0].calibration.isOK());
        EXPECT_EQ(opened(lvx, box)->count(), 1u); // replaced by a readable file
    }
    THydrophones fresh; // no file at all: nothing to say
    const TKeptWork none = processAgain(fresh, computed(dir.file("new.lvx")), box);
    EXPECT_EQ(none.tags, 0u);
    EXPECT_EQ(writingLevFileText(none), "Writing LVX file");
    EXPECT_TRUE(box.messages.empty()) << box.messages.front();
}

namespace {

// The saved level file cut short: everything from `from` on is lost.
void cutFrom(const std::string& file, const std::string& from, std::size_t extra = 0)
{
    const std::string bytes = readBytes(file);
    const std::size_t replacedLevFileAt = bytes.find(from);
    ASSERT_NE(replacedLevFileAt, std::string::npos) << from;
    writeBytes(file, bytes.substr(0, replacedLevFileAt + extra));
}

} // namespace

// A file torn in its levels (a copy cut short, a disk that filled) still
// holds its tags and calibration whole before them.
TEST(ReplacedLevFile, AFileTornInItsLevelsKeepsItsTagsAndCalibration)
{
    SavedProject saved;
    cutFrom(saved.lvx, "<Lpk>", 12);
    RecordingMessageBox box;
    THydrophones again;
    const TKeptWork kept = processAgain(again, computed(saved.lvx), box);
    EXPECT_EQ(kept.tags, 2u);
    EXPECT_TRUE(kept.calibration);
    EXPECT_EQ(writingLevFileText(kept), "Writing LVX file, keeping 2 tags and the calibration");
    EXPECT_EQ(tagTexts(again.tags), tagTexts(saved.project.tags));
    EXPECT_EQ(again[0].calibration.calibrationFactor(), 140.0);
    EXPECT_TRUE(box.messages.empty()) << box.messages.front();
}

// Torn within its tags: the whole tags before the tear and the calibration
// are kept, and the panel says that part could not be read.
TEST(ReplacedLevFile, AFileTornInItsTagsKeepsWhatStandsWhole)
{
    SavedProject saved;
    cutFrom(saved.lvx, "<name>rain</name>", 8); // within the second tag's name
    RecordingMessageBox box;
    THydrophones again;
    const TKeptWork kept = processAgain(again, computed(saved.lvx), box);
    EXPECT_EQ(kept.tags, 1u);
    ASSERT_EQ(again.tags.size(), 1u);
    EXPECT_EQ(again.tags[0].name, "ship");
    EXPECT_TRUE(kept.calibration);
    EXPECT_EQ(writingLevFileText(kept),
              "Writing LVX file, keeping 1 tag and the calibration; part of the file it replaces could not be read");

    // Torn within the calibration: nothing of a cut level is taken.
    SavedProject inCalibration;
    cutFrom(inCalibration.lvx, "<wavFileLevel>-2", 16);
    THydrophones third;
    const TKeptWork none = processAgain(third, computed(inCalibration.lvx), box);
    EXPECT_EQ(none.tags, 0u);
    EXPECT_FALSE(none.calibration);
    EXPECT_FALSE(third[0].calibration.isOK());
    EXPECT_EQ(writingLevFileText(none), "Writing LVX file; the file it replaces could not be read");
}

// Tags and calibration belong to the recording and the channel they were
// given for: a level file of another channel, or of another recording of
// the same name stem, hands on neither.  The recording's folder may differ:
// a survey copied to another disk is processed again as the same.
TEST(ReplacedLevFile, OnlyAFileOfTheSameRecordingAndChannelHandsItsWorkOn)
{
    struct Case {
        const char* what;
        int channel;
        std::string wav; // empty: beside the level file
        bool carried;
    };
    const Case cases[] = {
        {"the same recording and channel", 0, "", true},
        {"another channel", 1, "", false},
        {"another recording", 0, "/elsewhere/H1_20230105_100000_b.wav", false},
        {"the same recording in another folder", 0, "/copied/survey/H1_20230105_100000.wav", true},
        {"the same recording, its name in capitals", 0, "/copied/H1_20230105_100000.WAV", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedProject saved;
        RecordingMessageBox box;
        THydrophones again;
        const TKeptWork kept = processAgain(again, computed(saved.lvx, replacedLevFileAt(10), c.channel, c.wav), box);
        EXPECT_EQ(kept.tags, c.carried ? 2u : 0u);
        EXPECT_EQ(kept.calibration, c.carried);
        EXPECT_EQ(again[0].calibration.isOK(), c.carried);
        EXPECT_EQ(writingLevFileText(kept), c.carried ? "Writing LVX file, keeping 2 tags and the calibration"
                                                      : "Writing LVX file; the file it replaces is of another "
                                                        "recording or channel");
        const auto reopened = opened(saved.lvx, box);
        EXPECT_EQ(reopened->tags.size(), c.carried ? 2u : 0u);
        EXPECT_EQ((*reopened)[0].calibration.isOK(), c.carried);
    }
}

// Only the part before the levels is read: with the address space limited
// to 256 MiB more than the process holds, a level file of a gigabyte (here
// its levels followed by zeros, as a copy preallocated on disk leaves it)
// hands on its tags and calibration, and a gigabyte that is no level file
// at all is passed over.  (A limit on the address space does not go with
// the address sanitizer's shadow memory, so that build leaves it out.)
TEST(ReplacedLevFile, OnlyThePartBeforeTheLevelsIsRead)
{
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "address space limits do not go with the address sanitizer";
    SavedProject saved;
    std::filesystem::resize_file(saved.lvx, std::uintmax_t(1) << 30);
    const std::string zeros = saved.dir.file("zeros.lvx");
    writeBytes(zeros, "");
    std::filesystem::resize_file(zeros, std::uintmax_t(1) << 30);
    const int status = runWithinMemory(std::size_t(256) << 20, [&] {
        RecordingMessageBox box;
        THydrophones again;
        const TKeptWork kept = processAgain(again, computed(saved.lvx), box);
        THydrophones other;
        auto file = computed(zeros);
        const TCarriedOver nothing = carryOverReplacedLevFile(*file);
        return kept.tags == 2 && kept.calibration && nothing.tags.empty() &&
               nothing.notCarried == "the file it replaces could not be read";
    });
    EXPECT_EQ(status, 0) << memoryOutcome(status);
}
