#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace snv {

// The small "Calculating..." panel a window shows in the middle of its chart
// while a computation runs on a worker; it keeps itself centred on the
// widget it covers.
class TCalculatingOverlay : public QFrame {
    Q_OBJECT
public:
    explicit TCalculatingOverlay(QWidget* host);

    // Shows the panel with the text and a busy bar, on top of the host.
    void showBusy(const QString& text);

    QLabel* lbCalculating;
    QProgressBar* pbCalculating;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();
};

} // namespace snv
