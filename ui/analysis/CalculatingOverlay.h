#pragma once

#include <QFrame>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace snv {

// The small "Calculating..." panel a window shows in the middle of its chart
// while a computation runs on a worker; it keeps itself centred on the
// widget it covers.
class TCalculatingOverlay : public QFrame {
    Q_OBJECT
public:
    explicit TCalculatingOverlay(QWidget* host);

    // Puts a "Cancel" button under the bar, which calls onCancel.
    void addCancelButton(std::function<void()> onCancel);
    // Shows the panel with the text and a busy bar, on top of the host.
    void showBusy(const QString& text);
    // Shows the panel with the text and a bar that counts the steps done,
    // none yet.
    void showCounting(const QString& text);
    // The counting bar at done of total steps.
    void setProgress(std::int64_t done, std::int64_t total);
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOnTop(const QString& text);
    void centre();

    QLabel* lbCalculating_;
    QProgressBar* pbCalculating_;
};

} // namespace snv
