#pragma once

#include <QTimer>
#include <QWidget>

namespace snv {

// The borderless picture shown while the program starts; completed turns
// True when tmSplash fires, 2000 ms after the window was first shown.
class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* owner = nullptr);

    static constexpr int splashMillis = 2000;

    void FormShow();
    void tmSplashTimer();
    // The splash has shown its time.
    bool completed() const { return completed_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool shownOnce_ = false;
    bool completed_ = false;
    QTimer* tmSplash;
};

} // namespace snv
