#include "recordings/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace snv {

namespace {

constexpr int pollMillis = 50;
constexpr std::size_t keptStderrBytes = 16384;
constexpr std::size_t keptStderrLines = 12;
constexpr std::size_t keptLineLength = 400;

// A pipe whose ends close themselves.
class Pipe {
public:
    Pipe()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return fds_[0] >= 0; }
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeRead() { closeFd(fds_[0]); }
    void closeWrite() { closeFd(fds_[1]); }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fds_[2];
};

class SpawnSetup {
public:
    explicit SpawnSetup(int stderrFd)
    {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions_, stderrFd, 2);

        // The child starts with no blocked signals and the usual reactions
        // to the ones a host program commonly ignores.
        ::posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            sigaddset(&defaults, sig);
        ::posix_spawnattr_setsigdefault(&attr_, &defaults);
        ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

// Keeps the end of a byte stream.
class TailBuffer {
public:
    void append(const char* data, std::size_t n)
    {
        text_.append(data, n);
        if (text_.size() > 2 * keptStderrBytes)
            text_.erase(0, text_.size() - keptStderrBytes);
    }

    // The last non-empty lines; carriage returns (ffmpeg's progress lines)
    // end lines too.
    std::string lastLines() const
    {
        std::deque<std::string> lines;
        std::string line;
        auto flush = [&] {
            if (!line.empty()) {
                if (line.size() > keptLineLength)
                    line = line.substr(0, keptLineLength) + "...";
                lines.push_back(line);
                if (lines.size() > keptStderrLines)
                    lines.pop_front();
            }
            line.clear();
        };
        for (char c : text_) {
            if (c == '\n' || c == '\r')
                flush();
            else
                line += c;
        }
        flush();
        std::string out;
        for (const auto& l : lines)
            out += (out.empty() ? "" : "\n") + l;
        return out;
    }

private:
    std::string text_;
};

// Reads what is available; false at the end of the stream or on an error.
bool drain(int fd, TailBuffer& tail)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            tail.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}

void recordExit(int status, TProcessResult& result)
{
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.termSignal = WTERMSIG(status);
    }
}

// Waits for the child, collecting its standard error and keeping the UI alive.
void waitForChild(pid_t pid, Pipe& errPipe, TProcessResult& result, IProgress* progress)
{
    TailBuffer tail;
    bool pipeOpen = true;
    for (;;) {
        if (pipeOpen) {
            pollfd pfd{errPipe.readEnd(), POLLIN, 0};
            const int ready = ::poll(&pfd, 1, pollMillis);
            if (ready > 0)
                pipeOpen = drain(errPipe.readEnd(), tail);
        } else {
            ::poll(nullptr, 0, pollMillis);
        }
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            if (pipeOpen)
                drain(errPipe.readEnd(), tail);
            if (done == pid)
                recordExit(status, result);
            break;
        }
        if (progress)
            progress->processMessages();
    }
    result.stderrTail = tail.lastLines();
}

} // namespace

bool isExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string TProcessResult::failureText() const
{
    if (succeeded())
        return {};
    if (!started)
        return "could not be started: " + startError;
    if (exited)
        return "ended with exit status " + std::to_string(exitStatus);
    if (termSignal != 0)
        return "was ended by signal " + std::to_string(termSignal) + " (" + ::strsignal(termSignal) + ")";
    return "ended in an unknown way";
}

TProcessResult executeAndWait(const std::string& program, std::span<const std::string> args,
                              IProgress* progress)
{
    TProcessResult result;
    Pipe errPipe;
    if (!errPipe.ok()) {
        result.startError = std::strerror(errno);
        return result;
    }

    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int rc = 0;
    {
        SpawnSetup setup(errPipe.writeEnd());
        rc = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
    }
    errPipe.closeWrite();
    if (rc != 0) {
        result.startError = std::string(std::strerror(rc)) + " (" + program + ")";
        return result;
    }
    result.started = true;
    ::fcntl(errPipe.readEnd(), F_SETFL, ::fcntl(errPipe.readEnd(), F_GETFL) | O_NONBLOCK);
    waitForChild(pid, errPipe, result, progress);
    return result;
}

std::optional<std::string> findProgramOnPath(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate(folder);
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace snv
