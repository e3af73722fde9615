#include "core/AppVersion.h"

#include <fmt/format.h>

#ifndef SONIVEL_VERSION_TWEAK
#define SONIVEL_VERSION_TWEAK 0
#endif

namespace snv {

std::string appVersionString()
{
#if defined(SONIVEL_VERSION_MAJOR) && defined(SONIVEL_VERSION_MINOR) && defined(SONIVEL_VERSION_PATCH)
    try {
        return fmt::format("{}.{}.{}.{}", SONIVEL_VERSION_MAJOR + 0, SONIVEL_VERSION_MINOR + 0,
                           SONIVEL_VERSION_PATCH + 0, SONIVEL_VERSION_TWEAK + 0);
    } catch (...) {
        return "?";
    }
#else
    return "?";
#endif
}

} // namespace snv
