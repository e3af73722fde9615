/*
 * Tests for the in-memory event log and its log files. Each test builds a TEventLog whose clock is
 * fixedTime, so stamped lines are predictable, and compares what follows the date and time through
 * textOf. Lines logged with a TLogScope also reach the log file once setupLogFiles has picked a
 * folder, and flushLogFiles is called before the file is read; lines logged without a scope stay
 * in memory. Other tests cover the line cap, archiving of old log files, concurrent writers, and
 * the reporting of unhandled exceptions to a message box and the log.
 */
#include "core/AppVersion.h"
#include "core/DateTime.h"
#include "core/EventLog.h"
#include "core/FormatSettings.h"

#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace snv;
namespace fs = std::filesystem;

namespace {

// 2024-01-31 14:05:09.250
TDateTime fixedTime()
{
    // Fills the parts one by one and encodes them, so every log built on this function stamps the
    // same instant, down to the 250 milliseconds that a zzz pattern shows.
    TDateTimeParts parts;
    parts.year = 2024;
    parts.month = 1;
    parts.day = 31;
    parts.hour = 14;
    parts.minute = 5;
    parts.second = 9;
    parts.millisecond = 250;
    return encodeDateTime(parts);
}

// Takes what follows the second blank, so a line of date, blank, time, blank, "hello" yields
// "hello". A line with fewer than two blanks yields an empty string, and a time pattern holding a
// blank would shift the split.
std::string textOf(const std::string& line)
{
    // date, blank, time, blank, text
    const auto first = line.find(' ');
    const auto second = line.find(' ', first + 1);
    return second == std::string::npos ? std::string() : line.substr(second + 1);
}

// Reads the file whole through the test helper and splits it on newlines; a final newline adds no
// empty last entry, because getline stops at the end of input.
std::vector<std::string> readLines(const fs::path& file)
{
    std::istringstream in(test::readBytes(file.string()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::string& haystack, const std::string& needle)
{
    return haystack.find(needle) != std::string::npos;
}

class EventLogTest : public ::testing::Test {
protected:
    // A fresh log per test: stamped by fixedTime, no format set, and no log file until a test
    // calls setupLogFiles.
    TEventLog log{&fixedTime};
};

} // namespace

TEST_F(EventLogTest, DropsTheOldestLineOnceMoreThan10000AreHeld)
{
    for (int i = 1; i <= 10001; ++i) {
        log.log("line " + std::to_string(i));
    }
    // 10001 lines are held with none dropped, so the cap is passed only by the next append.
    ASSERT_EQ(log.count(), 10001u);
    EXPECT_EQ(textOf(log.lines().front()), "line 1");

    log.log("line 10002");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(textOf(lines.front()), "line 2");
    EXPECT_EQ(textOf(lines.back()), "line 10002");
}

TEST_F(EventLogTest, LineIsDateBlankTimeBlankTextInTheUsersFormat)
{
    struct Case {
        char dateSeparator;
        char timeSeparator;
        std::string shortDate;
        std::string longTime;
        std::string expected;
    };
    // The separators replace '/' in the date pattern and ':' in the time pattern. So "dd/mm/yyyy"
    // with '.' gives day, month and year joined by dots, and "zzz" appends the milliseconds after
    // the '.' time separator.
    const std::vector<Case> cases = {
        {'/', ':', "yyyy/mm/dd", "hh:nn:ss", "2024/01/31 14:05:09 hello"},
        {'.', ':', "dd/mm/yyyy", "hh:nn:ss", "31.01.2024 14:05:09 hello"},
        {'-', '.', "yyyy/mm/dd", "hh:nn:ss:zzz", "2024-01-31 14.05.09.250 hello"},
    };
    for (const Case& c : cases) {
        TFormatSettings format;
        format.dateSeparator = c.dateSeparator;
        format.timeSeparator = c.timeSeparator;
        format.shortDatePattern = c.shortDate;
        format.longTimePattern = c.longTime;
        // A fresh log per case keeps each check to a single line.
        TEventLog fresh(&fixedTime);
        fresh.setFormat(format);
        fresh.log("hello");
        ASSERT_EQ(fresh.count(), 1u);
        EXPECT_EQ(fresh.lines().front(), c.expected) << c.shortDate << ' ' << c.longTime;
    }
    // A log whose format was never set stamps in the neutral one.
    log.log("hello");
    EXPECT_EQ(log.lines().front(), "2024/01/31 14:05:09 hello");
}

TEST_F(EventLogTest, AppendToLastExtendsTheLastLineOnly)
{
    // Appending while no line is held changes nothing and creates no line.
    log.appendToLast("ignored");
    EXPECT_EQ(log.count(), 0u);
    log.log("first");
    log.log("second");
    // The text joins the last line with no separator, which is why " more" starts with a blank.
    log.appendToLast(" more");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textOf(lines[0]), "first");
    EXPECT_EQ(textOf(lines[1]), "second more");
}

TEST_F(EventLogTest, VersionIsFourNumbersOfTheBuildsVersion)
{
    const std::string version = appVersionString();
    // Exactly four dot-separated numbers, with nothing before or after.
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << version;
    // The build's project version, a missing build number read as 0.
    std::string expected = SONIVEL_VERSION_STRING;
    while (std::count(expected.begin(), expected.end(), '.') < 3) {
        expected += ".0";
    }
    EXPECT_EQ(version, expected);

    // init adds the version as its one line.
    log.init();
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(textOf(log.lines().front()), "Sonivel version: " + version);
}

TEST_F(EventLogTest, ScopedLinesAndScopesGoToTheLogFile)
{
    test::TempDir dir;
    const fs::path logs = dir.path() / "Logs";
    // setupLogFiles creates the Logs folder under the temporary folder and chooses a ".log" file
    // inside it.
    ASSERT_TRUE(log.setupLogFiles(logs));
    ASSERT_EQ(log.logFileName().parent_path(), logs);
    EXPECT_EQ(log.logFileName().extension(), ".log");

    // init writes its line inside its own "init" scope, which the file shows between "+ init" and
    // "- init".
    log.init();
    {
        // The file gets "+ FormCreate" when the scope opens and "- FormCreate" when it is
        // destroyed at the closing brace; the lines logged in between carry "[FormCreate]".
        TLogScope scope(log, "FormCreate");
        log.log("through the scope", &scope);
        log.log(&scope, "scope first");
        // Both argument orders of log accept the scope; this unscoped line goes to memory only.
        log.log("memory only");
        // logException puts an " error " marker before the scoped text in the file.
        log.logException(&scope, "bad thing");
    }
    log.flushLogFiles();

    std::vector<std::string> texts;
    for (const auto& line : log.lines()) {
        texts.push_back(textOf(line));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Sonivel version: " + appVersionString(), "through the scope",
                                               "scope first", "memory only", "bad thing"}));

    const std::string file = test::readBytes(log.logFileName().string());
    EXPECT_TRUE(contains(file, "+ init"));
    EXPECT_TRUE(contains(file, "[init] Sonivel version: " + appVersionString()));
    EXPECT_TRUE(contains(file, "- init"));
    EXPECT_TRUE(contains(file, "+ FormCreate"));
    EXPECT_TRUE(contains(file, "[FormCreate] through the scope"));
    EXPECT_TRUE(contains(file, "[FormCreate] scope first"));
    EXPECT_TRUE(contains(file, "- FormCreate"));
    EXPECT_FALSE(contains(file, "memory only"));
    const std::string badThing = "[FormCreate] bad thing";
    const auto at = file.find(badThing);
    ASSERT_NE(at, std::string::npos);
    // Cuts out the start of the file line that holds the exception text, to check it carries the "
    // error " marker. rfind gives npos when that text is on the first line, and the start is then
    // 0.
    const auto lineStart = file.rfind('\n', at);
    const std::string line = file.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                         at - (lineStart == std::string::npos ? 0 : lineStart + 1));
    EXPECT_TRUE(contains(line, " error ")) << line;
    // A search past the first match checks that the exception text was written once, not also as a
    // plain scoped line.
    EXPECT_EQ(file.find("bad thing", at + badThing.size()), std::string::npos) << "written twice";
}

