#pragma once

#include <QImage>
#include <QWidget>

namespace snv {

// Shows a picture one to one at its top left corner on white; tells when its
// size changes so the owner can build a picture of the new size.
class TFFTSpectrogramPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TFFTSpectrogramPaintBox(QWidget* parent = nullptr);
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

} // namespace snv
