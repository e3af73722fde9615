#pragma once

#include <string>

namespace snv {

// The clipboard as the program's copy commands see it; the program hands its
// windows the system's.
class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void setText(const std::string& text) = 0;
};

} // namespace snv
