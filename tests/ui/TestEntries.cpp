#include "TestEntries.h"

#undef main

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace snv::test {
namespace {

using Entry = std::function<int(int, char*[])>;

std::map<std::string, Entry>& entries()
{
    static std::map<std::string, Entry> byName;
    return byName;
}

bool add(const char* sourceFile, Entry entry)
{
    entries()[std::filesystem::path(sourceFile).stem().string()] = std::move(entry);
    return true;
}

} // namespace

bool registerTestEntry(const char* sourceFile, TestEntry entry)
{
    return add(sourceFile, entry);
}

bool registerTestEntry(const char* sourceFile, ArgumentFreeTestEntry entry)
{
    return add(sourceFile, [entry](int, char*[]) { return entry(); });
}

} // namespace snv::test

// ui_tests <file name> [Qt Test options]: runs the tests of tst_<...>.cpp.
int main(int argc, char* argv[])
{
    const auto& entries = snv::test::entries();
    const auto found = argc > 1 ? entries.find(argv[1]) : entries.end();
    if (found == entries.end()) {
        std::fprintf(stderr, "usage: %s <test file> [Qt Test options]\ntest files:\n", argv[0]);
        for (const auto& [name, entry] : entries)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The entry sees the command line its own executable had: Qt takes the
    // application's name from the program name.
    std::string program = (std::filesystem::path(argv[0]).parent_path() / found->first).string();
    std::vector<char*> arguments{program.data()};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    return found->second(count, arguments.data());
}
