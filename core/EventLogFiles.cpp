#include "core/EventLogFiles.h"

#include "core/AtomicFile.h"
#include "core/EventLogStackTrace.h"
#include "core/Gzip.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <ctime>
#include <string>
#include <system_error>
#include <vector>

namespace snv {

namespace fs = std::filesystem;

namespace {

std::string runFileName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return std::string("Sonivel_") + stamp + ".log";
}

spdlog::level::level_enum spdlogLevel(TLogLevel level)
{
    switch (level) {
    case TLogLevel::enter:
    case TLogLevel::leave:
        return spdlog::level::trace;
    case TLogLevel::info:
        return spdlog::level::info;
    case TLogLevel::exception:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

} // namespace

namespace {

// archiveFolder / name + ".gz", or the first of name + "-2.gz", "-3.gz" ... not taken.
fs::path freeArchiveName(const fs::path& archiveFolder, const std::string& name)
{
    std::error_code ec;
    fs::path candidate = archiveFolder / (name + ".gz");
    for (int n = 2; fs::exists(candidate, ec) || ec; ++n) {
        ec.clear();
        candidate = archiveFolder / (name + "-" + std::to_string(n) + ".gz");
    }
    return candidate;
}

bool archiveLogFile(const fs::path& file, const fs::path& archiveFolder)
{
    try {
        const std::string bytes = readFileBytes(file.string());
        writeFileAtomically(freeArchiveName(archiveFolder, file.filename().string()).string(), gzipBytes(bytes));
    } catch (const std::exception&) {
        return false; // the log file stays where it is
    }
    std::error_code ec;
    return fs::remove(file, ec);
}

} // namespace

std::size_t archiveOldLogFiles(const fs::path& folder, const fs::path& archiveFolder, fs::file_time_type::duration maxAge,
                               fs::file_time_type now)
{
    std::vector<fs::path> old;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code entryError;
        if (!entry.is_regular_file(entryError) || entry.path().extension() != ".log")
            continue;
        const fs::file_time_type written = entry.last_write_time(entryError);
        if (!entryError && now - written > maxAge)
            old.push_back(entry.path());
    }
    std::error_code made;
    fs::create_directories(archiveFolder, made);
    std::size_t archived = 0;
    for (const fs::path& file : old)
        if (archiveLogFile(file, archiveFolder))
            ++archived;
    return archived;
}

TLogFiles::TLogFiles(const fs::path& logsFolder)
{
    std::error_code ec;
    fs::create_directories(logsFolder, ec);
    // The Logs folder is also the archive folder.
    archiveOldLogFiles(logsFolder, logsFolder, maxAge);
    fileName_ = logsFolder / runFileName();
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(fileName_.string(), false);
    logger_ = std::make_shared<spdlog::logger>("Sonivel", std::move(sink));
    logger_->set_pattern("%Y-%m-%d %H:%M:%S.%e %-8l [thread %t] %v");
    logger_->set_level(spdlog::level::trace);
    logger_->flush_on(spdlog::level::off);
    flusher_ = std::jthread([this](std::stop_token stop) { flushPeriodically(stop); });
}

TLogFiles::~TLogFiles()
{
    flusher_.request_stop();
    if (flusher_.joinable()) {
        flusher_.join();
    }
    flush();
}

void TLogFiles::write(TLogLevel level, std::string_view scope, std::string_view text)
{
    switch (level) {
    case TLogLevel::enter:
        logger_->log(spdlogLevel(level), "+ {}", scope);
        return;
    case TLogLevel::leave:
        logger_->log(spdlogLevel(level), "- {}", scope);
        return;
    case TLogLevel::info:
        logger_->log(spdlogLevel(level), "[{}] {}", scope, text);
        return;
    case TLogLevel::exception:
        logger_->log(spdlogLevel(level), "[{}] {}\n{}", scope, text, currentStackTrace(1));
        return;
    }
}

void TLogFiles::flush() { logger_->flush(); }

void TLogFiles::flushPeriodically(std::stop_token stop)
{
    std::unique_lock lock(flushMutex_);
    while (!flushWake_.wait_for(lock, stop, flushInterval, [&stop] { return stop.stop_requested(); })) {
        flush();
    }
}

} // namespace snv
