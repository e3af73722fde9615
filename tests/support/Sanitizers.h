#pragma once

#include <cstdint>

namespace snv::test {

// Tests that walk millions of cases look at every sanitizerStride-th one
// under the address sanitizer, which makes them several times slower, and
// at every one otherwise.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::int64_t sanitizerStride = 7;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr std::int64_t sanitizerStride = 7;
#else
inline constexpr std::int64_t sanitizerStride = 1;
#endif
#else
inline constexpr std::int64_t sanitizerStride = 1;
#endif

} // namespace snv::test
