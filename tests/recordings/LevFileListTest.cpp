/*
 * Tests TLevFileList in both of its modes. An owning list takes files as unique_ptr, keeps them in
 * the order they were added, and hands them out by extract or as a shared_ptr. A non-owning list
 * holds references to files kept elsewhere, may hold the same file twice, and leaves those files
 * alive when it is destroyed. Each mode throws std::logic_error for the other mode's kind of add,
 * extract or share.
 */
#include "recordings/LevFileList.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace snv;

TEST(LevFileList, OwningListKeepsOrderAndHandsFilesOut)
{
    TLevFileList list(true);
    auto first = std::make_unique<TLevFile>();
    first->hydrophoneID = "A";
    TLevFile* a = &list.add(std::move(first));
    auto second = std::make_unique<TLevFile>();
    second->hydrophoneID = "B";
    const TLevFile* b = &list.add(std::move(second));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.indexOf(b), 1);
    std::string ids;
    for (const TLevFile& f : list)
        ids += f.hydrophoneID;
    EXPECT_EQ(ids, "AB");

    // extract gives back the same object as a shared_ptr and drops it from the list. A second
    // extract of that pointer returns nullptr rather than throwing.
    std::shared_ptr<TLevFile> taken = list.extract(a);
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(list.indexOf(a), -1);
    EXPECT_EQ(list.extract(a), nullptr);
    EXPECT_TRUE(list.remove(b));
    EXPECT_FALSE(list.remove(b));
    EXPECT_TRUE(list.empty());

    TLevFile outside;
    EXPECT_THROW(list.add(outside), std::logic_error);
    EXPECT_THROW(list.add(std::unique_ptr<TLevFile>()), std::invalid_argument);
}

TEST(LevFileList, ListThatDoesNotOwnLeavesItsFilesAlive)
{
    TLevFile kept;
    kept.hydrophoneID = "K";
    {
        TLevFileList patches(false);
        patches.add(kept);
        patches.add(kept);
        EXPECT_EQ(patches.size(), 2u);
        EXPECT_EQ(&patches[1], &kept);
        // With kept added twice, remove drops a single entry, so one reference stays.
        EXPECT_TRUE(patches.remove(&kept));
        EXPECT_EQ(patches.size(), 1u);
        EXPECT_THROW(patches.add(std::make_unique<TLevFile>()), std::logic_error);
        EXPECT_THROW(patches.extract(&kept), std::logic_error);
    }
    EXPECT_EQ(kept.hydrophoneID, "K");
}

TEST(LevFileList, ASharedFileOutlivesItsList)
{
    std::shared_ptr<const TLevFile> kept;
    {
        TLevFileList list(true);
        auto file = std::make_unique<TLevFile>();
        file->hydrophoneID = "A";
        list.add(std::move(file));
        // The shared_ptr keeps the file alive through clear() and past the list's own destruction.
        kept = list.shared(0);
        list.clear();
    }
    EXPECT_EQ(kept->hydrophoneID, "A");
    TLevFile outside;
    TLevFileList refers(false);
    refers.add(outside);
    EXPECT_THROW(refers.shared(0), std::logic_error);
}
