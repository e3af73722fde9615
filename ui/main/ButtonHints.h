#pragma once

#include <QObject>
#include <QRect>

#include <map>
#include <string>

class QFrame;
class QLabel;
class QWidget;

namespace snv {

struct TProgramSettings;

// The hint of the frame's control with the given tag; tag 0 and unknown
// tags give "Hint not available".
std::string hintText(int tag);

// Where a hint callout of the given width goes: its top-left corner at the
// control's bottom-left corner, or moved left so that it ends at the
// control's right edge when it would pass the frame's right edge.
QRect hintGeometry(const QRect& control, int width, int height, int frameWidth);

// The callout that names what a control of the frame does while the mouse
// rests on it, when hints are switched on in the user options.
class TButtonHints : public QObject {
    Q_OBJECT
public:
    // The callout is a child of frame, above its other controls; the
    // settings (their hints switch) outlive it.
    TButtonHints(QWidget* frame, const TProgramSettings& settings);

    // control shows the hint with the tag while the mouse is over it.
    void attach(QWidget* control, int tag);

    void btMouseEnter(QWidget* control);
    void btMouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* coHints;
    QLabel* lbHints;

    QWidget* frame_;
    const TProgramSettings& settings_;
    std::map<const QObject*, int> tags_;
};

} // namespace snv
