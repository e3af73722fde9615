#pragma once

#include "core/Progress.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace snv {

// How a started program ended.
struct TProcessResult {
    bool started = false;   // the program could be started at all
    bool exited = false;    // it ended by itself, not by a signal
    int exitStatus = -1;    // its exit status when exited
    int termSignal = 0;     // the signal that ended it otherwise
    std::string startError; // why it could not be started
    std::string stderrTail; // the last lines it wrote to its standard error

    bool succeeded() const { return started && exited && exitStatus == 0; }
    // Empty when succeeded; otherwise one line saying what went wrong.
    std::string failureText() const;
};

// Starts program (a path, used as given) with argv[1..] = args, directly and
// without a shell, so no argument is ever split or interpreted.  Its standard
// input and output are /dev/null; its standard error is collected.  Waits for
// it to end, calling progress->processMessages() about every 50 ms so the
// user interface stays responsive.
TProcessResult executeAndWait(const std::string& program, std::span<const std::string> args,
                              IProgress* progress = nullptr);

// A regular file this process may execute.
bool isExecutableFile(const std::string& path);

// The first executable regular file called name in the absolute folders of
// PATH.  Empty and relative entries of PATH are skipped: they would stand for
// whatever the current folder happens to be.
std::optional<std::string> findProgramOnPath(std::string_view name);

} // namespace snv
