#include "ui/main/ButtonHints.h"

#include "core/Settings.h"
#include "ui/kit/HouseColours.h"
#include "ui/main/ObjectNames.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace snv {

namespace {

constexpr std::array<const char*, 27> hintTexts = {
    "Hint not available",
    "Process recordings into LVX files",
    "Calibrate LVX files",
    "Open and display LVX files",
    "Clear displayed LVX files",
    "Fast Fourier Transform analysis",
    "Third-octave band analysis",
    "Exposure analysis",
    "Clear Text",
    "List Tags",
    "Create new Tag",
    "Edit selected Tag",
    "List available Weightings",
    "User settings and information",
    "Define processing parameters",
    "Create new Weighting",
    "Edit selected Weighting",
    "Zoom in",
    "Zoom out",
    "Show all",
    "Zoom to selection",
    "Show overall levels",
    "Show spectrogram",
    "Playing sound level",
    "Play/stop sound",
    "Play-once/Loop",
    "Export data options",
};

constexpr int minimumWidth = 70;
constexpr int leftMargin = 6;
constexpr int rightMargin = 6;
constexpr int calloutHeight = 24;

} // namespace

std::string hintText(int tag)
{
    if (tag < 0 || static_cast<std::size_t>(tag) >= hintTexts.size())
        tag = 0;
    return hintTexts[static_cast<std::size_t>(tag)];
}

QRect hintGeometry(const QRect& control, int width, int height, int frameWidth)
{
    QRect box(control.left(), control.bottom() + 1, width, height);
    if (box.right() >= frameWidth)
        box.moveRight(control.right());
    return box;
}

TButtonHints::TButtonHints(QWidget* frame, const TProgramSettings& settings)
    : QObject(frame), frame_(frame), settings_(settings)
{
    coHints = new QFrame(frame);
    coHints->setObjectName(QStringLiteral("coHints"));
    coHints->setFrameShape(QFrame::Box);
    coHints->setAutoFillBackground(true);
    coHints->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette look = coHints->palette();
    look.setColor(QPalette::Window, argbColour(houseBackgroundColour));
    look.setColor(QPalette::WindowText, argbColour(houseFrameColour));
    coHints->setPalette(look);
    auto* layout = new QHBoxLayout(coHints);
    layout->setContentsMargins(leftMargin, 0, 0, 0);
    lbHints = new QLabel(coHints);
    nameObjects({{lbHints, "lbHints"}});
    lbHints->setPalette(look);
    layout->addWidget(lbHints);
    coHints->hide();
}

void TButtonHints::attach(QWidget* control, int tag)
{
    tags_[control] = tag;
    control->installEventFilter(this);
}

void TButtonHints::btMouseEnter(QWidget* control)
{
    if (!settings_.showHints || !control)
        return;
    const auto found = tags_.find(control);
    lbHints->setText(QString::fromStdString(hintText(found == tags_.end() ? 0 : found->second)));
    const double w = QFontMetricsF(lbHints->font()).horizontalAdvance(lbHints->text());
    const int width = std::max(minimumWidth, leftMargin + static_cast<int>(std::lround(w)) + rightMargin);
    const QRect at(control->mapTo(frame_, QPoint(0, 0)), control->size());
    coHints->setGeometry(hintGeometry(at, width, calloutHeight, frame_->width()));
    coHints->raise();
    coHints->show();
    coHints->repaint();
}

void TButtonHints::btMouseLeave()
{
    coHints->hide();
}

bool TButtonHints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter)
        btMouseEnter(qobject_cast<QWidget*>(watched));
    else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
        btMouseLeave();
    return QObject::eventFilter(watched, event);
}

} // namespace snv
