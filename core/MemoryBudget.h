#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace snv {

// What a step may still take of the computer's memory, asked before the step
// makes a large array, so that a step that cannot fit is refused with a
// message instead of failing half way (or of the system stopping the
// program).

// The bytes the system says it can still give (its available memory),
// within what the process's address-space limit leaves, less a reserve kept
// for the program's windows.
std::uint64_t availableMemoryBytes();

// Thrown by a step refused for want of memory; its text is the message for
// the user.
class ENotEnoughMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Empty when bytes fit in what is available; else the message refusing
// what: "<what> needs about 12.3 GB of memory, and 4.1 GB is free."
std::string memoryRefusal(std::uint64_t bytes, const std::string& what);
// Throws ENotEnoughMemory with memoryRefusal's message when bytes do not fit.
void requireMemory(std::uint64_t bytes, const std::string& what);

// Bytes as the messages give them: "512 MB", "12.3 GB".
std::string memoryText(std::uint64_t bytes);

} // namespace snv
