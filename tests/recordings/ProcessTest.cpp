#include "recordings/Process.h"

#include "recordings/ScriptHelpers.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace snv {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeScript;

std::vector<std::string> splitAtNul(const std::string& bytes)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : bytes) {
        if (c == '\0') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

TEST(ProcessTest, ArgumentsReachTheProgramVerbatim)
{
    TempDir dir;
    const std::string out = dir.file("args");
    const std::string program = writeScript(dir.file("echoargs"),
        "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + "'");
    const std::vector<std::string> args{
        "-y", "name with  spaces.mp3", "q\"uo\"te", "'single'", "$(touch pwned1)", "; touch pwned2",
        "`touch pwned3`", "*", "-", "line\nbreak", ""};

    const TProcessResult result = executeAndWait(program, args);

    ASSERT_TRUE(result.succeeded()) << result.failureText();
    EXPECT_EQ(splitAtNul(readBytes(out)), args);
    for (const char* name : {"pwned1", "pwned2", "pwned3"}) {
        EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
        EXPECT_FALSE(std::filesystem::exists(name));
    }
}

TEST(ProcessTest, StandardInputIsTheNullDevice)
{
    TempDir dir;
    const std::string out = dir.file("stdin");
    const std::string program = writeScript(dir.file("prog"),
        "readlink /proc/$$/fd/0 > '" + out + "'; if read line; then echo got >> '" + out + "'; fi");

    ASSERT_TRUE(executeAndWait(program, {}).succeeded());
    EXPECT_EQ(readBytes(out), "/dev/null\n");
}

TEST(ProcessTest, EndingsAreReportedAsTheyHappened)
{
    TempDir dir;
    const TProcessResult ok = executeAndWait(writeScript(dir.file("ok"), "exit 0"), {});
    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.failureText(), "");

    const TProcessResult failed = executeAndWait(writeScript(dir.file("fail"), "exit 3"), {});
    EXPECT_FALSE(failed.succeeded());
    EXPECT_TRUE(failed.exited);
    EXPECT_EQ(failed.exitStatus, 3);
    EXPECT_NE(failed.failureText().find("exit status 3"), std::string::npos);

    const TProcessResult killed = executeAndWait(writeScript(dir.file("killed"), "kill -9 $$"), {});
    EXPECT_FALSE(killed.succeeded());
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.termSignal, 9);
    EXPECT_NE(killed.failureText().find("signal 9"), std::string::npos);

    const TProcessResult missing = executeAndWait(dir.file("no-such-program"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.succeeded());
    EXPECT_NE(missing.startError.find("No such file"), std::string::npos);

    test::writeBytes(dir.file("not-executable"), "#!/bin/sh\nexit 0\n");
    const TProcessResult refused = executeAndWait(dir.file("not-executable"), {});
    EXPECT_FALSE(refused.started);
    EXPECT_NE(refused.failureText().find("could not be started"), std::string::npos);
}

TEST(ProcessTest, KeepsTheLastLinesOfALongStandardError)
{
    TempDir dir;
    // A megabyte of progress text (lines ended by carriage returns) would fill
    // the pipe many times over if it were not read while waiting.
    const std::string program = writeScript(dir.file("chatty"),
        "i=0; while [ $i -lt 20 ]; do echo \"line $i\" >&2; i=$((i+1)); done\n"
        "head -c 1000000 /dev/zero | tr '\\0' 'x' >&2\n"
        "printf '\\rsize=1kB\\rsize=2kB\\n' >&2\n"
        "echo 'Conversion failed!' >&2; exit 1");

    const TProcessResult result = executeAndWait(program, {});

    EXPECT_EQ(result.exitStatus, 1);
    const std::string& tail = result.stderrTail;
    EXPECT_TRUE(tail.ends_with("size=1kB\nsize=2kB\nConversion failed!")) << tail.substr(0, 200);
    EXPECT_LT(tail.size(), 12 * 410u);
}

TEST(ProcessTest, KeepsTheUserInterfaceAliveWhileWaiting)
{
    TempDir dir;
    test::RecordingProgress progress;
    ASSERT_TRUE(executeAndWait(writeScript(dir.file("slow"), "sleep 0.3"), {}, &progress).succeeded());
    EXPECT_GT(progress.processed, 0);
}

TEST(ProcessTest, FindsProgramsOnlyInAbsoluteFoldersOfThePath)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "bin");
    const std::string program = writeScript(dir.file("bin/fakeprog"), "exit 0");
    test::writeBytes(dir.file("plainfile"), "not a program");
    test::CwdGuard cwd(dir.path() / "bin");

    {
        // Empty and relative entries would stand for the current folder.
        test::EnvGuard path("PATH", ":.:bin:./");
        EXPECT_FALSE(findProgramOnPath("fakeprog"));
    }
    {
        test::EnvGuard path("PATH", "/nonexistent:" + dir.path().string() + ":" + (dir.path() / "bin").string());
        EXPECT_EQ(findProgramOnPath("fakeprog"), program);
        EXPECT_FALSE(findProgramOnPath("plainfile")); // not executable
        EXPECT_FALSE(findProgramOnPath("bin/fakeprog"));
        EXPECT_FALSE(findProgramOnPath(""));
    }
}

} // namespace
} // namespace snv
