#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace snv {

// The paint box of the band spectrogram: shows the picture it is given, asks
// for a new one when its size changes, and reports the mouse.
class TBandSpectrogramBox : public QWidget {
    Q_OBJECT
public:
    explicit TBandSpectrogramBox(QWidget* parent = nullptr);

    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

    std::function<void()> onResize;
    std::function<void(double x, double y)> onMouseMove;
    std::function<void()> onMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
};

} // namespace snv
