#include "support/MemoryLimit.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snv::test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

} // namespace

bool addressSpaceLimitsWork() { return !underAddressSanitizer; }

int runWithinMemory(std::size_t marginBytes, const std::function<bool()>& body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + static_cast<rlim_t>(marginBytes);
        const rlimit space{limit, limit};
        int status = 3;
        if (pages > 0 && ::setrlimit(RLIMIT_AS, &space) == 0) {
            try {
                status = body() ? 0 : 1;
            } catch (const std::bad_alloc&) {
                status = 2;
            } catch (const std::length_error&) {
                status = 2;
            } catch (...) {
                status = 4;
            }
        }
        std::fflush(nullptr);
        std::_Exit(status);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string memoryOutcome(int result)
{
    switch (result) {
    case 0:
        return "as expected";
    case 1:
        return "wrong result";
    case 2:
        return "out of memory";
    case 3:
        return "no limit could be set";
    case 4:
        return "another exception";
    default:
        return "the child did not exit";
    }
}

} // namespace snv::test
