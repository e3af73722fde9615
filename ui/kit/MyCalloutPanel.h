#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>

namespace snv {

// The hint that hangs below a point of a chart: a date-time, and a tag's name
// and comment when the point is in a tag.  Created hidden; the caller shows
// and hides it.
class TMyCalloutPanel : public QFrame {
    Q_OBJECT
public:
    explicit TMyCalloutPanel(QWidget* owner = nullptr);

    // Fills the three lines and hangs the panel centred 20 pixels below
    // (x, y), in the parent's coordinates.
    void setWith(const QString& hintText, const QString& tagName, const QString& tagComment, double x, double y);

    QLabel* hintText;
    QLabel* hintTagName;
    QLabel* hintTagComment;
};

// The geometry setWith gives the panel.
struct TCalloutGeometry {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
TCalloutGeometry calloutGeometry(double hintTextWidth, bool hasTagName, double x, double y);

} // namespace snv
