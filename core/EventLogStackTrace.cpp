#include "core/EventLogStackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace snv {

namespace {

constexpr int maxStackDepth = 255;

std::string demangled(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string();
}

// backtrace_symbols gives "file(mangled+0x1f) [0xaddr]"; the mangled name is
// replaced by its readable form when it demangles.
std::string demangledFrame(std::string_view frame)
{
    const auto open = frame.find('(');
    const auto plus = frame.find('+', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || plus == std::string_view::npos || plus <= open + 1) {
        return std::string(frame);
    }
    const std::string readable = demangled(std::string(frame.substr(open + 1, plus - open - 1)).c_str());
    if (readable.empty()) {
        return std::string(frame);
    }
    std::string out(frame.substr(0, open + 1));
    out += readable;
    out += frame.substr(plus);
    return out;
}

} // namespace

std::string demangledTypeName(const std::type_info& type)
{
    std::string name = demangled(type.name());
    return name.empty() ? std::string(type.name()) : name;
}

std::string currentStackTrace(int skipFrames)
{
    std::array<void*, maxStackDepth> addresses{};
    const int depth = backtrace(addresses.data(), maxStackDepth);
    if (depth <= 0) {
        return {};
    }
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses.data(), depth),
                                                         &std::free);
    if (!symbols) {
        return {};
    }
    std::string trace;
    // Frame 0 is this function.
    for (int i = 1 + (skipFrames > 0 ? skipFrames : 0); i < depth; ++i) {
        if (!trace.empty()) {
            trace += '\n';
        }
        trace += demangledFrame(symbols.get()[i]);
    }
    return trace;
}

} // namespace snv
