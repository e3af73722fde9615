#pragma once

#include <string>

namespace snv {

// What a reader says of a name that is there but is no regular file.
std::string notRegularFileMessage(const std::string& fileName);

// True when the name is there (after symbolic links) but is a FIFO, device,
// socket or folder rather than a regular file.
bool isPresentButNotRegular(const std::string& fileName);

// Opens a document read-only, refusing anything but a regular file before
// it is opened for good: opening a FIFO waits for a writer that may never
// come, and a device reads without end.  The caller owns the descriptor.
// Throws EFileError.
int openRegularFile(const std::string& fileName);

} // namespace snv
