/*
 * Tests the file helpers. The writers replace a target whole, so a failed or killed save leaves
 * the old content and a later save clears its leftover temporaries. The tests also cover the text
 * conversions that writers and the reader apply, folder listing, and the local data path. Failures
 * come from real system limits: folder rights, a file size limit, child processes killed mid-save,
 * a fifo and devices. ScopedEnv sets an environment variable for one block and restores it when
 * the block ends.
 */
#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Helper.h"

#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/TempFifo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace snv;
namespace fs = std::filesystem;

namespace {

// Sorted entry names of a folder, so a test can compare them with a fixed list to prove no
// temporary file was left.
std::vector<std::string> sortedEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable for the scope, restoring the old state.
class ScopedEnv {
public:
    // The old value is copied into old_ before setenv can change it; a null value unsets the
    // variable.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Points at the caller's string, which must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(HelperFiles, WritersEndWithCrLf)
{
    test::TempDir dir;
    const std::string file = dir.file("out.txt");
    // writeStringToFile keeps the bytes as given and adds CR LF at the end.
    EXPECT_TRUE(THelper::writeStringToFile(file, "line1\nl\xC3\xA9ne2"));
    EXPECT_EQ(test::readBytes(file), "line1\nl\xC3\xA9ne2\r\n"); // UTF-8 kept as is

    // 7-bit ASCII: each other character, however many bytes, becomes one '?'.
    EXPECT_TRUE(THelper::writeStringToStreamFile(file, "a\xC3\xA9" "b\xE2\x82\xAC" "c\xF0\x9F\x8E\xB5"));
    EXPECT_EQ(test::readBytes(file), "a?b?c?\r\n");

    // Empty text still gets the line end.
    EXPECT_TRUE(THelper::writeStringToFile(file, ""));
    EXPECT_EQ(test::readBytes(file), "\r\n");
    EXPECT_EQ(sortedEntries(dir.path()), std::vector<std::string>{"out.txt"}); // no temporary left
}

TEST(HelperFiles, ReplacingKeepsTheFileRights)
{
    test::TempDir dir;
    const std::string file = dir.file("rights.txt");
    test::writeBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    THelper::writeStringToFile(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the permission bits are compared; the rights 0640 must survive the replacement.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readBytes(file), "new\r\n");
}

TEST(HelperFiles, NameNearTheLengthLimitCanBeReplaced)
{
    test::TempDir dir;
    // 250 letters plus ".txt" is close to the usual 255-byte limit on a file name, yet replacing
    // the file must still work.
    const std::string file = dir.file(std::string(250, 'n') + ".txt");
    test::writeBytes(file, "old");
    THelper::writeStringToFile(file, "new");
    EXPECT_EQ(test::readBytes(file), "new\r\n");
}

TEST(HelperFiles, FailedWriteLeavesTargetWhole)
{
    test::TempDir dir;

    // A folder in the target's place cannot be replaced by a file.
    const fs::path folder = dir.path() / "target";
    fs::create_directory(folder);
    test::writeBytes((folder / "inside.txt").string(), "kept");
    // Both writers throw EFileError rather than replacing the folder or touching its contents.
    EXPECT_THROW(THelper::writeStringToFile(folder.string(), "text"), EFileError);
    EXPECT_THROW(THelper::writeStringToStreamFile(folder.string(), "text"), EFileError);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(test::readBytes((folder / "inside.txt").string()), "kept");

    // A folder that does not exist.
    EXPECT_THROW(THelper::writeStringToFile(dir.file("missing/out.txt"), "text"), EFileError);

    // Only "target" remains: the failed writes left no temporary and did not create "missing".
    EXPECT_EQ(sortedEntries(dir.path()), std::vector<std::string>{"target"});
}

TEST(HelperFiles, WriteFailingMidwayLeavesOldContent)
{
    test::TempDir dir;
    const std::string file = dir.file("levels.lvx");
    test::writeBytes(file, "old content");

    // A file size limit makes the write fail part way, as a full disk would.
    rlimit old {};
    // A size limit of 4096 bytes makes the 100000-byte write fail. SIGXFSZ is ignored first,
    // because by default it ends the process; the write then fails with an error instead.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool threw = false;
    try {
        writeFileAtomically(file, std::string(100000, 'x'));
    } catch (const EFileError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(test::readBytes(file), "old content");
    EXPECT_EQ(sortedEntries(dir.path()), std::vector<std::string>{"levels.lvx"});
}

TEST(HelperFiles, ASaveRemovesTheTemporariesOfKilledSavesOfItsTarget)
{
    test::TempDir dir;
    const std::string file = dir.file("day.lvx");
    test::writeBytes(file, "old");

    // Two saves killed part way leave their hidden temporary files.
    for (int kill = 0; kill < 2; ++kill) {
        // Each forked child writes 3 MiB through a writer and kills itself before committing,
        // which leaves its temporary. The parent checks that the child died by a signal.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TAtomicFileWriter writer(file);
            writer.write(std::string(3 << 20, 'x'));
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // The target and the two leftover temporaries.
    ASSERT_EQ(sortedEntries(dir.path()).size(), 3u);

    // Names that are not this target's temporaries stay.
    const std::vector<std::string> others = {".day.lvx.bak", ".day.lvx.abcde", ".night.lvx.Ab12Cd", "day.lvx.Ab12Cd",
                                             ".day.lvx.Ab12Cd.old", "day.lvx.txt"};
    for (const std::string& name : others)
        test::writeBytes(dir.file(name), "not ours");

    // This save clears the two leftovers but none of these names.
    THelper::writeStringToFile(file, "new");
    EXPECT_EQ(test::readBytes(file), "new\r\n");
    std::vector<std::string> expected = others;
    expected.push_back("day.lvx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sortedEntries(dir.path()), expected);
}

TEST(HelperFiles, ASaveLeavesTheTemporaryOfASaveStillRunning)
{
    test::TempDir dir;
    const std::string file = dir.file("day.lvx");
    // A writer still open keeps its temporary. The atomic write commits "second", and then the
    // running writer's commit replaces it with "first", leaving no other file.
    TAtomicFileWriter running(file);
    running.write("first");
    writeFileAtomically(file, "second");
    // writeFileAtomically writes the bytes as given, with no CR LF added.
    EXPECT_EQ(test::readBytes(file), "second");
    running.commit();
    EXPECT_EQ(test::readBytes(file), "first");
    EXPECT_EQ(sortedEntries(dir.path()), std::vector<std::string>{"day.lvx"});
}

TEST(HelperFiles, FolderWithoutWriteRightsLeavesTargetWhole)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the super-user writes into any folder";
    test::TempDir dir;
    const fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    const std::string file = (folder / "a.txt").string();
    test::writeBytes(file, "old");
    // 0500 takes write rights from the folder, so nothing can be created beside the target.
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    EXPECT_THROW(THelper::writeStringToFile(file, "new"), EFileError);
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(test::readBytes(file), "old");
}

TEST(HelperFiles, ReadFileToStringGivesSevenBitText)
{
    test::TempDir dir;
    const std::string file = dir.file("in.txt");
    test::writeBytes(file, "\xE9");
    EXPECT_EQ(THelper::readFileToString(file), "?");

    // The explicit length keeps the NUL. Bytes above 0x7F become "?", while 0x7F and NUL stay, so
    // the length is unchanged.
    test::writeBytes(file, std::string("A\xE9" "B\x7F\x80\xFF", 6) + std::string(1, '\0') + "z");
    EXPECT_EQ(THelper::readFileToString(file), std::string("A?B\x7F??", 6) + std::string(1, '\0') + "z");

    test::writeBytes(file, "");
    EXPECT_EQ(THelper::readFileToString(file), "");

    const std::string big(200000, 'q');
    test::writeBytes(file, big);
    EXPECT_EQ(THelper::readFileToString(file), big);
}

TEST(HelperFiles, ReadFileToStringRaisesWhenNotReadable)
{
    test::TempDir dir;
    EXPECT_THROW(THelper::readFileToString(dir.file("missing.txt")), EFileError);
    EXPECT_THROW(THelper::readFileToString(dir.path().string()), EFileError); // a folder
}

TEST(HelperFiles, ReadingAFifoOrDeviceIsRefusedAtOnce)
{
    test::TempDir dir;
    const test::TempFifo fifo(dir.file("levels.lvx"));
    for (const std::string& name : {fifo.path(), std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(name);
        std::string message;
        // returnsPromptly fails if the read hangs, as opening a fifo with no writer would. The
        // error must say the path is not a regular file and name it.
        ASSERT_TRUE(test::returnsPromptly(fifo, [&] {
            try {
                THelper::readFileToString(name);
            } catch (const EFileError& e) {
                message = e.what();
            }
        })) << "the reader waited for a writer";
        EXPECT_NE(message.find("is not a regular file"), std::string::npos) << message;
        EXPECT_NE(message.find(name), std::string::npos) << message;
    }
}

TEST(HelperFiles, FilenamesInDirIncludeFoldersAndDots)
{
    test::TempDir dir;
    test::writeBytes(dir.file("a.txt"), "1");
    test::writeBytes(dir.file("b.lvx"), "2");
    fs::create_directory(dir.path() / "sub");

    std::vector<std::string> names = THelper::GetFilenamesInDir(dir.path().string() + "/");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a.txt", "b.lvx", "sub"}));

    // A missing folder gives an empty list rather than an exception.
    EXPECT_TRUE(THelper::GetFilenamesInDir(dir.file("missing") + "/").empty());
}

TEST(HelperFiles, LocalAppDataPathHasNoTrailingDelimiter)
{
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data/user/");
        // The trailing "/" of XDG_DATA_HOME is dropped.
        EXPECT_EQ(THelper::GetLocalAppDataPath(), "/data/user");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/someone/");
        // Without XDG_DATA_HOME the path is HOME plus "/.local/share", and HOME's trailing "/" is
        // not doubled.
        EXPECT_EQ(THelper::GetLocalAppDataPath(), "/home/someone/.local/share");
    }
    {
        // A relative XDG_DATA_HOME is to be ignored.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
        ScopedEnv home("HOME", "/home/other");
        EXPECT_EQ(THelper::GetLocalAppDataPath(), "/home/other/.local/share");
    }
}

