#pragma once

// The Qt Test files are linked into one executable, ui_tests.  Each file's
// main() (QTEST_MAIN's or its own) must then become an entry of its own:
// included before the file, this header turns
//     int main(int argc, char* argv[]) { ... }
// into a function registered under the file's name, and ui_tests runs the
// entry named by its first argument (TestEntries.cpp).  The macro is
// function-like, so the word `main` alone (a variable, say) is left as it is.

namespace snv::test {

using TestEntry = int (*)(int argc, char* argv[]);
using ArgumentFreeTestEntry = int (*)();

bool registerTestEntry(const char* sourceFile, TestEntry entry);
bool registerTestEntry(const char* sourceFile, ArgumentFreeTestEntry entry);

} // namespace snv::test

// The `int` before `main` declares a function never defined nor called; the
// entry itself is a member of a class in the file's anonymous namespace.  The
// class takes a number of its own (__COUNTER__), so the entries of files
// compiled together in one batch (a unity build) never meet either.
#define main(...) SONIVEL_TEST_ENTRY_NUMBERED(__COUNTER__, __VA_ARGS__)
#define SONIVEL_TEST_ENTRY_NUMBERED(number, ...) SONIVEL_TEST_ENTRY(number, __VA_ARGS__)
#define SONIVEL_TEST_ENTRY(number, ...)                                                                  \
    sonivelTestEntryUnused();                                                                            \
    namespace {                                                                                          \
    struct SonivelTestEntry##number {                                                                    \
        static int run(__VA_ARGS__);                                                                     \
    };                                                                                                   \
    [[maybe_unused]] const bool sonivelTestEntryRegistered##number =                                     \
        snv::test::registerTestEntry(__FILE__, &SonivelTestEntry##number::run);                          \
    }                                                                                                    \
    int SonivelTestEntry##number::run(__VA_ARGS__)
