#pragma once

// Runs a piece of a test in a child process whose address space is limited
// to what the process holds now plus a margin, so that a test about memory
// fails when the code under test reaches for more than it should (a
// std::bad_alloc or std::length_error in the child), instead of slowing the
// machine down or being killed by it.  A limit on the address space does not
// go with the address sanitizer's shadow memory: under it the piece is not
// run (addressSpaceLimitsWork() is false).

#include <cstddef>
#include <functional>
#include <string>

namespace snv::test {

bool addressSpaceLimitsWork();

// What became of the child: 0 when body returned true, 1 when it returned
// false, 2 when it ran out of memory (std::bad_alloc or std::length_error),
// 3 when no limit could be set, 4 for another exception; -1 when the child
// did not exit.
int runWithinMemory(std::size_t marginBytes, const std::function<bool()>& body);

// The meaning of runWithinMemory's result, for a failure message.
std::string memoryOutcome(int result);

} // namespace snv::test
