#pragma once

#include "core/Progress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace snv {

// A long step's progress on a progress bar and its step label; pending window
// messages run in processMessages.  The bar shows the position as a share of
// the maximum, so fractional maxima and positions are kept.
class TProgressBarProgress final : public IProgress {
public:
    TProgressBarProgress(QProgressBar* bar, QLabel* stepLabel);

    void setMaximum(double maximum) override;
    void setPosition(double position) override;
    void setStepText(const std::string& text) override;
    void processMessages() override;

    double maximum() const { return maximum_; }
    double position() const { return position_; }

    static constexpr int barSteps = 10000;

private:
    void showPosition();

    QPointer<QProgressBar> bar_;
    QPointer<QLabel> stepLabel_;
    double maximum_ = 100;
    double position_ = 0;
};

} // namespace snv
