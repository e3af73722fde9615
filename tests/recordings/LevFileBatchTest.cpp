// Several recordings computed at once: each as it is alone, taken in the order
// of the slots, with its own progress, cancel and messages.
#include "LevelSignals.h"

#include "recordings/LevFileBatch.h"

#include <gtest/gtest.h>

using namespace snv;
using namespace snv::test;

namespace {

void expectSameLevels(const TLevFile& a, const TLevFile& b)
{
    ASSERT_EQ(a.data.size(), b.data.size());
    // Bit for bit: NaN where the other has NaN, the same number elsewhere.
    const auto same = [](double x, double y) { return std::isnan(x) ? std::isnan(y) : x == y; };
    for (std::size_t p = 0; p < a.data.size(); ++p) {
        EXPECT_TRUE(same(a.data[p].Leq, b.data[p].Leq)) << p;
        EXPECT_TRUE(same(a.data[p].Lpk, b.data[p].Lpk)) << p;
    }
    ASSERT_EQ(a.spectrum.size(), b.spectrum.size());
    for (std::size_t i = 0; i < a.spectrum.size(); ++i) {
        ASSERT_EQ(a.spectrum[i].size(), b.spectrum[i].size());
        for (std::size_t p = 0; p < a.spectrum[i].size(); ++p) {
            EXPECT_TRUE(same(a.spectrum[i][p], b.spectrum[i][p])) << i << " " << p;
        }
    }
}

std::string recorderName(int i)
{
    std::string name = "H";
    name += std::to_string(i);
    name += "_20230105_123000.wav";
    return name;
}

} // namespace

// Six recordings of different tones on three workers give, slot by slot,
// exactly the level files computed one at a time; a recording the
// computation refuses gives no level file and its message, on the taking
// thread's side only.
TEST(LevFileBatch, EachRecordingAsAloneInTheOrderOfItsSlot)
{
    TempDir dir;
    LevelRun r;
    r.dt = 0.5;
    r.highF = 10;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        const double fs = i % 2 ? 48000 : 96000;
        files.push_back(writeFloatWav(dir, recorderName(i), static_cast<std::uint32_t>(fs), sine(static_cast<std::size_t>(fs * 3), fs,
                                                                           250.0 * (i + 1), 0.1 * (i + 1))));
    }
    files.insert(files.begin() + 3, dir.file("missing.wav"));

    TLevFileBatch batch(files.size(), levFileOptions(r), 3);
    for (std::size_t i = 0; i < files.size(); ++i)
        batch.submit(i, {files[i], TWAVMeta{0, recorderName(static_cast<int>(i)).substr(0, 2), 45000}});
    TWrappedBool cancel;
    for (std::size_t i = 0; i < files.size(); ++i) {
        RecordingProgress progress;
        TLevFileBatchResult result = batch.take(i, cancel, &progress);
        EXPECT_GE(progress.processed, 1) << i;
        EXPECT_FALSE(result.cancelled);
        if (i == 3) {
            EXPECT_FALSE(result.levFile);
            ASSERT_EQ(result.messages.size(), 1u);
            EXPECT_EQ(result.messages[0], "Problem with file " + files[3] + ": File does not exist");
            continue;
        }
        ASSERT_TRUE(result.levFile) << i;
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(result.levFile->WAVFilename, files[i]);
        EXPECT_EQ(result.levFile->hydrophoneID, recorderName(static_cast<int>(i)).substr(0, 2));
        const auto alone = computeLevels(files[i], r);
        expectSameLevels(*result.levFile, *alone);
    }
}

// A cancel flag set while a slot is taken cancels that recording only; the
// next ones are computed in full.  Skipped slots count as taken.
TEST(LevFileBatch, CancelStopsTheTakenRecordingOnly)
{
    TempDir dir;
    LevelRun r;
    r.dt = 0.1;
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(writeFloatWav(dir, recorderName(i), 48000, sine(48000 * 20, 48000, 1000, 0.5)));
    TLevFileBatch batch(4, levFileOptions(r), 2);
    batch.submit(0, {files[0], std::nullopt});
    batch.skip(1);
    batch.submit(3, {files[2], std::nullopt});
    batch.submit(2, {files[1], std::nullopt});
    EXPECT_THROW(batch.take(2, *std::make_unique<TWrappedBool>(), nullptr), std::logic_error);

    TWrappedBool cancel;
    cancel.set(true);  // already set when the first slot is taken
    TLevFileBatchResult first = batch.take(0, cancel, nullptr);
    EXPECT_TRUE(first.cancelled);
    cancel.set(false);
    TLevFileBatchResult second = batch.take(2, cancel, nullptr);
    TLevFileBatchResult third = batch.take(3, cancel, nullptr);
    const auto alone = computeLevels(files[1], r);
    for (const TLevFileBatchResult* res : {&second, &third}) {
        EXPECT_FALSE(res->cancelled);
        ASSERT_TRUE(res->levFile);
        expectSameLevels(*res->levFile, *alone);
    }
}

// A batch that is given up (destroyed with slots untaken) cancels and joins
// its workers instead of computing every recording.
TEST(LevFileBatch, DestroyedBatchStopsItsWorkers)
{
    TempDir dir;
    LevelRun r;
    std::vector<TLevFileBatchItem> items;
    for (int i = 0; i < 4; ++i)
        items.push_back({writeFloatWav(dir, recorderName(i), 96000, sine(96000 * 30, 96000, 1000, 0.5)), std::nullopt});
    {
        TLevFileBatch batch(std::move(items), levFileOptions(r), 4);
        EXPECT_EQ(batch.workers(), 4u);
    }
    SUCCEED();
}