// What gzip itself makes of an archive; empty when it cannot read it.
static std::string gunzipped(const fs::path& archive)
{
    const fs::path out = archive.string() + ".out";
    const std::string command = "gzip -dc '" + archive.string() + "' > '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::string text = test::readBytes(out.string());
    fs::remove(out);
    return text;
}

// Log files older than 14 days are compressed into the Logs folder (the
// archive folder) and deleted; what gzip unpacks is the file as it was.
TEST_F(EventLogTest, SetUpArchivesLogFilesOlderThan14Days)
{
    test::TempDir dir;
    const fs::path logs = dir.path() / "Logs";
    // An old folder whose name ends in ".log" must be left alone.
    fs::create_directories(logs / "folder.log");
    const auto now = fs::file_time_type::clock::now();
    struct Old {
        std::string name;
        std::chrono::hours age;
        bool archived;
    };
    // Ages on both sides of the 14-day limit: ".log" files 15 and 30 days old are archived, one 13
    // days old is kept, and a file not ending in ".log" is kept whatever its age.
    const std::vector<Old> files = {
        {"Sonivel_20200101_000000.log", std::chrono::hours(15 * 24), true},
        {"other.log", std::chrono::hours(30 * 24), true},
        {"Sonivel_recent.log", std::chrono::hours(13 * 24), false},
        {"notes.txt", std::chrono::hours(30 * 24), false},
    };
    for (const Old& f : files) {
        test::writeBytes((logs / f.name).string(), "old text of " + f.name + "\n");
        // Backdating the modification time sets the age without waiting.
        fs::last_write_time(logs / f.name, now - f.age);
    }
    fs::last_write_time(logs / "folder.log", now - std::chrono::hours(30 * 24));
    // An archive of that name exists already: it is kept, the new one goes beside it.
    test::writeBytes((logs / "other.log.gz").string(), "an earlier archive");

    ASSERT_TRUE(log.setupLogFiles(logs));
    for (const Old& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(fs::exists(logs / f.name), !f.archived);
        if (f.archived) {
            // other.log.gz is taken, so the new archive is named other.log-2.gz.
            const fs::path archive = logs / (f.name == "other.log" ? "other.log-2.gz" : f.name + ".gz");
            EXPECT_EQ(gunzipped(archive), "old text of " + f.name + "\n");
        } else {
            EXPECT_FALSE(fs::exists(logs / (f.name + ".gz")));
        }
    }
    EXPECT_EQ(test::readBytes((logs / "other.log.gz").string()), "an earlier archive");
    EXPECT_TRUE(fs::is_directory(logs / "folder.log"));
    // Archiving done, setupLogFiles still creates the current log file.
    EXPECT_TRUE(fs::exists(log.logFileName()));
}

