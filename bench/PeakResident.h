#pragma once

// The process's peak resident memory, for benchmarks that report how much a
// step adds to it ("extra_MB").

#include <fstream>
#include <string>

namespace snv::bench {

// The peak resident memory, kB, since the last reset.
inline long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Starts a new peak from the memory resident now.
inline void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace snv::bench
