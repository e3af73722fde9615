#include "core/EventLog.h"

#include "core/AppVersion.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace snv {

TDateTime localNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    TDateTimeParts parts;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    parts.millisecond = static_cast<int>(millis < 0 ? millis + 1000 : millis);
    return encodeDateTime(parts);
}

TLogScope::TLogScope(TEventLog& log, std::string name) : log_(log), name_(std::move(name))
{
    log_.writeToFiles(TLogLevel::enter, name_, {});
}

TLogScope::~TLogScope()
{
    try {
        log_.writeToFiles(TLogLevel::leave, name_, {});
    } catch (...) {
        // A log that cannot be written must not end the program.
    }
}

TEventLog::TEventLog() : TEventLog(&localNow) {}

TEventLog::TEventLog(TClock clock) : clock_(std::move(clock)) {}

TEventLog::~TEventLog() = default;

void TEventLog::setFormat(const TFormatSettings& format)
{
    std::lock_guard lock(formatMutex_);
    format_ = format;
}

bool TEventLog::setupLogFiles(const std::filesystem::path& logsFolder)
{
    std::shared_ptr<TLogFiles> files;
    try {
        files = std::make_shared<TLogFiles>(logsFolder);
    } catch (const std::exception&) {
        return false;
    }
    std::lock_guard lock(filesMutex_);
    files_ = std::move(files);
    return true;
}

std::filesystem::path TEventLog::logFileName() const
{
    const auto files = logFiles();
    return files ? files->fileName() : std::filesystem::path();
}

void TEventLog::flushLogFiles()
{
    if (const auto files = logFiles()) {
        files->flush();
    }
}

void TEventLog::init()
{
    TLogScope scope(*this, "init");
    log("Sonivel version: " + appVersionString(), &scope);
}

void TEventLog::log(std::string_view s, const TLogScope* scope)
{
    append(stamped(s));
    if (scope) {
        writeToFiles(TLogLevel::info, scope->name(), s);
    }
}

void TEventLog::log(const TLogScope* scope, std::string_view s) { log(s, scope); }

void TEventLog::logException(const TLogScope* scope, std::string_view s)
{
    if (scope) {
        writeToFiles(TLogLevel::exception, scope->name(), s);
    }
    log(s);
}

void TEventLog::appendToLast(std::string_view s)
{
    std::lock_guard lock(linesMutex_);
    if (!lines_.empty()) {
        lines_.back() += s;
    }
}

std::vector<std::string> TEventLog::lines() const
{
    std::lock_guard lock(linesMutex_);
    return {lines_.begin(), lines_.end()};
}

std::size_t TEventLog::count() const
{
    std::lock_guard lock(linesMutex_);
    return lines_.size();
}

void TEventLog::writeToFiles(TLogLevel level, std::string_view scope, std::string_view text)
{
    if (const auto files = logFiles()) {
        files->write(level, scope, text);
    }
}

std::string TEventLog::stamped(std::string_view text) const
{
    const TFormatSettings format = [this] {
        std::lock_guard lock(formatMutex_);
        return format_;
    }();
    const TDateTime now = clock_();
    std::string line = formatDateTime(format.shortDatePattern, now, format);
    line += ' ';
    line += formatDateTime(format.longTimePattern, now, format);
    line += ' ';
    line += text;
    return line;
}

void TEventLog::append(std::string line)
{
    std::lock_guard lock(linesMutex_);
    if (lines_.size() > maxLinesBeforeAppend) {
        lines_.pop_front();
    }
    lines_.push_back(std::move(line));
}

std::shared_ptr<TLogFiles> TEventLog::logFiles() const
{
    std::lock_guard lock(filesMutex_);
    return files_;
}

} // namespace snv
