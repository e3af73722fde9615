#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace spdlog {
class logger;
}

namespace snv {

// What a line of the log files reports.
enum class TLogLevel {
    enter,     // a logged method starts
    leave,     // a logged method ends
    info,      // text logged through a method's scope
    exception, // an error; the writer's stack follows the text
};

// The log files of one run: one file per run in the Logs folder, written
// through spdlog, flushed by a thread of its own at a fixed interval and at
// once for exceptions.  Thread-safe.
class TLogFiles {
public:
    static constexpr std::chrono::seconds flushInterval{20};
    static constexpr std::chrono::hours maxAge{14 * 24};

    // Archives the folder's log files older than maxAge (see
    // archiveOldLogFiles), then opens a new file named after the current
    // local time.  Throws std::runtime_error (spdlog's
    // error) when the file cannot be opened.
    explicit TLogFiles(const std::filesystem::path& logsFolder);
    ~TLogFiles();
    TLogFiles(const TLogFiles&) = delete;
    TLogFiles& operator=(const TLogFiles&) = delete;

    void write(TLogLevel level, std::string_view scope, std::string_view text);
    void flush();
    const std::filesystem::path& fileName() const { return fileName_; }

private:
    void flushPeriodically(std::stop_token stop);

    std::filesystem::path fileName_;
    std::shared_ptr<spdlog::logger> logger_;
    std::mutex flushMutex_;
    std::condition_variable_any flushWake_;
    std::jthread flusher_;
};

// Compresses each regular file ending in ".log" directly in folder whose last
// write is more than maxAge before now into archiveFolder, as the file's name
// + ".gz" (gzip; a name taken already gets "-2", "-3" ... before ".gz"), and
// deletes it once its archive is written; returns how many were archived.
// Other files, sub-folders and files that cannot be read or archived are
// left alone.
std::size_t archiveOldLogFiles(const std::filesystem::path& folder, const std::filesystem::path& archiveFolder,
                               std::filesystem::file_time_type::duration maxAge,
                               std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

} // namespace snv
