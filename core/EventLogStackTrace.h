#pragma once

#include <string>
#include <typeinfo>

namespace snv {

// The calling thread's stack, one frame a line (innermost first), with C++
// names demangled where the symbol is known; at most 255 frames.  The first
// skipFrames frames above the caller are left out.  Empty when no frame can be
// read.
std::string currentStackTrace(int skipFrames = 0);

// The readable C++ name of a type ("std::runtime_error").
std::string demangledTypeName(const std::type_info& type);

} // namespace snv
