#pragma once

#include <string>

namespace snv {

// A long step's view of the progress bar and step label it was handed.  The UI
// implements it with its widgets and lets pending window messages run in
// processMessages(); headless callers pass nullptr or a recording fake.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void setMaximum(double maximum) = 0;
    virtual void setPosition(double position) = 0;
    virtual void setStepText(const std::string& text) = 0;
    virtual void processMessages() = 0;
};

} // namespace snv
