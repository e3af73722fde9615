#pragma once

#include <string>

namespace snv {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void setText(const std::string& text) = 0;
};

// Installs the program's clipboard (nullptr: no clipboard, setting text does
// nothing).  The caller keeps ownership.
void installClipboard(IClipboard* clipboard);
IClipboard* clipboard();

} // namespace snv
