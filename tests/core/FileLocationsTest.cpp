/*
 * Tests TFileLocations::Init, which derives the local data, vendor, program data, weightings and
 * desktop paths, creates the weightings folder, and reports what fails in a message box or the
 * log. The folders can be passed in, or left out so that Init asks the platform through HOME and
 * the XDG variables. The tests that do that set those variables and restore them afterwards.
 * joinPath and userDesktopFolder are also tested on their own.
 */
#include "core/FileLocations.h"

#include "core/EventLog.h"

#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace snv;
using snv::test::RecordingMessageBox;
using snv::test::TempDir;

namespace fs = std::filesystem;

TEST(FileLocations, JoinPathInsertsOneDelimiter)
{
    EXPECT_EQ(joinPath("/a/b", "c"), "/a/b/c");
    // A trailing delimiter on the base is not doubled.
    EXPECT_EQ(joinPath("/a/b/", "c"), "/a/b/c");
}

TEST(FileLocations, InitFillsPathsAndCreatesTheWeightingsFolder)
{
    TEventLog log;
    TempDir dir;
    const std::string local = dir.path().string();
    // Only the program's data folder is made here; Init must create Weightings below it.
    fs::create_directories(dir.path() / "Tarnwick Varezured" / "Sonivel");
    fs::create_directory(dir.path() / "Desktop");
    RecordingMessageBox box;

    TFileLocations locations;
    locations.Init(log, box, local, dir.file("Desktop"));

    EXPECT_EQ(locations.LocalAppDataPath, local);
    EXPECT_EQ(locations.AppDataPath, "");
    EXPECT_EQ(locations.VendorDataPath, local + "/Tarnwick Varezured");
    EXPECT_EQ(locations.SonivelDataPath, local + "/Tarnwick Varezured/Sonivel");
    EXPECT_EQ(locations.WeightingsPath, local + "/Tarnwick Varezured/Sonivel/Weightings");
    EXPECT_EQ(locations.userDesktop, dir.file("Desktop"));
    EXPECT_TRUE(fs::is_directory(locations.WeightingsPath));
    EXPECT_TRUE(box.messages.empty());

    // Again, with everything present: nothing to report.
    locations.Init(log, box, local + "/", dir.file("Desktop"));
    EXPECT_EQ(locations.VendorDataPath, local + "/Tarnwick Varezured");
    EXPECT_TRUE(box.messages.empty());
}

TEST(FileLocations, FailuresAreShownAndStartUpGoesOn)
{
    TEventLog log;
    TempDir dir;
    RecordingMessageBox box;
    TFileLocations locations;
    // The program's data folder was never made, so the weightings folder
    // cannot be created below it; there is no desktop folder.
    locations.Init(log, box, dir.path().string(), dir.file("Desktop"));
    // Two failures, two messages in order: the weightings folder first, then the desktop. The
    // missing desktop path is still stored.
    ASSERT_EQ(box.messages.size(), 2u);
    EXPECT_EQ(box.messages[0].rfind("Weightings directory add failed with error: ", 0), 0u) << box.messages[0];
    EXPECT_GT(box.messages[0].size(), std::string("Weightings directory add failed with error: ").size());
    // The error text is the system's wording for a path that does not exist.
    EXPECT_EQ(box.messages[1], "User Desktop path not found. Error: No such file or directory");
    EXPECT_EQ(locations.userDesktop, dir.file("Desktop"));
}

// An account without a desktop folder (root on a fresh system): the home
// folder serves, with a log line and no message.
TEST(FileLocations, WithoutADesktopFolderTheHomeFolderServes)
{
    TEventLog log;
    TempDir dir;
    fs::create_directories(dir.path() / "Tarnwick Varezured" / "Sonivel");
    RecordingMessageBox box;
    TFileLocations locations;
    // The fifth argument is the home folder, which stands in when the desktop folder does not
    // exist.
    locations.Init(log, box, dir.path().string(), dir.file("Desktop"), dir.path().string());
    EXPECT_EQ(locations.userDesktop, dir.path().string());
    EXPECT_TRUE(box.messages.empty());
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.back().find("User Desktop path " + dir.file("Desktop") + " not found; the home folder " +
                                dir.path().string() + " serves instead"),
              std::string::npos)
        << lines.back();

    // Through the platform queries: $HOME without a Desktop folder.
    const char* oldHome = std::getenv("HOME");
    // Each value is copied into a string before setenv runs, since a later setenv can change what
    // getenv's pointer shows.
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string savedData = oldData ? oldData : "";
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    TFileLocations fromPlatform;
    // With no folders passed, Init reads the environment. There is no user-dirs file under the
    // config folder and no Desktop under HOME, so the home folder stands in.
    fromPlatform.Init(log, box);
    EXPECT_EQ(fromPlatform.userDesktop, dir.path().string());
    EXPECT_TRUE(box.messages.empty());
    // Each variable is restored, or unset if it was absent, so later tests see the environment as
    // before.
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (oldData)
        ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST(FileLocations, FailedPlatformQueriesLeaveTheirFieldsEmpty)
{
    TEventLog log;
    RecordingMessageBox box;
    TFileLocations locations;
    // nullopt stands for a failed platform query: the derived fields stay empty and no message is
    // shown, not even about the weightings folder.
    locations.Init(log, box, std::nullopt, std::nullopt);
    EXPECT_EQ(locations.LocalAppDataPath, "");
    EXPECT_EQ(locations.WeightingsPath, "");
    EXPECT_EQ(locations.SonivelDataPath, "");
    EXPECT_EQ(locations.userDesktop, "");
    EXPECT_TRUE(box.messages.empty());
}

TEST(FileLocations, DesktopFromTheUserDirsFile)
{
    TempDir dir;
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";

    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // With no user-dirs file, the desktop is HOME/Desktop.
    EXPECT_EQ(userDesktopFolder(), dir.file("Desktop"));

    fs::create_directory(dir.path() / "config");
    // Only the XDG_DESKTOP_DIR entry counts. "$HOME" in its value is replaced by HOME, and an
    // absolute value is used as it stands.
    snv::test::writeBytes(dir.file("config/user-dirs.dirs"),
                          "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    EXPECT_EQ(userDesktopFolder(), dir.file("Bureau"));
    snv::test::writeBytes(dir.file("config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
    EXPECT_EQ(userDesktopFolder(), "/srv/desk");

    ::unsetenv("HOME");
    // Without HOME the result is nullopt, even though the user-dirs file still names an absolute
    // folder.
    EXPECT_EQ(userDesktopFolder(), std::nullopt);

    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST(FileLocations, InitUsesTheUsersDataFolder)
{
    TEventLog log;
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    fs::create_directories(dir.path() / "Tarnwick Varezured" / "Sonivel");
    RecordingMessageBox box;
    TFileLocations locations;
    // Called with no folders, Init takes the data folder from XDG_DATA_HOME and creates Weightings
    // under the program's folder there.
    locations.Init(log, box);
    EXPECT_EQ(locations.SonivelDataPath, dir.file("Tarnwick Varezured/Sonivel"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "Tarnwick Varezured" / "Sonivel" / "Weightings"));
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
