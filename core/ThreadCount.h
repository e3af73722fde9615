#pragma once

#include <algorithm>
#include <thread>

namespace snv {

// The processor's cores, at least 1 where the system cannot tell.
inline unsigned processorCount()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

// The threads for a request where 0 asks for every core.
inline unsigned threadsFor(unsigned requested)
{
    return requested == 0 ? processorCount() : requested;
}

} // namespace snv
