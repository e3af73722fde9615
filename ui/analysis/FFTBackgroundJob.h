#pragma once

#include <functional>

namespace snv {

// Runs a job that can take long (writing a large export) on a thread of its
// own while the UI thread goes on handling window messages; returns when it
// has ended, throwing what it threw.  The caller disables what must not be
// used meanwhile.
void runFFTJobOffUIThread(const std::function<void()>& job);

} // namespace snv
