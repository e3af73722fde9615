#pragma once

// The scratch folder of a fuzz target: <temp>/sonivel-fuzz-<target>-<pid>-XXXXXX,
// removed when the process exits.  A crash or a timeout ends the process
// without exit handlers, so folders of processes that are gone are removed
// when the next run starts.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace snv::fuzz {

class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& target)
    {
        namespace fs = std::filesystem;
        const fs::path temp = fs::temp_directory_path();
        const std::string prefix = "sonivel-fuzz-" + target + "-";
        removeLeftovers(temp, prefix);
        std::string pattern = (temp / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~TScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    static void removeLeftovers(const std::filesystem::path& temp, const std::string& prefix)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        for (fs::directory_iterator it(temp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.compare(0, prefix.size(), prefix) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::error_code ignored;
                fs::remove_all(it->path(), ignored);
            }
        }
    }

    std::string path_;
};

// The target's scratch folder, made at first use.
inline const TScratchFolder& scratch(const char* target)
{
    static const TScratchFolder folder(target);
    return folder;
}

} // namespace snv::fuzz
