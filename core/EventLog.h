#pragma once

#include "core/DateTime.h"
#include "core/EventLogFiles.h"
#include "core/FormatSettings.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace snv {

class IMessageBox;
class TEventLog;

// The log scope of a logged method, opened on entry and named after it: writes
// the method's entry and exit to the log files.  Passing it to the event log
// sends that text to the log files as well.
class TLogScope {
public:
    TLogScope(TEventLog& log, std::string name);
    ~TLogScope();
    TLogScope(const TLogScope&) = delete;
    TLogScope& operator=(const TLogScope&) = delete;

    const std::string& name() const { return name_; }

private:
    TEventLog& log_;
    std::string name_;
};

// The in-memory event log: time-stamped lines the messages window shows,
// mirrored to the log files for lines logged through a scope.  Every member is
// thread-safe (the UI and the audio thread both append).
class TEventLog {
public:
    using TClock = std::function<TDateTime()>;

    // Before an append, a log already holding more lines than this drops its
    // oldest line, so it never holds more than maxLinesBeforeAppend + 1.
    static constexpr std::size_t maxLinesBeforeAppend = 10000;

    // Stamps lines with the local time.
    TEventLog();
    explicit TEventLog(TClock clock);
    ~TEventLog();
    TEventLog(const TEventLog&) = delete;
    TEventLog& operator=(const TEventLog&) = delete;

    // Mirrors scoped lines to a new log file in logsFolder (created when
    // missing), after removing the folder's log files older than 14 days;
    // pending text is flushed every 20 s.  False when the file cannot be
    // opened: lines then stay in memory only.
    bool setupLogFiles(const std::filesystem::path& logsFolder);
    // The current log file; empty before set-up.
    std::filesystem::path logFileName() const;
    void flushLogFiles();

    // The date and time patterns and separators of the lines' stamps from now
    // on; neutral until set (the program sets the user's locale at start-up).
    void setFormat(const TFormatSettings& format);

    // Logs "Sonivel version: " and the program's version through the scope
    // "init"; the first line of a run.
    void init();

    // Appends a line for s; with a scope, also writes s to the log files.
    void log(std::string_view s, const TLogScope* scope = nullptr);
    void log(const TLogScope* scope, std::string_view s);
    // Writes s to the log files as an exception through the scope (with the
    // writer's stack), then appends it to the in-memory lines; without a scope
    // it goes to the in-memory lines only.
    void logException(const TLogScope* scope, std::string_view s);
    // Adds s to the end of the last line; nothing when there is none.
    void appendToLast(std::string_view s);

    // For the UI's handler of exceptions that no code handled (call it inside
    // the catch block with std::current_exception()): logs the error and the
    // stack, then shows the message in messages.  The program goes on.
    void onApplicationException(std::exception_ptr error, IMessageBox& messages);
    // The logging part of onApplicationException: the exception's message, its
    // nested and innermost messages, flush, then the lines "ERROR: " + message
    // and "STACK TRACE: " + stack.  Returns the message.
    std::string logUnhandledException(std::exception_ptr error);
    // Logs "Main exception handler", the exception's type name and its
    // message; never throws.
    void logRTLExceptionStack(std::exception_ptr error) noexcept;

    // A copy of the lines, oldest first.
    std::vector<std::string> lines() const;
    std::size_t count() const;

    // Writes to the log files when they are set up; used by TLogScope.
    void writeToFiles(TLogLevel level, std::string_view scope, std::string_view text);

private:
    std::string stamped(std::string_view text) const;
    void append(std::string line);
    std::shared_ptr<TLogFiles> logFiles() const;

    TClock clock_;
    mutable std::mutex formatMutex_;
    TFormatSettings format_;
    mutable std::mutex linesMutex_;
    std::deque<std::string> lines_;
    mutable std::mutex filesMutex_;
    std::shared_ptr<TLogFiles> files_;
};

// The message of an exception as an unhandled one is shown: its own text, or
// "Unknown exception" when it carries none.
std::string unhandledExceptionMessage(std::exception_ptr error);

// The current local date and time, to the millisecond.
TDateTime localNow();

} // namespace snv