TEST_F(EventLogTest, UnusableLogsFolderKeepsTheLogInMemory)
{
    test::TempDir dir;
    const fs::path notAFolder = dir.path() / "Logs";
    // A regular file at the folder's path makes setupLogFiles fail and leaves logFileName empty.
    test::writeBytes(notAFolder.string(), "a file where the folder should be");
    EXPECT_FALSE(log.setupLogFiles(notAFolder));
    EXPECT_TRUE(log.logFileName().empty());
    // With no file open, a scoped line still lands in memory.
    TLogScope scope(log, "setupLog");
    log.log("still logged", &scope);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(textOf(log.lines().front()), "still logged");
}

TEST_F(EventLogTest, ConcurrentAppendsAreNeitherLostNorTorn)
{
    test::TempDir dir;
    ASSERT_TRUE(log.setupLogFiles(dir.path()));
    constexpr int writers = 4;
    constexpr int perWriter = 3000; // 12000 lines: the cap drops the oldest 1999
    // A line torn or mixed with another writer's text would not match this whole pattern.
    const std::regex wellFormed(R"(2024/01/31 14:05:09 w\d [0-9]+)");

    std::atomic<bool> done{false};
    std::atomic<int> badSnapshots{0};
    // Takes snapshots while the writers run. A snapshot above the cap, or any malformed line in
    // it, counts as bad.
    std::thread reader([&] {
        while (!done) {
            const auto snapshot = log.lines();
            if (snapshot.size() > TEventLog::maxLinesBeforeAppend + 1) {
                ++badSnapshots;
            }
            for (const auto& line : snapshot) {
                if (!std::regex_match(line, wellFormed)) {
                    ++badSnapshots;
                }
            }
            (void)log.count();
        }
    });
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            TLogScope scope(log, "writer" + std::to_string(w));
            for (int i = 0; i < perWriter; ++i) {
                // Even indices go through the writer's scope and odd ones do not, so 1500 of each
                // writer's 3000 lines belong in the file.
                log.log("w" + std::to_string(w) + " " + std::to_string(i), (i % 2 == 0) ? &scope : nullptr);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    done = true;
    reader.join();
    EXPECT_EQ(badSnapshots, 0);

    // Every line survives except the oldest ones, so each writer keeps an
    // unbroken run of its last lines, and the runs add up to the cap.
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), TEventLog::maxLinesBeforeAppend + 1);
    std::map<int, std::vector<int>> kept;
    for (const auto& line : lines) {
        const std::string text = textOf(line);
        // The text is "w<digit> <index>": character 1 is the writer and the index starts at
        // position 3, which relies on fewer than ten writers.
        kept[text[1] - '0'].push_back(std::stoi(text.substr(3)));
    }
    for (const auto& [w, indices] : kept) {
        ASSERT_FALSE(indices.empty());
        // Lines are dropped from the front, so each writer's last index, 2999, must remain, with
        // its kept indices consecutive.
        EXPECT_EQ(indices.back(), perWriter - 1) << "writer " << w;
        for (std::size_t k = 1; k < indices.size(); ++k) {
            ASSERT_EQ(indices[k], indices[k - 1] + 1) << "writer " << w;
        }
    }

    // The scoped half of every writer's lines is in the file, each once.
    log.flushLogFiles();
    std::map<std::string, int> inFile;
    for (const auto& line : readLines(log.logFileName())) {
        // Counts the texts after "] " on the writers' scoped file lines. 4 × 3000 / 2 = 6000
        // distinct texts, each seen once, show no scoped line was lost or doubled.
        const auto open = line.find("] w");
        if (open != std::string::npos && line.find("[writer") != std::string::npos) {
            ++inFile[line.substr(open + 2)];
        }
    }
    EXPECT_EQ(inFile.size(), static_cast<std::size_t>(writers * perWriter / 2));
    for (const auto& [text, times] : inFile) {
        EXPECT_EQ(times, 1) << text;
    }
}

