#pragma once

// Runs a check in a child process whose address space is limited to what
// the process holds now plus a margin, so that a step that would take
// memory in proportion to a file's size fails there instead of passing.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snv::test {

// A limit on the address space does not go with the address sanitizer's
// shadow memory: tests that need one are skipped in that build.
constexpr bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The child's exit status: 0 when check returned true, 1 when it returned
// false, 2 when it ran out of memory, 3 when no limit could be set; -1 when
// the child did not exit.
template <class Check>
int inChildUnderAddressLimit(std::size_t marginBytes, Check check)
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
                status = check() ? 0 : 1;
            } catch (const std::bad_alloc&) {
                status = 2;
            }
        }
        std::_Exit(status);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace snv::test
