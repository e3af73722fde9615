/*
 * Shows a fractional position on a bar of barSteps integer steps, recomputing the bar from the
 * stored maximum and position after either changes. The QPointer members turn null when their
 * widgets are deleted, so the calls that touch them check them first.
 */
#include "ui/kit/ProgressBarProgress.h"

#include "core/Helper.h"
#include "ui/kit/QtDateTime.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace snv {

TProgressBarProgress::TProgressBarProgress(QProgressBar* bar, QLabel* stepLabel)
    : bar_(bar), stepLabel_(stepLabel)
{
    if (bar_)
        bar_->setRange(0, barSteps);
}

void TProgressBarProgress::setMaximum(double maximum)
{
    maximum_ = maximum;
    showPosition();
}

void TProgressBarProgress::setPosition(double position)
{
    position_ = position;
    showPosition();
}

void TProgressBarProgress::setStepText(const std::string& text)
{
    if (stepLabel_)
        stepLabel_->setText(qstr(text));
}

void TProgressBarProgress::processMessages()
{
    QCoreApplication::processEvents();
}

void TProgressBarProgress::showPosition()
{
    if (!bar_)
        return;
    // A maximum of zero or less, or a NaN or infinite share, shows an empty bar; e.g. 33.3 of 100
    // gives 3330.
    double share = maximum_ > 0 ? position_ / maximum_ : 0;
    if (!std::isfinite(share))
        share = 0;
    share = std::clamp(share, 0.0, 1.0);
    bar_->setRange(0, barSteps);
    bar_->setValue(static_cast<int>(roundHalfEven(share * barSteps)));
}

} // namespace snv