TEST_F(EventLogTest, UnhandledExceptionLogsErrorAndStackAndShowsIt)
{
    test::RecordingMessageBox box;
    test::TempDir dir;
    ASSERT_TRUE(log.setupLogFiles(dir.path()));

    // The handler adds an "ERROR:" line and a "STACK TRACE:" line in memory and shows the bare
    // message in the box.
    log.onApplicationException(std::make_exception_ptr(std::runtime_error("disk on fire")), box);
    log.flushLogFiles();

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textOf(lines[0]), "ERROR: disk on fire");
    const std::string trace = textOf(lines[1]);
    // rfind from position 0 tests the prefix, and the size check requires some trace text after
    // it.
    ASSERT_EQ(trace.rfind("STACK TRACE: ", 0), 0u);
    EXPECT_GT(trace.size(), std::string("STACK TRACE: ").size());
    EXPECT_EQ(box.messages, std::vector<std::string>{"disk on fire"});

    const std::string file = test::readBytes(log.logFileName().string());
    // The handler opens its own scope, so its lines reach the file, the bare message among them.
    EXPECT_TRUE(contains(file, "+ onApplicationException"));
    EXPECT_TRUE(contains(file, "[onApplicationException] disk on fire"));
    EXPECT_TRUE(contains(file, "[onApplicationException] ERROR: disk on fire"));
    EXPECT_TRUE(contains(file, "[onApplicationException] STACK TRACE: "));
}

