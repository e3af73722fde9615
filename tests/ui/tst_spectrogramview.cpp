// The band spectrogram under the level chart: image, scale, labels, the
// selection and the mouse.

#include "core/MessageBox.h"
#include "Controls.h"
#include "Screenshot.h"
#include "TimeRangeMetaType.h"

#include "core/ColourMap.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "recordings/SpectrogramImage.h"
#include "ui/kit/ChartHelper.h"
#include "ui/main/SpectrogramView.h"

#include <QDir>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

using namespace snv;

namespace {

// Seconds per period; each spectrum column is one minute.
constexpr double dt = 60; // one period a minute
// The number of rows of the synthetic spectrum, one per band.
constexpr int spectrogramBandCount = 43;

// The day every synthetic file is placed in, starting at midnight.
TDateTime dayStart() { return encodeDateTime({2023, 6, 1, 0, 0, 0, 0}); }

// Six hours of a hydrophone from the given hour: sea noise falling with
// frequency, a ship passing around 10:30 that lifts the low bands, a 50 Hz
// tone, and a one-minute pile strike every 40 minutes in the mid bands.
std::unique_ptr<TLevFile> sixHours(const std::string& id, int fromHour, double offsetDb)
{
    auto file = std::make_unique<TLevFile>();
    file->hydrophoneID = id;
    file->LVXFilename = id + "_" + std::to_string(fromHour) + ".lvx";
    // The start is shifted by whole hours in milliseconds; for example, hour 6 is 21,600,000 ms
    // after midnight.
    file->startTime = incMilliSecond(dayStart(), std::int64_t(fromHour) * 3600 * 1000);
    file->dt = dt;
    file->bands.init(TMedium::Water);
    // 330 one-minute periods cover 5.5 hours, leaving a 30-minute gap before the next file starts
    // at the following six-hour mark.
    const int periods = 6 * 60 - 30; // half an hour without data before the next file
    file->data.assign(periods, {110, 120});
    // Indexed [band][period], with 43 rows of 330 values each.
    file->spectrum.assign(spectrogramBandCount, std::vector<double>(periods));
    for (int b = 0; b < spectrogramBandCount; ++b) {
        for (int j = 0; j < periods; ++j) {
            const double minute = fromHour * 60.0 + j;
            // The ship term is a bell curve centred on minute 630 (10:30) with a 50-minute width.
            // It falls to zero at band 30 and above; at 10:30 it adds 28 dB at band 0 and 14 dB at
            // band 15.
            const double ship = 28 * std::exp(-std::pow((minute - 630) / 50, 2)) * std::max(0.0, 1 - b / 30.0);
            const double tone = b == 6 ? 12 : 0;
            // Minutes divisible by 40 (for example, 0, 40 and 80) add 30 dB in bands 12 to 26 for
            // that single period.
            const double strike = (static_cast<int>(minute) % 40 == 0 && b >= 12 && b <= 26) ? 30 : 0;
            const double ripple = 2 * std::sin(minute * 0.37 + b);
            // The base falls 0.9 dB per band. Band 10 with no ship, tone, strike or ripple is 96
            // dB before the recorder's offset.
            file->spectrum[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)] =
                105 - 0.9 * b + ship + tone + strike + ripple + offsetDb;
        }
    }
    return file;
}

// Two calibrated recorders of one day each.
std::unique_ptr<THydrophones> twoRecorders()
{
    TStderrMessageBox messages;
    auto phones = std::make_unique<THydrophones>();
    // South is 6 dB below North, so the two recorders give different level ranges.
    for (const auto& [id, offset] : {std::pair<std::string, double>{"North", 0}, {"South", -6}}) {
        // Four files per recorder, starting at hours 0, 6, 12 and 18, cover the day with half-hour
        // gaps.
        for (int hour = 0; hour < 24; hour += 6) {
            auto file = sixHours(id, hour, offset);
            phones->addLevFile(file, messages);
        }
        // Calibration is zeroed only after all files are added, once the recorder exists.
        phones->phoneMatchingId(id)->calibration.zero();
    }
    return phones;
}

// TDateTime counts days, so an hour is 1/24 of one. For example, atHour(9) is the day start plus
// 0.375, and negative hours fall on the previous days.
TDateTime atHour(double hour) { return dayStart() + hour / 24.0; }

void sendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPointF at)
{
    // The global position is mapped from the target's own coordinates, keeping both positions in
    // the event consistent.
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestSpectrogramView : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, building fresh recorders and a view of known size. The view is shown
    // and exposed before North is loaded, so the plot has a real size to draw at.
    void init()
    {
        qRegisterMetaType<snv::TTimeRange>();
        phones = twoRecorders();
        maps = std::make_unique<TColourMaps>(TColourMap::defaultColourMaps());
        view = std::make_unique<TSpectrogramView>();
        view->resize(1000, 320);
        view->setColourMap(maps->find("ROYGBIV"));
        view->setRecorders(phones.get());
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        view->loadSpectrogram(phones->phoneMatchingId("North"), nullptr);
    }

    // The view is dropped before the recorders it was given a pointer to.
    void cleanup()
    {
        view.reset();
        phones.reset();
    }

    void showsTheRecorderWithAxesScaleAndSelection()
    {
        view->setSelection(TTimeRange(atHour(9), atHour(13)));
        view->drawSpectrogram();
        QCustomPlot& chart = *test::control<QCustomPlot>(*view, "chSpectrogram");
        QCOMPARE(chart.yAxis->label(), QStringLiteral("Frequency (Hz)"));
        QCOMPARE(test::control<QCPAxisRect>(*view, "colourBarRect")->axis(QCPAxis::atRight)->label(),
                 QStringLiteral("SPL (dB)"));
        auto ticker = chart.yAxis->ticker().dynamicCast<QCPAxisTickerText>();
        // The tick at band position 20 reads 1.25k, and at this height all 11 labels fit.
        QCOMPARE(ticker->ticks().value(20), QStringLiteral("1.25k"));
        QCOMPARE(ticker->ticks().size(), 11);
        // The scale runs 1 dB beyond the levels of the recording.
        const TSpectrogramParams& params = view->spectrogramParams();
        // The colour bar spans from 1 dB below the lowest level to 1 dB above the highest.
        QCOMPARE(test::control<QCPAxisRect>(*view, "colourBarRect")->axis(QCPAxis::atRight)->range().lower,
                 params.minLev - 1);
        QCOMPARE(test::control<QCPAxisRect>(*view, "colourBarRect")->axis(QCPAxis::atRight)->range().upper,
                 params.maxLev + 1);
        QCOMPARE(chart.xAxis->range().lower, phones->startTime());
        QVERIFY(test::control<QCPItemRect>(*view, "selectionShade")->visible());

        // The image is the engine's pixels at the plot's size.
        const QRect plot = chart.axisRect()->rect();
        std::vector<std::uint32_t> expected;
        // The engine fills a row-major buffer of height × width pixels, so pixel (x, y) is at
        // index y × width + x.
        spectrogramPixels(params, view->displayTimeRange(), plot.height(), plot.width(), expected);
        const QImage image = chart.axisRect()->background().toImage();
        QCOMPARE(image.size(), plot.size());
        // The sample points are near the top-left, the bottom row's middle, and the top-right
        // corner.
        const QPoint samples[] = {{10, 10}, {plot.width() / 2, plot.height() - 1}, {plot.width() - 1, 0}};
        for (const QPoint p : samples)
            QCOMPARE(image.pixel(p), expected[static_cast<std::size_t>(p.y() * plot.width() + p.x())]);

        // An empty folder means no screenshots are wanted; the rest of the test still runs.
        const QString folder = test::screenshotFolder();
        if (!folder.isEmpty())
            QVERIFY(view->grab().save(folder + "/spectrogram_view.png"));
        // A weighting recolours without a load.
        TWeighting lowCut;
        lowCut.unitLabel = "dBw";
        lowCut.addAttenuation({100, -20});
        lowCut.addAttenuation({1000, 0});
        view->setWeighting(&lowCut);
        QCOMPARE(test::control<QCPAxisRect>(*view, "colourBarRect")->axis(QCPAxis::atRight)->label(),
                 QStringLiteral("SPL (dBw)"));
        if (!folder.isEmpty())
            QVERIFY(view->grab().save(folder + "/spectrogram_view_weighted.png"));
        // The weighting is cleared before the local lowCut goes out of scope, since the view was
        // given its address.
        view->setWeighting(nullptr);
    }

    // A low image keeps its frequency labels apart: every second, third ...
    // label from 12.5 Hz up, so that no two touch; a high one shows them all.
    void frequencyLabelsStandApart()
    {
        QCustomPlot& chart = *test::control<QCustomPlot>(*view, "chSpectrogram");
        // Tick labels must stand at least one line of the tick font apart in pixels.
        const double line = QFontMetricsF(chart.yAxis->tickLabelFont()).height();
        for (const int height : {130, 180, 320, 600}) {
            view->resize(1000, height);
            // Lets the resize reach the plot's layout before drawing at the new height.
            QCoreApplication::processEvents();
            view->drawSpectrogram();
            chart.replot();
            QCoreApplication::processEvents();
            const QMap<double, QString> ticks = chart.yAxis->ticker().dynamicCast<QCPAxisTickerText>()->ticks();
            QVERIFY(ticks.size() >= 3);
            QCOMPARE(ticks.first(), QStringLiteral("12.5"));
            // NaN marks the first tick, which has nothing below it. Ticks run up in frequency, so
            // their pixel y falls, and each must be at least a line above the previous one.
            double previous = std::nan("");
            for (auto it = ticks.constBegin(); it != ticks.constEnd(); ++it) {
                const double y = chart.yAxis->coordToPixel(it.key());
                QVERIFY2(std::isnan(previous) || previous - y >= line,
                         qPrintable(QString("%1 px high: %2 too close").arg(height).arg(it.value())));
                previous = y;
            }
            if (height == 600)
                QCOMPARE(ticks.size(), 11);
        }
        // As a plain function: 43 bands, labels every fourth band.
        std::vector<TSpectrogramAxisLabel> labels;
        // The labels sit at band positions 0, 4, …, 40. With 1 pixel per band, labels 4 bands
        // apart are 4 px apart, so every third keeps them 12 px apart: 0, 3, 6 and 9.
        for (int k = 0; k <= 10; ++k)
            labels.push_back({4.0 * k, std::to_string(k)});
        QCOMPARE(spacedFrequencyLabels(labels, 4, 12).size(), std::size_t(11)); // 16 px apart
        QCOMPARE(spacedFrequencyLabels(labels, 2.5, 12).size(), std::size_t(6));  // 10 px: every second
        QCOMPARE(spacedFrequencyLabels(labels, 1, 12).size(), std::size_t(4));    // 4 px: every third
        QCOMPARE(spacedFrequencyLabels(labels, 0.1, 12).size(), std::size_t(1));  // only the lowest
    }

    void aDragSelectsForwardsWhicheverWayItRuns()
    {
        QSignalSpy selected(view.get(), &TSpectrogramView::timeSelected);
        QCustomPlot* chart = test::control<QCustomPlot>(*view, "chSpectrogram");
        const QRect plot = chart->axisRect()->rect();
        const double y = plot.center().y();
        // The press is at three quarters across the plot, and the release is at one quarter and
        // then beyond the left edge.
        const double right = plot.left() + 0.75 * plot.width();
        const double left = plot.left() + 0.25 * plot.width();
        sendMouse(chart, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {right, y});
        sendMouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {left, y});
        // Dragged beyond the chart's left edge before letting go.
        sendMouse(chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {-40, y});
        QCOMPARE(selected.count(), 1);
        const auto range = selected.at(0).at(0).value<TTimeRange>();
        QVERIFY(range.startTime < range.endTime);
        // The press point ends the range and the release point starts it, so the order comes out
        // forwards. The release is converted at x = −40 as it is, without clamping to the plot.
        QCOMPARE(range.endTime, TChartHelper::xPixelToValue(*chart, right));
        QCOMPARE(range.startTime, TChartHelper::xPixelToValue(*chart, -40));
        QVERIFY(view->selection().startTime < view->selection().endTime);
    }

    void wheelAndPanMoveTheShownRange()
    {
        QSignalSpy moved(view.get(), &TSpectrogramView::displayRangeChanged);
        QCustomPlot* chart = test::control<QCustomPlot>(*view, "chSpectrogram");
        const QRect plot = chart->axisRect()->rect();
        const QPointF middle(plot.left() + plot.width() / 2.0, plot.center().y());
        const double span = view->displayTimeRange().endTime - view->displayTimeRange().startTime;
        // A delta of 120 is one wheel notch away from the user, at the middle of the plot.
        QWheelEvent wheel(middle, chart->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
        QCOMPARE(moved.count(), 1);
        const double zoomed = view->displayTimeRange().endTime - view->displayTimeRange().startTime;
        // One notch leaves 0.52 of the shown time span.
        QVERIFY(std::fabs(zoomed / span - 0.52) < 1e-6);
        QCOMPARE(chart->xAxis->range().size(), zoomed);

        const double before = view->displayTimeRange().startTime;
        // A right-button drag pans the view. Moving a quarter of the plot's width to the right
        // moves the start earlier by a quarter of the zoomed span.
        sendMouse(chart, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, middle);
        const QPointF dragged = middle + QPointF(plot.width() / 4.0, 0);
        sendMouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, dragged);
        sendMouse(chart, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, dragged);
        QVERIFY(std::fabs((before - view->displayTimeRange().startTime) - zoomed / 4) < 1e-9);
    }

    void aRangeBeforeTheDataDrawsNoData()
    {
        // The range ends six hours before the first file, so no period falls inside it.
        view->setDisplayTimeRange(TTimeRange(atHour(-30), atHour(-6)));
        view->drawSpectrogram();
        const QImage image = test::control<QCustomPlot>(*view, "chSpectrogram")->axisRect()->background().toImage();
        // A grid every 7 by 5 pixels samples the image rather than checking every pixel.
        for (int x = 0; x < image.width(); x += 7)
            for (int y = 0; y < image.height(); y += 5)
                QCOMPARE(image.pixel(x, y), maps->find("ROYGBIV")->noDataColour);
    }

    void aDrawingNeverAsksForAnother()
    {
        // The short wait lets any drawing the call sets off finish before the counts are taken.
        view->drawSpectrogram();
        QTest::qWait(50);
        const int draws = view->drawCount();
        const int paints = view->paintCount();
        QTest::qWait(700); // three turns of the redraw timer
        QCOMPARE(view->drawCount(), draws);
        QCOMPARE(view->paintCount(), paints);

        // A range left undrawn (shown within 100 ms of a drawing) is drawn by the timer.
        view->drawSpectrogram();
        // Shown right after a drawing, the new range is not drawn at once, so the count rises by
        // one only, for the explicit draw; the timer then draws the range within a second.
        view->setDisplayTimeRange(TTimeRange(atHour(2), atHour(3)));
        QCOMPARE(view->drawCount(), draws + 1);
        QTRY_COMPARE_WITH_TIMEOUT(view->drawCount(), draws + 2, 1000);
        QCOMPARE(test::control<QCustomPlot>(*view, "chSpectrogram")->xAxis->range().lower, atHour(2));
    }

    void noRecorderDrawsNothingAndIgnoresTheMouse()
    {
        // With no recorder, the background still holds an image, filled with the no-data colour.
        view->loadSpectrogram(nullptr, nullptr);
        const QImage image = test::control<QCustomPlot>(*view, "chSpectrogram")->axisRect()->background().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), maps->find("ROYGBIV")->noDataColour);
        // Without recorders, a press and release select nothing.
        view->setRecorders(nullptr);
        QSignalSpy selected(view.get(), &TSpectrogramView::timeSelected);
        QCustomPlot* chart = test::control<QCustomPlot>(*view, "chSpectrogram");
        sendMouse(chart, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {300, 100});
        sendMouse(chart, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {400, 100});
        QCOMPARE(selected.count(), 0);
        // A view one pixel high paints without trouble.
        view->setRecorders(phones.get());
        view->loadSpectrogram(phones->phoneMatchingId("South"), nullptr);
        // At one pixel high, the drawing must not fail.
        view->resize(400, 1);
        view->drawSpectrogram();
        QCoreApplication::processEvents();
    }

    void ctrlAAsksToSelectAll()
    {
        // Ctrl+Shift+A must not count as select-all; only Ctrl+A does.
        QSignalSpy all(view.get(), &TSpectrogramView::selectAllRequested);
        QTest::keyClick(test::control<QCustomPlot>(*view, "chSpectrogram"), Qt::Key_A,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(all.count(), 0);
        QTest::keyClick(test::control<QCustomPlot>(*view, "chSpectrogram"), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(all.count(), 1);
        // On the press, as a shortcut: a release alone asks nothing.
        QTest::keyRelease(test::control<QCustomPlot>(*view, "chSpectrogram"), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(all.count(), 1);
        QTest::keyPress(test::control<QCustomPlot>(*view, "chSpectrogram"), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(all.count(), 2);
        QTest::keyRelease(test::control<QCustomPlot>(*view, "chSpectrogram"), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(all.count(), 2);
    }

private:
    // Filled in init and emptied in cleanup, so each test starts from the same two recorders.
    std::unique_ptr<THydrophones> phones;
    std::unique_ptr<TColourMaps> maps;
    std::unique_ptr<TSpectrogramView> view;
};

// Creates the application and runs every private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestSpectrogramView)
#include "tst_spectrogramview.moc"
