/*
 * Shows the startup splash window and records when its time is up. The constructor makes a
 * frameless, always-on-top, translucent 400×291 window centred on the primary screen's available
 * area, and sets up a single-shot timer. The first show starts that timer through FormShow, and
 * its timeout sets completed. paintEvent draws a rounded card with a gradient, a jagged level
 * trace, the title, the version and a credit line.
 */
#include "ui/main/SplashForm.h"

#include "core/AppVersion.h"
#include "ui/kit/HouseColours.h"
#include "ui/kit/QtDateTime.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace snv {

TSplashForm::TSplashForm(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // The translucent background keeps the corners outside the rounded outline drawn in paintEvent
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(400, 291);
    // Without a primary screen the window stays where it was created.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    tmSplash = new QTimer(this);
    tmSplash->setObjectName(QStringLiteral("tmSplash"));
    tmSplash->setInterval(splashMillis);
    tmSplash->setSingleShot(true);
    connect(tmSplash, &QTimer::timeout, this, &TSplashForm::tmSplashTimer);
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show starts the timer, so a later hide and show leaves completed as it was.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TSplashForm::FormShow()
{
    completed_ = false;
    tmSplash->start();
}

void TSplashForm::tmSplashTimer()
{
    tmSplash->stop();
    completed_ = true;
}

void TSplashForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card is inset by one pixel so its antialiased edge is not cut off by the widget's
    // rectangle.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    outline.addRoundedRect(area, 18, 18);
    QLinearGradient sea(area.topLeft(), area.bottomLeft());
    sea.setColorAt(0, argbColour(houseSeriesColour));
    sea.setColorAt(1, argbColour(houseFrameColour));
    painter.fillPath(outline, sea);

    // A level trace across the picture.
    QPainterPath trace;
    const double baseline = area.top() + area.height() * 0.62;
    trace.moveTo(area.left() + 24, baseline);
    for (int i = 1; i <= 44; ++i) {
        const double x = area.left() + 24 + i * (area.width() - 48) / 44;
        // For i = 1: 37 % 11 = 4, and 4 - 5 gives a swing of -3 px. For i = 7: 259 % 11 = 6, which
        // gives +3, and the -26 added for every seventh point makes -23. So each seventh point
        // jumps well above the baseline.
        const double swing = ((i * 37) % 11 - 5) * 3.0 + ((i % 7 == 0) ? -26 : 0);
        trace.lineTo(x, baseline + swing);
    }
    painter.setPen(QPen(argbColour(houseHoverColour), 2.5));
    painter.drawPath(trace);

    painter.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(area.left(), area.top() + 40, area.width(), 70), Qt::AlignCenter, QStringLiteral("Sonivel"));
    QFont small = font();
    small.setPointSize(10);
    painter.setFont(small);
    painter.drawText(QRectF(area.left(), area.bottom() - 60, area.width(), 20), Qt::AlignCenter,
                     QStringLiteral("Version ") + qstr(appVersionString()));
    painter.drawText(QRectF(area.left(), area.bottom() - 38, area.width(), 20), Qt::AlignCenter,
                     QStringLiteral("Tarnwick Varezured"));
}

} // namespace snv
