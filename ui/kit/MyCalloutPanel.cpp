/*
 * Builds the hint panel as a boxed frame of three stacked labels and places it by plain
 * arithmetic: setWith fills the labels, measures only the first line's text, and lets
 * calloutGeometry compute a rectangle, which is rounded half to even to whole pixels.
 */
#include "ui/kit/MyCalloutPanel.h"

#include "core/Helper.h"
#include "ui/kit/HouseColours.h"

#include <QFontMetricsF>
#include <QVBoxLayout>

namespace snv {

namespace {

QLabel* calloutLabel(QWidget* panel)
{
    auto* label = new QLabel(panel);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

int rounded(double v)
{
    return static_cast<int>(roundHalfEven(v));
}

} // namespace

TMyCalloutPanel::TMyCalloutPanel(QWidget* owner)
    : QFrame(owner)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, argbColour(houseBackgroundColour));
    look.setColor(QPalette::WindowText, argbColour(houseFrameColour));
    setPalette(look);
    // Mouse events pass through the panel to the chart beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(132, 60);
    hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    hintText = calloutLabel(this);
    hintText->setFixedHeight(20);
    hintTagName = calloutLabel(this);
    hintTagName->setFixedHeight(20);
    hintTagComment = calloutLabel(this);
    hintTagComment->setMinimumHeight(0);
    hintTagComment->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    hintTagComment->setWordWrap(true);
    layout->addWidget(hintText);
    layout->addWidget(hintTagName);
    layout->addWidget(hintTagComment, 1);
    // With no constraint the layout does not impose its size hints, so the size setWith gives
    // stands even when it is smaller than the labels ask.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void TMyCalloutPanel::setWith(const QString& text, const QString& tagName, const QString& tagComment, double x,
                              double y)
{
    hintText->setText(text);
    hintTagName->setText(tagName);
    hintTagComment->setText(tagComment);
    const double textWidth = QFontMetricsF(hintText->font()).horizontalAdvance(text);
    const TCalloutGeometry g = calloutGeometry(textWidth, !tagName.isEmpty(), x, y);
    setGeometry(rounded(g.left), rounded(g.top), rounded(g.width), rounded(g.height));
}

TCalloutGeometry calloutGeometry(double hintTextWidth, bool hasTagName, double x, double y)
{
    TCalloutGeometry g;
    // E.g. a 100-pixel text at (200, 50) gives width 120, left 140 and top 70; the height is 70
    // with a tag name (20 pixels left for the comment below two 20-pixel lines and 5-pixel
    // margins) and 30 without one.
    g.height = hasTagName ? 70 : 30;
    g.width = hintTextWidth + 20;
    g.left = x - g.width / 2;
    g.top = y + 20;
    return g;
}

} // namespace snv
