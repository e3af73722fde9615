#pragma once

#include <QToolButton>

#include <functional>

namespace snv {

class TMainFrame;

// A tab button of the main window's project bar: the project frame it stands
// for, and the mouse-down handler the window binds.
class TButtonFrame : public QToolButton {
    Q_OBJECT
public:
    explicit TButtonFrame(QWidget* parent = nullptr);

    TMainFrame* frame = nullptr;
    std::function<void(TButtonFrame&, Qt::MouseButton, const QPoint& globalPos)> onMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace snv
