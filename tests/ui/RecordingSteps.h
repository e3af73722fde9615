#pragma once

#include "support/RecordingFakes.h"

#include "core/WrappedBool.h"
#include "ui/project/LongStep.h"

#include <functional>
#include <string>
#include <vector>

namespace snv::test {

// Long steps that show nothing and record their names; a step may be
// cancelled as it starts.
class RecordingSteps final : public ILongSteps {
public:
    void beginStep(const std::string& stepName, bool) override
    {
        ++depth;
        names.push_back(stepName);
        cancel.set(cancelNext);
    }
    void endStep() override { --depth; }
    void setStepName(const std::string& stepName) override { names.push_back(stepName); }
    IProgress& progress() override { return recorded; }
    TWrappedBool& cancelFlag() override { return cancel; }
    void setCancelEnabled(bool) override {}
    void setCurrentFile(const std::string&) override {}
    void beginBusy() override { ++depth; }
    void endBusy() override { --depth; }
    bool busy() const override { return depth > 0; }
    void requestStop() override {}
    bool stopRequested() const override { return false; }

    std::vector<std::string> names;
    bool cancelNext = false;
    int depth = 0;
    RecordingProgress recorded;
    TWrappedBool cancel;
};

} // namespace snv::test
