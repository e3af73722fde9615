#pragma once

#include <QPushButton>

namespace snv {

// The button that opens and closes a side panel of the frame.  While the
// panel is closed the button is a narrow strip along the frame's edge and
// reads from bottom to top; while it is open it lies across the panel's top.
class TSideToggleButton : public QPushButton {
    Q_OBJECT
public:
    // The width of a closed side panel: its button's strip.
    static constexpr int stripWidth = 30;

    TSideToggleButton(const QString& text, QWidget* parent);

    void setVertical(bool vertical);
    bool isVertical() const { return vertical_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool vertical_ = false;
};

} // namespace snv
