/*
 * Wraps an ILongSteps in scoped guards: a TLongStep begins a step when built and ends it when
 * destroyed, and a TBusyGuard does the same for the busy state. The other members pass straight
 * through to the steps.
 */
#include "ui/project/LongStep.h"

#include "core/WrappedBool.h"

namespace snv {

TLongStep::TLongStep(ILongSteps& steps, const std::string& stepName, bool cancellable) : steps_(steps)
{
    steps_.beginStep(stepName, cancellable);
}

TLongStep::~TLongStep()
{
    steps_.endStep();
}

void TLongStep::setStepName(const std::string& stepName)
{
    steps_.setStepName(stepName);
}

IProgress& TLongStep::progress()
{
    return steps_.progress();
}

TWrappedBool& TLongStep::cancel()
{
    return steps_.cancelFlag();
}

bool TLongStep::cancelled() const
{
    return steps_.cancelFlag().isSet();
}

TBusyGuard::TBusyGuard(ILongSteps& steps) : steps_(steps)
{
    steps_.beginBusy();
}

TBusyGuard::~TBusyGuard()
{
    steps_.endBusy();
}

} // namespace snv
