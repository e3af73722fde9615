#include "recordings/LevFileReader.h"

#include "StoredBands.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

using namespace snv;
using namespace snv::test;

namespace {

TDateTime levFileReaderAt(int h, int n, int s) { return encodeDateTime({2023, 1, 5, h, n, s, 0}); }

// The threads of the process now.
int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return 0;
}

// File i: i + 1 periods of levels i, with a tag of its own.
std::string writeFile(const TempDir& dir, int i)
{
    TLevFile lev;
    lev.hydrophoneID = "H1";
    lev.startTime = levFileReaderAt(10, i, 0);
    lev.dt = 1;
    lev.LVXFilename = dir.file("f" + std::to_string(i) + ".lvx");
    lev.bands.init(TMedium::Water);
    lev.data.assign(static_cast<std::size_t>(100 * i + 1), TLeqLpk{-50.0 - i, -40.0 - i});
    lev.spectrum.assign(3, std::vector<double>(lev.data.size(), -70.0 - i));
    TTagList tags;
    tags.add({lev.startTime, lev.startTime, "tag " + std::to_string(i), "", false});
    lev.writeXML(&tags, "");
    return lev.LVXFilename;
}

} // namespace

// Files of many sizes, one of them unreadable, come back in the order given,
// as each alone reads, on no more threads than the workers.
TEST(LevFileReader, GivesTheFilesInOrderOnItsWorkersAlone)
{
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(writeFile(dir, (i * 7) % 40));
    files.insert(files.begin() + 13, dir.file("missing.lvx"));
    const int before = threadCount();
    int most = before;
    TLevFileReader reader(files, TMedium::Water, 3);
    EXPECT_EQ(reader.workers(), 3u);
    for (std::size_t k = 0; k < files.size(); ++k) {
        std::optional<TLevFileRead> read = reader.next([&] { most = std::max(most, threadCount()); });
        most = std::max(most, threadCount());
        ASSERT_TRUE(read) << k;
        const TLevFileRead alone = TLevFile::readXML(files[k]);
        EXPECT_EQ(read->failure, alone.failure) << k;
        EXPECT_EQ(read->file->LVXFilename, files[k]);
        ASSERT_EQ(read->file->dataLength(), alone.file->dataLength()) << k;
        // Bit for bit (NaN included); an unreadable file has no levels to compare.
        if (!alone.file->data.empty()) {
            EXPECT_EQ(std::memcmp(read->file->data.data(), alone.file->data.data(),
                                  alone.file->data.size() * sizeof(TLeqLpk)),
                      0);
        }
        EXPECT_EQ(bandRows(*read->file), bandRows(*alone.file)) << k;
        ASSERT_EQ(read->tags.size(), alone.tags.size()) << k;
        if (!alone.tags.empty()) {
            EXPECT_EQ(read->tags[0].name, alone.tags[0].name);
        }
    }
    EXPECT_FALSE(reader.next());
    EXPECT_LE(most - before, 3);
}

// A batch dropped half way stops its workers.
TEST(LevFileReader, ABatchLeftUnfinishedStops)
{
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 30; ++i)
        files.push_back(writeFile(dir, i));
    const int before = threadCount();
    {
        TLevFileReader reader(files, TMedium::Water, 2);
        ASSERT_TRUE(reader.next());
    }
    EXPECT_EQ(threadCount(), before);
}
