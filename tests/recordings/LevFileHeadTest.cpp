// The head of a level file: what stands before its levels, read alone.

#include "recordings/LevFileHead.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace snv;
using namespace snv::test;

namespace {

const std::string lvxStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><lvx><version>2</version>";
const std::string levels = "<levels><length>1</length><Leq>CAAAAAAAAAAAAAAA+D8=</Leq></levels></lvx>\r\n";

TLevFileHead headOf(const TempDir& dir, const std::string& bytes)
{
    const std::string file = dir.file("x.lvx");
    writeBytes(file, bytes);
    return readLevFileHead(file);
}

} // namespace

TEST(LevFileHead, EndsWhereTheLevelsStart)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::string before; // the head
        std::string after;  // from the levels on
        bool reached;
    };
    const Case cases[] = {
        {"as written", lvxStart + "<tags></tags>", levels, true},
        {"torn right after the levels' start", lvxStart + "<tags></tags>", "<levels>", true},
        {"torn within the levels' name", lvxStart + "<tags></tags>", "<leve", false},
        {"a comment or a CDATA section may hold the name",
         lvxStart + "<!-- <levels> --><tags><tag><comment><![CDATA[<levels>]]></comment></tag></tags><?pi <levels>?>",
         levels, true},
        {"a longer name is another element", lvxStart + "<levelsOld>1</levelsOld><tags></tags>", levels, true},
        {"no levels at all", lvxStart + "<tags></tags></lvx>", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TLevFileHead head = headOf(dir, c.before + c.after);
        EXPECT_EQ(head.reachedLevels, c.reached);
        EXPECT_EQ(head.text, c.reached ? c.before : c.before + c.after);
        EXPECT_FALSE(head.tooLarge);
    }
}

// Blocks of 64 KiB: the levels' start is found across two of them, also
// when a comment runs across.
TEST(LevFileHead, TheLevelsStartIsFoundAcrossBlocks)
{
    TempDir dir;
    constexpr std::size_t block = 64 * 1024;
    for (const std::size_t cut : {block - 7, block - 3, block - 1, block, block + 1}) {
        SCOPED_TRACE(cut);
        std::string before = lvxStart + "<tags>";
        before += std::string(cut - before.size() - 7, 'x') + "</tags>";
        ASSERT_EQ(before.size(), cut);
        const TLevFileHead head = headOf(dir, before + levels);
        EXPECT_TRUE(head.reachedLevels);
        EXPECT_EQ(head.text.size(), before.size());
    }
    std::string commented = lvxStart + "<!--";
    commented += std::string(block - commented.size() - 2, 'x') + "<levels>-->";
    const TLevFileHead head = headOf(dir, commented + levels);
    EXPECT_EQ(head.text, commented);
}

// A file that is no level file costs one block, however large it is; a head
// beyond the limit is cut there and said to be.
TEST(LevFileHead, ReadsNoMoreThanItNeeds)
{
    TempDir dir;
    const TLevFileHead zeros = headOf(dir, std::string(1 << 20, '\0'));
    EXPECT_EQ(zeros.text.size(), std::size_t(64 * 1024));
    EXPECT_FALSE(zeros.reachedLevels);

    const TLevFileHead large = headOf(dir, lvxStart + "<tags>" + std::string(maxLevFileHeadBytes, 'x') + levels);
    EXPECT_TRUE(large.tooLarge);
    EXPECT_FALSE(large.reachedLevels);
    EXPECT_EQ(large.text.size(), maxLevFileHeadBytes);
}
