#include "core/MemoryBudget.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include <sys/resource.h>

namespace snv {

namespace {

constexpr std::uint64_t reserveBytes = std::uint64_t{256} << 20;

// A "Name: value kB" line of a /proc file; none when it is not there.
std::uint64_t procKilobytes(const char* file, const char* name)
{
    std::ifstream in(file);
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoull(line.substr(key.size())) * 1024;
    return std::numeric_limits<std::uint64_t>::max();
}

} // namespace

std::uint64_t availableMemoryBytes()
{
    std::uint64_t available = procKilobytes("/proc/meminfo", "MemAvailable");
    rlimit space{};
    if (::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t used = procKilobytes("/proc/self/status", "VmSize");
        const std::uint64_t limit = static_cast<std::uint64_t>(space.rlim_cur);
        available = std::min(available, used < limit ? limit - used : 0);
    }
    // A quarter of a small space is kept back, so that small arrays still fit.
    const std::uint64_t reserve = std::min(reserveBytes, available / 4);
    return available - reserve;
}

std::string memoryText(std::uint64_t bytes)
{
    constexpr double mb = 1024.0 * 1024.0;
    const double megabytes = static_cast<double>(bytes) / mb;
    char text[64];
    if (megabytes < 1024)
        std::snprintf(text, sizeof text, "%.0f MB", std::max(megabytes, 1.0));
    else
        std::snprintf(text, sizeof text, "%.1f GB", megabytes / 1024);
    return text;
}

std::string memoryRefusal(std::uint64_t bytes, const std::string& what)
{
    const std::uint64_t available = availableMemoryBytes();
    if (bytes <= available)
        return {};
    return what + " needs about " + memoryText(bytes) + " of memory, and " + memoryText(available) + " is free.";
}

void requireMemory(std::uint64_t bytes, const std::string& what)
{
    if (std::string refusal = memoryRefusal(bytes, what); !refusal.empty())
        throw ENotEnoughMemory(refusal);
}

} // namespace snv