TEST_F(EventLogTest, UnhandledExceptionWritesNestedMessagesAndNamesUnknownOnes)
{
    test::RecordingMessageBox box;
    test::TempDir dir;
    ASSERT_TRUE(log.setupLogFiles(dir.path()));

    std::exception_ptr nested;
    // Builds a chain of outer, middle and root cause with throw_with_nested, each throw wrapping
    // the exception being handled.
    try {
        try {
            try {
                throw std::runtime_error("root cause");
            } catch (...) {
                std::throw_with_nested(std::runtime_error("middle"));
            }
        } catch (...) {
            std::throw_with_nested(std::logic_error("outer"));
        }
    } catch (...) {
        nested = std::current_exception();
    }
    log.onApplicationException(nested, box);
    // A thrown int carries no message, so the text becomes "Unknown exception".
    log.onApplicationException(std::make_exception_ptr(42), box);

    const auto lines = log.lines();
    // Each call adds an ERROR and a STACK TRACE line, four in all, so the errors sit at 0 and 2.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(textOf(lines[0]), "ERROR: outer");
    EXPECT_EQ(textOf(lines[2]), "ERROR: Unknown exception");
    EXPECT_EQ(box.messages, (std::vector<std::string>{"outer", "Unknown exception"}));

    log.flushLogFiles();
    const std::string file = test::readBytes(log.logFileName().string());
    const auto outer = file.find("[onApplicationException] outer");
    const auto middle = file.find("[onApplicationException] middle");
    const auto root = file.find("[onApplicationException] root cause");
    ASSERT_NE(outer, std::string::npos);
    ASSERT_NE(middle, std::string::npos);
    ASSERT_NE(root, std::string::npos);
    // The file lists the nested messages from outermost to innermost.
    EXPECT_LT(outer, middle);
    EXPECT_LT(middle, root);
}

TEST_F(EventLogTest, RTLExceptionStackLogsTypeAndMessage)
{
    log.logRTLExceptionStack(std::make_exception_ptr(std::out_of_range("index 7")));
    // A null pointer still adds the heading line, but no type and no message.
    log.logRTLExceptionStack(nullptr);
    std::vector<std::string> texts;
    for (const auto& line : log.lines()) {
        texts.push_back(textOf(line));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Main exception handler", "std::out_of_range", "index 7",
                                               "Main exception handler"}));
}

// Two logs, as two programs' or a test's beside the program's, share
// neither lines nor files.
TEST_F(EventLogTest, TwoLogsShareNeitherLinesNorFiles)
{
    test::TempDir first;
    test::TempDir second;
    // Both logs use fixedTime, but each keeps its own lines and its own folder.
    TEventLog other{&fixedTime};
    ASSERT_TRUE(log.setupLogFiles(first.path()));
    ASSERT_TRUE(other.setupLogFiles(second.path()));
    {
        TLogScope scope(log, "first");
        log.log("only in the first", &scope);
    }
    {
        TLogScope scope(other, "second");
        other.log("only in the second", &scope);
    }

    ASSERT_EQ(log.count(), 1u);
    ASSERT_EQ(other.count(), 1u);
    EXPECT_EQ(textOf(log.lines().back()), "only in the first");
    EXPECT_EQ(textOf(other.lines().back()), "only in the second");
    EXPECT_NE(log.logFileName().parent_path(), other.logFileName().parent_path());
    log.flushLogFiles();
    other.flushLogFiles();
    EXPECT_TRUE(contains(test::readBytes(log.logFileName().string()), "only in the first"));
    // The second log's file must not hold the first log's scoped line.
    EXPECT_FALSE(contains(test::readBytes(other.logFileName().string()), "only in the first"));
}

TEST(EventLogMessages, UnhandledExceptionMessageIsTheOutermostTextOrUnknown)
{
    EXPECT_EQ(unhandledExceptionMessage(std::make_exception_ptr(std::runtime_error("fatal boom"))), "fatal boom");
    // With no message to take, the text falls back to "Unknown exception".
    EXPECT_EQ(unhandledExceptionMessage(std::make_exception_ptr(42)), "Unknown exception");
}

// Memory that could not be had is told in words, not by the library's names
// for it.
TEST(EventLogMessages, OutOfMemoryIsToldInWords)
{
    // A failed allocation and a length_error carrying the library's internal text must both give
    // the same plain message.
    for (const std::exception_ptr& error : {std::make_exception_ptr(std::bad_alloc()),
                                           std::make_exception_ptr(std::length_error("vector::_M_default_append"))}) {
        const std::string message = unhandledExceptionMessage(error);
        EXPECT_EQ(message.rfind("There was not enough memory for this step", 0), 0u) << message;
        EXPECT_FALSE(contains(message, "bad_alloc") || contains(message, "_M_"));
    }
}
