// The project frame with recorders: the level chart's series, mouse
// selection, wheel, zoom buttons and Ctrl+A; the legend's cells, colours and
// clicks; the band chart; and screenshots of it all.

#include "Controls.h"
#include "HostileNumbers.h"
#include "FakeUserDialogs.h"
#include "FrameTestWindow.h"
#include "Screenshot.h"
#include "ProjectFixture.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/Settings.h"
#include "recordings/LevFile.h"
#include "ui/dialogs/ColorPickerForm.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/Forms.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ChartOverlay.h"
#include "ui/main/ChartZoom.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/RecorderCommands.h"
#include "ui/project/SelectionStatistics.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace snv;
using snv::test::saveScreenshot;
using snv::test::TLevFileSpec;
using snv::test::WindowDelegate;

namespace {

// A quiet NaN does two jobs here: returned from an Leq function it marks a period with no level,
// and passed as a recorder's calibration (uncalibratedRecorderHasNoSeries) it leaves that recorder
// without a calibration, so it gets no series.
constexpr double frameNoLevel = std::numeric_limits<double>::quiet_NaN();
// At the default 1 s per period, the gap that init cuts out, periods 2400 to 2999, is 600 periods,
// from 40 to 50 minutes in.
constexpr int framePeriods = 7200; // two hours of 1 s periods

// A recorder whose levels swing slowly around a mean, its bands falling
// 0.5 dB per band from a top level.
TLevFileSpec recorderSpec(const std::string& id, double mean, double topBand)
{
    // Each spec leaves the start and the period length at their defaults; only
    // ctrlASelectsAllOfAShortRecording changes the period length.
    TLevFileSpec spec;
    spec.id = id;
    spec.periods = framePeriods;
    // Leq is the mean plus a slow swing of ±6 (one cycle about every 3142 periods) and a faster
    // one of ±2, so it stays within mean ±8; for H1 at -62 that is -70 to -54 before calibration.
    spec.leq = [mean](int i) { return mean + 6 * std::sin(i / 500.0) + 2 * std::sin(i / 37.0); };
    // Lpk sits 18 above the mean and swings ±9, so it stays above Leq by 1 to 27.
    spec.lpk = [mean](int i) { return mean + 18 + 6 * std::sin(i / 500.0) + 3 * std::sin(i / 11.0); };
    // Bands do not change with time (the second argument is ignored): band b of a recorder with
    // top -70 is -70 - 0.5 b, so band 4 is -72.
    spec.band = [topBand](int b, int) { return topBand - 0.5 * b; };
    return spec;
}

// Picks a pixel inside the plot area at a share of its width, on its vertical middle; for example,
// share 0.25 of a rect starting at x=60 and 800 wide gives x=260. The axis rect must already be
// laid out, which is why init replots the chart.
QPoint plotPoint(QCustomPlot& chart, double share)
{
    const QRect plot = chart.axisRect()->rect();
    return QPoint(plot.left() + static_cast<int>(share * plot.width()), plot.center().y());
}

} // namespace

// Each slot runs on a fresh frame, because init builds it and cleanup drops it. FrameTestWindow
// supplies frame, window, services, dialogs and messages; chart is this class's own pointer to the
// level chart.
class TestFrameViews : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

private slots:
    void init()
    {
        // The frame is created and shown before any recorder is added, so the load below draws
        // into laid-out widgets.
        prepareFolders();
        createFrame();
        QVERIFY(showFrame());

        // The recorders are added straight to the project state; nothing is read from disk until
        // loadLVXFiles runs.
        THydrophones& phones = frame->state().hydrophones();
        TLevFileSpec h1 = recorderSpec("H1", -62, -70);
        h1.calFileName = "C:\\cal\\H1.cal";
        // The original Leq function is copied so that the wrapper below can defer to it outside
        // the gap.
        const auto mean = h1.leq;
        // Ten minutes without levels from 00:40 on.
        h1.leq = [mean](int i) { return i >= 2400 && i < 3000 ? frameNoLevel : mean(i); };
        // 170 is the calibration added to every raw level, so H1's bands read 170 - 70 - 0.5 b dB
        // (100 dB for band 0), as bandChartValues checks.
        test::addRecorderFile(phones, h1, 170);
        test::addRecorderFile(phones, recorderSpec("H2", -75, -80), 170);
        // Levels are switched on before the load, so the load itself builds the level series.
        test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->setChecked(true);
        // An empty list reloads the recorders already in the state.
        frame->projectCommands().loadLVXFiles({});
        // Lets queued work from the load finish before the chart is looked up and measured.
        QCoreApplication::processEvents();
        // The chart is found by its object name inside the level chart panel; the pointer stays
        // valid until cleanup drops the frame.
        chart = test::control<QCustomPlot>(frame->levelChart(), "chLev");
        // A replot lays out the axis rect, which plotPoint and the pixel-to-time conversions need.
        chart->replot();
    }

    void cleanup()
    {
        // legendClicks and colourAndStatisticReadNoRecorder install a picker parented to the
        // window; clearing the shared pointer before dropFrame leaves no later test holding it.
        services->forms.ColorPickerForm = nullptr;
        dropFrame();
    }

    // Loading a project reads the recorders' levels once and draws the
    // level chart once: the looks, span and margins the load also sets
    // are drawn with it.
    void loadDrawsTheLevelChartOnce_data()
    {
        // Each row runs the same count once with levels only and once with levels over the
        // spectrogram.
        QTest::addColumn<bool>("withSpectrogram");
        QTest::newRow("levels") << false;
        QTest::newRow("levels over the spectrogram") << true;
    }

    void loadDrawsTheLevelChartOnce()
    {
        QFETCH(bool, withSpectrogram);
        // With the spectrogram on, three rounds of events let its deferred work settle, so that it
        // is not counted as part of the load below.
        if (withSpectrogram) {
            test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
            QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
        TLevelChartPanel& levels = frame->levelChart();
        // The counters are taken after init's own load, so only this second load is measured.
        const int reloads = levels.reloads();
        const int replots = levels.replots();
        frame->projectCommands().loadLVXFiles({});
        // Three rounds give any queued reload or replot the chance to run, so a second draw would
        // show up in the counts.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(levels.reloads(), reloads + 1);
        QCOMPARE(levels.replots(), replots + 1);
        // Two calibrated recorders, each with an Lpk and an Leq series, give 4 graphs.
        QCOMPARE(chart->graphCount(), 4);
    }

    // An Lpk and an Leq series per calibrated recorder; the gap breaks the
    // line; the axes span the project and the levels.
    void levelChartSeries()
    {
        // The checks below rely on init's state: levels on and no spectrogram.
        QCOMPARE(frame->viewType(), TViewType::kLevels);
        QCOMPARE(chart->graphCount(), 4);
        // The series are ordered by recorder, Lpk before Leq: H1:Lpk 0, H1:Leq 1, H2:Lpk 2, H2:Leq
        // 3.
        QCOMPARE(frame->levelChart().seriesIndex("H2:Leq").value(), 3);
        QCPGraph* rms = chart->graph(1);
        QCOMPARE(rms->name(), QString("H1:Leq"));
        QVERIFY(rms->visible());
        QVERIFY(!chart->graph(0)->visible()); // peaks hidden by default
        // seriesTrace holds one level per period, while the graph holds the thinned points that
        // are drawn; the checks below compare the two.
        const TLevelTrace* trace = frame->levelChart().seriesTrace("H1:Leq");
        QVERIFY(trace);
        QCOMPARE(trace->size(), std::size_t(framePeriods));
        int missingLevels = 0;
        for (std::size_t i = 0; i < trace->size(); ++i)
            missingLevels += std::isnan(trace->level(i)) ? 1 : 0;
        // 600 = 3000 - 2400, the periods that init's wrapper turns into NaN.
        QCOMPARE(missingLevels, 600);
        // Drawn thinned to the chart's columns; the gap breaks the line.
        int nulls = 0;
        // Every NaN point drawn must fall inside the gap's times; NaN values elsewhere would break
        // the line where no levels are missing.
        for (auto it = rms->data()->constBegin(); it != rms->data()->constEnd(); ++it)
            if (std::isnan(it->value)) {
                ++nulls;
                QVERIFY(it->key >= trace->timeAt(2400) && it->key < trace->timeAt(3000));
            }
        QVERIFY(nulls >= 1);
        // Thinning to the chart's columns leaves fewer than 3600 points for 7200 periods.
        QVERIFY(rms->data()->size() < framePeriods / 2);
        const TDateTime start = test::fixtureStart();
        QCOMPARE(chart->xAxis->range().lower, start);
        // The shown span ends 7200 × 1000 ms after the first period.
        QCOMPARE(frame->state().displayTimeRange().endTime, incMilliSecond(start, framePeriods * 1000LL));
        // The level axis takes in every level, hidden peaks included, on
        // multiples of ten 5 dB beyond.
        double lo = 1e9;
        double hi = -1e9;
        // All four series are scanned, the hidden peaks included, because the axis is fitted to
        // them too.
        for (const char* series : {"H1:Lpk", "H1:Leq", "H2:Lpk", "H2:Leq"}) {
            const TLevelTrace& shown = *frame->levelChart().seriesTrace(series);
            for (std::size_t i = 0; i < shown.size(); ++i)
                if (const float v = shown.level(i); !std::isnan(v)) {
                    lo = std::min(lo, double(v));
                    hi = std::max(hi, double(v));
                }
        }
        // With calibration 170, H2's Leq runs from -83 to -67 raw, which is 87 to 103 dB, and H1's
        // Lpk runs from -53 to -35 raw, which is 117 to 135 dB; hence the bounds of 85 and 136.
        QVERIFY(lo > 85 && hi < 136);
        // Worked example: lo 87.4 floors to 87, 8.7 rounds to 9, and 90 - 5 gives 85; at the top,
        // hi 131.2 ceils to 132, 13.2 rounds to 13, and 130 + 5 gives 135.
        QCOMPARE(chart->yAxis->range().lower, std::nearbyint(std::floor(lo) / 10) * 10 - 5);
        QCOMPARE(chart->yAxis->range().upper, std::nearbyint(std::ceil(hi) / 10) * 10 + 5);
    }

    void uncalibratedRecorderHasNoSeries()
    {
        THydrophones& phones = frame->state().hydrophones();
        // H3 is calibrated with NaN and marked as the spectrogram recorder, to show that the load
        // both skips its series and takes the spectrogram choice away from it.
        test::addRecorderFile(phones, recorderSpec("H3", -60, -70), frameNoLevel).activeSpectrogram = true;
        frame->projectCommands().loadLVXFiles({});
        // Still 4 graphs: H3 adds no series of its own.
        QCOMPARE(chart->graphCount(), 4);
        // phones[2] is H3, the third recorder added.
        QVERIFY(!phones[2].activeSpectrogram);
        QVERIFY(frame->levelChart().seriesIndex("H3:Leq") == std::nullopt);
    }

    void dragForwardsAndBackwards()
    {
        // Both points lie in the plot's middle row, so the press and the move stay within the plot
        // area.
        const QPoint a = plotPoint(*chart, 0.25);
        const QPoint b = plotPoint(*chart, 0.5);
        // The expected times come from the same pixel-to-time conversion the chart uses, so the
        // comparisons can be exact.
        const double ta = TChartHelper::xPixelToValue(*chart, a.x());
        const double tb = TChartHelper::xPixelToValue(*chart, b.x());
        // The drag runs forwards and then backwards; in both cases the selection must run from ta
        // to tb, earlier time first.
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            QTest::mousePress(chart, Qt::LeftButton, {}, from);
            QTest::mouseMove(chart, to);
            // While the button is held the panel is dragging and already shades the span; the
            // selection itself is made only on release.
            QVERIFY(frame->levelChart().dragging());
            QVERIFY(test::control<snv::TChartOverlay>(frame->levelChart(), "imTimeSelection")->hasShade());
            QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
            const TTimeRange& s = frame->state().selection();
            QCOMPARE(s.startTime, ta);
            QCOMPARE(s.endTime, tb);
            QVERIFY(!frame->levelChart().dragging());
            // The refresh filled the tables and the band chart.
            QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount(), 2);
            QVERIFY(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->isVisibleTo(frame));
            QCOMPARE(test::control<QTableWidget>(frame->bandTable(), "sgBands")->rowCount(), 22);
            // One bar series per recorder.
            QCOMPARE(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->plottableCount(), 2);
            const QRectF shade = test::control<snv::TChartOverlay>(frame->levelChart(), "imTimeSelection")->shadeRect();
            // Whatever the direction, the shade's edges lie within a pixel of the two points.
            QVERIFY(std::abs(shade.left() - a.x()) <= 1 && std::abs(shade.right() - b.x()) <= 1);
        }
    }

    // A drag makes a selection only when its button is let go on the chart.
    // One that never ends (the pointer leaves, the release is lost, the
    // window is hidden, the focus goes) is abandoned: no selection is made,
    // nothing is refreshed, the shading goes back to the selection made
    // before, and a release coming late makes nothing either.
    void onlyAFinishedDragMakesASelection()
    {
        // a to b runs backwards in time; c, further right, is used both for the earlier selection
        // and for the pointer move after the lost release.
        const QPoint a = plotPoint(*chart, 0.6);
        const QPoint b = plotPoint(*chart, 0.3);
        const QPoint c = plotPoint(*chart, 0.8);
        const double ta = TChartHelper::xPixelToValue(*chart, a.x());
        const double tb = TChartHelper::xPixelToValue(*chart, b.x());
        const TChartOverlay& overlay = *test::control<snv::TChartOverlay>(frame->levelChart(), "imTimeSelection");
        // True only while a shade is shown whose edges lie within a pixel of the given x
        // positions.
        const auto shades = [&overlay](int left, int right) {
            const QRectF shade = overlay.shadeRect();
            return overlay.hasShade() && std::abs(shade.left() - left) <= 1 && std::abs(shade.right() - right) <= 1;
        };
        // Each entry ends a drag in a different way without a release on the chart; the label
        // names the case in failure messages.
        const struct {
            const char* end;
            std::function<void()> make;
        } unfinished[] = {
            {"pointer left",
             [&] {
                 QEvent leave(QEvent::Leave);
                 QCoreApplication::sendEvent(chart, &leave);
             }},
            {"release lost",
             [&] {
                 // A move with no button held tells the chart the button went up somewhere it did
                 // not see.
                 QMouseEvent move(QEvent::MouseMove, QPointF(c), chart->mapToGlobal(QPointF(c)), Qt::NoButton,
                                  Qt::NoButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(chart, &move);
             }},
            {"window hidden", [&] { window->hide(); }},
            {"focus gone",
             [&] {
                 // The reason is given as an active window change, the way focus is lost when
                 // another window takes it.
                 QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                 QCoreApplication::sendEvent(chart, &out);
             }},
        };
        // The cases run first with no selection, then with one made before, so the test can show
        // that an abandoned drag leaves either one unchanged.
        for (const bool madeBefore : {false, true}) {
            if (madeBefore) {
                QTest::mousePress(chart, Qt::LeftButton, {}, c);
                // A press at c and a release at a make a backwards selection from 0.6 to 0.8 of
                // the plot.
                QTest::mouseRelease(chart, Qt::LeftButton, {}, a);
            } else {
                // Clears any selection left by the previous round.
                frame->chartButtons().btClearTimeSelectionClick();
            }
            // A snapshot of the selection, the overall table's row count and the statistics
            // counter, taken before each abandoned drag, to compare against afterwards.
            const TTimeRange before = frame->state().selection();
            QCOMPARE(before.exists(), madeBefore);
            const int rows = test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount();
            const int computations = frame->statistics().computations();
            for (const auto& u : unfinished) {
                QTest::mousePress(chart, Qt::LeftButton, {}, a);
                QTest::mouseMove(chart, b);
                QVERIFY2(frame->levelChart().dragging(), u.end);
                // The shade runs from b on the left to a on the right, because the drag runs
                // backwards.
                QVERIFY2(shades(b.x(), a.x()), u.end);
                u.make();
                QVERIFY2(!frame->levelChart().dragging(), u.end);
                QVERIFY2(!frame->state().draggedSelection(), u.end);
                QCOMPARE(frame->state().selection().exists(), madeBefore);
                QCOMPARE(frame->state().selection().startTime, before.startTime);
                QCOMPARE(frame->state().selection().endTime, before.endTime);
                QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount(), rows);
                QCOMPARE(frame->statistics().computations(), computations);
                // With an earlier selection the shade returns to it (a to c); without one, no
                // shade is left.
                QVERIFY2(madeBefore ? shades(a.x(), c.x()) : !overlay.hasShade(), u.end);
                // The window must be shown and exposed again, or the next case's press would not
                // reach the chart.
                if (window->isHidden()) {
                    window->show();
                    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
                }
                // A release arriving after the drag was abandoned must not turn into a selection.
                QTest::mouseRelease(chart, Qt::LeftButton, {}, b);
                QCOMPARE(frame->state().selection().startTime, before.startTime);
                QCOMPARE(frame->state().selection().endTime, before.endTime);
            }
        }
        // The same drag let go on the chart makes the selection, forwards.
        QTest::mousePress(chart, Qt::LeftButton, {}, a);
        // A press at a and a release at b again, this time finished, make the selection from tb to
        // ta.
        QTest::mouseMove(chart, b);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, b);
        QCOMPARE(frame->state().selection().startTime, tb);
        QCOMPARE(frame->state().selection().endTime, ta);
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount(), 2);
    }

    void wheelZoomsAroundThePointer()
    {
        const QPoint at = plotPoint(*chart, 0.25);
        // A move with no button held first gives the chart the pointer position that the wheel
        // zooms around.
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        const TTimeRange before = frame->state().displayTimeRange();
        const double t = TChartHelper::xPixelToValue(*chart, at.x());
        // A vertical angle delta of 120, one standard wheel notch, with no pixel delta.
        QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(chart, &wheel);
        const TTimeRange after = frame->state().displayTimeRange();
        // The expected range comes from wheelZoomRange with the same range, pointer time and
        // delta, so the test checks the wiring rather than the zoom arithmetic.
        QCOMPARE(after.startTime, wheelZoomRange(before, t, 120).startTime);
        QCOMPARE(after.endTime, wheelZoomRange(before, t, 120).endTime);
        // The state changes at once, but the axis takes the new range only when the chart is
        // replotted.
        chart->replot();
        QCOMPARE(chart->xAxis->range().lower, after.startTime);
    }

    void zoomButtonsAndReset()
    {
        const TTimeRange whole = frame->state().displayTimeRange();
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btZoomIn"), Qt::LeftButton);
        const TTimeRange in = frame->state().displayTimeRange();
        // With no selection, btZoomIn must match zoomInRange called with an empty TTimeRange.
        QCOMPARE(in.startTime, zoomInRange(whole, TTimeRange()).startTime);
        QCOMPARE(chart->xAxis->range().upper, in.endTime);
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btResetZoom"), Qt::LeftButton);
        QCOMPARE(frame->state().displayTimeRange().startTime, whole.startTime);

        // A selection from 10% to 20% of the whole span; btSelectionZoom must then start the shown
        // span at its start.
        frame->state().setSelection(TTimeRange(whole.timeAtPortion(0.1), whole.timeAtPortion(0.2)));
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btSelectionZoom"), Qt::LeftButton);
        QCOMPARE(frame->state().displayTimeRange().startTime, whole.timeAtPortion(0.1));
    }

    // Ctrl+A selects exactly the shown span.
    void ctrlASelectsTheShownSpan()
    {
        // Zooming in first makes the shown span differ from the whole project, so selecting the
        // shown span is told apart from selecting everything.
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btZoomIn"), Qt::LeftButton);
        chart->replot();
        const QCPRange shown = chart->xAxis->range();
        QTest::keyClick(chart, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(frame->state().selection().startTime, shown.lower);
        QCOMPARE(frame->state().selection().endTime, shown.upper);
        // Ctrl+A also runs the selection refresh, which fills one overall row per recorder.
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount(), 2);
    }

    // Ctrl+A acts when the keys go down, as a shortcut does: the press
    // alone selects the shown span; a release alone selects nothing.
    void ctrlAActsOnThePress()
    {
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btZoomIn"), Qt::LeftButton);
        chart->replot();
        const QCPRange shown = chart->xAxis->range();
        // A release without a press comes first and must select nothing.
        QTest::keyRelease(chart, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!frame->state().selection().exists());
        QTest::keyPress(chart, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(frame->state().selection().startTime, shown.lower);
        QCOMPARE(frame->state().selection().endTime, shown.upper);
        QTest::keyRelease(chart, Qt::Key_A, Qt::ControlModifier);
    }

    // A real key goes to the widget with the keyboard focus: a click or a
    // drag on the level chart gives it the focus, and the selection refresh
    // that follows does not take it away, so Ctrl+A then selects exactly
    // the span shown.
    void ctrlAAfterAClickOrADragOnTheChart()
    {
        // Keys sent with no target go to the focus widget, which needs the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btZoomIn"), Qt::LeftButton);
        chart->replot();
        const QCPRange shown = chart->xAxis->range();
        const QPoint a = plotPoint(*chart, 0.3);
        const QPoint b = plotPoint(*chart, 0.6);
        for (const bool drag : {false, true}) {
            frame->chartButtons().btClearTimeSelectionClick();
            // The focus is moved to the tabs, so that hasFocus below proves the click or drag
            // moved it to the chart.
            frame->tabs().setFocus(); // the focus starts elsewhere
            QTest::mousePress(chart, Qt::LeftButton, {}, a);
            if (drag)
                QTest::mouseMove(chart, b);
            // Without a drag, press and release fall on the same point.
            QTest::mouseRelease(chart, Qt::LeftButton, {}, drag ? b : a);
            QVERIFY(chart->hasFocus());
            // A null widget makes QTest deliver the keys to the application's focus widget, the
            // way a real keyboard would.
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(frame->state().selection().startTime, shown.lower);
            QCOMPARE(frame->state().selection().endTime, shown.upper);
            QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount(), 2);
        }
    }

    // The same on the spectrogram image under the level chart.
    void ctrlAAfterAClickOnTheSpectrogram()
    {
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Turning the spectrogram on before zooming lets both charts share the zoomed span.
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btZoomIn"), Qt::LeftButton);
        QCustomPlot* image = test::control<QCustomPlot>(frame->spectrogram(), "chSpectrogram");
        image->replot();
        chart->replot();
        const QCPRange shown = chart->xAxis->range();
        // A click in the middle of the image must give it the focus for the keys sent below.
        QTest::mouseClick(image, Qt::LeftButton, {}, plotPoint(*image, 0.5));
        QVERIFY(image->hasFocus());
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(frame->state().selection().startTime, shown.lower);
        QCOMPARE(frame->state().selection().endTime, shown.upper);
    }

    // A recording that does not last whole seconds: the chart spans it to
    // its last period and Ctrl+A selects every period of it.
    void ctrlASelectsAllOfAShortRecording()
    {
        THydrophones& phones = frame->state().hydrophones();
        // Only S1 remains, so the whole span is S1's own.
        phones.clear();
        TLevFileSpec spec = recorderSpec("S1", -62, -70);
        // 15 periods of 0.125 s give 1.875 s, which is not a whole number of seconds.
        spec.dt = 0.125;
        spec.periods = 15;
        test::addRecorderFile(phones, spec, 170);
        frame->projectCommands().loadLVXFiles({});
        // Resetting the zoom makes the shown span the whole recording, so Ctrl+A selects all of
        // it.
        frame->chartButtons().btResetZoomClick();
        chart->replot();
        // 15 × 125 ms = 1875 ms; the span ends at the end of the last period, not at a rounded
        // second.
        const TDateTime end = incMilliSecond(spec.start, 1875);
        QCOMPARE(chart->xAxis->range().upper, end);
        QCOMPARE(frame->levelChart().seriesTrace("S1:Leq")->size(), std::size_t(15));
        QTest::keyClick(chart, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(frame->state().selection().startTime, spec.start);
        QCOMPARE(frame->state().selection().endTime, end);
        const std::vector<TLevelsStatistics> stats = frame->statistics().statistics();
        QCOMPARE(stats.size(), std::size_t(1));
        // The average covers the whole 1.875 s.
        QVERIFY(std::abs(stats[0].average.duration - 1.875) < 1e-9);
    }

    void legendCellsAndColours()
    {
        // By the clicks in legendClicks: column 0 toggles Leq, 1 Lpk, 2 the spectrogram, 3 is the
        // name and colour, 5 the calibration file and 6 the summary; 7 stays hidden until there is
        // a selection.
        QTableWidget& legend = *test::control<QTableWidget>(frame->overview(), "sgLegend");
        QCOMPARE(legend.rowCount(), 2);
        QCOMPARE(cellText(legend, 0, 3), QString("H1"));
        // The cell shows only the calibration file's name, not init's full path.
        QCOMPARE(cellText(legend, 0, 5), QString("H1.cal"));
        // H1 holds the spectrogram because init's load picked it.
        QCOMPARE(cellText(legend, 0, 2), QString("       X")); // picked as the spectrogram recorder
        const TAlphaColorF c = frame->state().hydrophones()[0].color;
        const TGridCellLook name = frame->overview().legendCellLook(0, 3);
        // The name cell is filled with the recorder's colour, its float channels converted to a
        // QColor.
        QCOMPARE(name.fill, QColor::fromRgbF(c.r, c.g, c.b, c.a));
        // The dark flag is set exactly when the fill's brightness is below 0.5.
        QCOMPARE(name.dark, colourBrightness(name.fill) < 0.5);
        QCOMPARE(frame->overview().legendCellLook(1, 0).fill, QColor::fromRgba(0x7DADD8E6));
        QCOMPARE(frame->overview().legendCellLook(1, 4).fill, QColor(Qt::white));
        QVERIFY(legend.isColumnHidden(7)); // no selection yet
    }

    void legendClicks()
    {
        THydrophones& phones = frame->state().hydrophones();
        // legendPressed takes a row and a column; each call below is a single click.
        frame->recorderCommands().legendPressed(0, 1); // peak on
        QVERIFY(phones[0].visibleLpk);
        QVERIFY(chart->graph(0)->visible());
        // The peak cell now reads "  X".
        QCOMPARE(cellText(*test::control<QTableWidget>(frame->overview(), "sgLegend"), 0, 1), QString("  X"));
        frame->recorderCommands().legendPressed(0, 0); // RMS off
        QVERIFY(!phones[0].visibleLeq);
        // graph(1) is H1:Leq.
        QVERIFY(!chart->graph(1)->visible());
        frame->recorderCommands().legendPressed(1, 2); // the spectrogram moves to H2
        QVERIFY(!phones[0].activeSpectrogram && phones[1].activeSpectrogram);
        frame->recorderCommands().legendPressed(1, 2); // and off
        QVERIFY(phones.activeSpectrogram() == nullptr);
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->isChecked());
        frame->recorderCommands().legendPressed(2, 0); // below the last row: nothing
        frame->recorderCommands().legendPressed(0, 6); // the summary
        // The summary click puts one message up, which names the recorder.
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].find("Id: H1") != std::string::npos);

        // Name: the colour dialog; only OK changes the colour and redraws.
        auto* picker = new TColorPickerForm(window.get());
        services->forms.ColorPickerForm = picker;
        const TAlphaColorF before = phones[1].color;
        frame->recorderCommands().legendPressed(1, 3);
        QCOMPARE(phones[1].color, before);
        // The queued answer sets the colour and accepts, which is the OK case.
        dialogs->modalAnswers.push_back([](QDialog& d) {
            static_cast<TColorPickerForm&>(d).setColor(0xFF102030);
            return int(QDialog::Accepted);
        });
        frame->recorderCommands().legendPressed(1, 3);
        // The green channel 0x20 is stored as 0x20 / 255 in the float colour.
        QCOMPARE(phones[1].color.g, 0x20 / 255.0f);
        // graph(3) is H2:Leq, so H2's line is redrawn in the new colour.
        const QColor pen = chart->graph(3)->pen().color();
        QCOMPARE(QList<int>({pen.red(), pen.green(), pen.blue()}), QList<int>({0x10, 0x20, 0x30}));

        // Calibration column: the file dialog for .cal files.
        frame->recorderCommands().legendPressed(0, 5);
        // The calibration click asks for a file with the .cal filter.
        QCOMPARE(dialogs->fileSpecs.back().filter, std::string("cal files|*.cal"));
    }

    // Under a weighting the peak column reads N/A and a click keeps the
    // peaks hidden.
    void weightedLegend()
    {
        // Walks the list to the first weighting that is not linear; the test assumes the list has
        // one.
        std::size_t weighted = 0;
        while (frame->state().weightingList()[weighted].linear)
            ++weighted;
        frame->state().selectWeighting(weighted);
        QVERIFY(!frame->weighting().linear);
        // Under a weighting, H2's peak cell reads N/A.
        QCOMPARE(cellText(*test::control<QTableWidget>(frame->overview(), "sgLegend"), 1, 1), QString("N/A"));
        frame->recorderCommands().legendPressed(1, 1);
        QVERIFY(!frame->state().hydrophones()[1].visibleLpk);
    }

    // Every band of H1 is 170 - 70 - 0.5 k dB; the axis follows the SEL
    // levels (+ 10 log10 of 600 s) while "Auto Y Axis" is off.
    void bandChartValues()
    {
        const TDateTime start = test::fixtureStart();
        // A 600 s selection, given with its later time first.
        frame->state().setSelection(TTimeRange(incMilliSecond(start, 600000), start));
        QVERIFY(!test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->isHidden());
        // With a selection the chart is shown and the "no band data" label is hidden.
        QVERIFY(test::control<QLabel>(frame->bandChart(), "lbNoBandData")->isHidden());
        auto* h1 =
            qobject_cast<QCPBars*>(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->plottable(0));
        QVERIFY(h1);
        QCOMPARE(h1->name(), QString("H1"));
        // 43 bars, one per band.
        QCOMPARE(h1->data()->size(), 43);
        // Band 4 of H1: 100 - 0.5 × 4 = 98 dB.
        QVERIFY(std::abs(h1->data()->at(4)->value - 98.0) < 1e-6);
        // Constant levels over 600 s add 10 log10 600 ≈ 27.78, so band 0's SEL is about 127.78;
        // the expected top is round(132.78 / 10) × 10 = 130.
        const double sel = 100 + 10 * std::log10(600.0);
        QCOMPARE(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->yAxis->range().upper,
                 std::round((sel + 5) / 10) * 10);
        QVERIFY(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->legend->visible());
        // A chosen percentile shows the same constant levels.
        test::control<QListWidget>(frame->bandChart(), "ltParameters")->setCurrentRow(ord(TPercentile::L90));
        emit test::control<QListWidget>(frame->bandChart(), "ltParameters")
            ->itemClicked(test::control<QListWidget>(frame->bandChart(), "ltParameters")->currentItem());
        h1 = qobject_cast<QCPBars*>(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->plottable(0));
        // With levels that do not change, L90 of band 0 equals its level, 100 dB.
        QVERIFY(std::abs(h1->data()->at(0)->value - 100.0) < 1e-6);

        // An empty selection hides the chart and shows the label again.
        frame->state().setSelection(TTimeRange());
        QVERIFY(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->isHidden());
        QVERIFY(!test::control<QLabel>(frame->bandChart(), "lbNoBandData")->isHidden());
    }

    // The statistics are computed once per selection made and once per change
    // of what they depend on; a drag, the shown span, the chosen statistic,
    // the axis box, a switched series or an unchanged input compute none.
    void statisticsComputedOncePerChange()
    {
        const TSelectionStatistics& statistics = frame->statistics();
        // Counts are read as differences from here, which makes them independent of anything init
        // already computed.
        const int dragged = statistics.computations();
        const QPoint a = plotPoint(*chart, 0.25);
        const QPoint b = plotPoint(*chart, 0.5);
        QTest::mousePress(chart, Qt::LeftButton, {}, a);
        // Two moves in the middle of a drag must compute nothing; only the release does.
        QTest::mouseMove(chart, (a + b) / 2);
        QTest::mouseMove(chart, b);
        QCOMPARE(statistics.computations(), dragged);
        QTest::mouseRelease(chart, Qt::LeftButton, {}, b);
        QCOMPARE(statistics.computations(), dragged + 1);
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->rowCount(), 2);

        std::size_t weighted = 0;
        while (frame->state().weightingList()[weighted].linear)
            ++weighted;
        // Flipping the enabled flag makes a real change; the same object is applied twice below,
        // so the second time nothing has changed.
        TEventSettings events = frame->state().eventSettings();
        events.enabled = !events.enabled;
        QListWidget& parameters = *test::control<QListWidget>(frame->bandChart(), "ltParameters");
        // Each case names its change, what makes it, and how many computations it must add; they
        // run in order and share state.
        const struct {
            const char* change;
            std::function<void()> make;
            int computations;
        } cases[] = {
            {"the same selection", [&] { frame->state().setSelection(frame->state().selection()); }, 0},
            {"zoom in", [&] { test::control<QPushButton>(frame->chartButtons(), "btZoomIn")->click(); }, 0},
            {"another statistic",
             [&] {
                 parameters.setCurrentRow(ord(TPercentile::L90));
                 emit parameters.itemClicked(parameters.currentItem());
             },
             0},
            {"Auto Y Axis", [&] { test::control<QCheckBox>(frame->bandChart(), "chYMax")->toggle(); }, 0},
            {"a peak series", [&] { frame->recorderCommands().legendPressed(0, 1); }, 0},
            {"a weighting", [&] { frame->state().selectWeighting(weighted); }, 1},
            {"Ctrl+A", [&] { QTest::keyClick(chart, Qt::Key_A, Qt::ControlModifier); }, 1},
            {"event detection", [&] { frame->state().setEventSettings(events); }, 1},
            {"the same event settings", [&] { frame->state().setEventSettings(events); }, 0},
            {"Clear", [&] { frame->projectCommands().clearProject(); }, 0},
        };
        // Each case is measured against the count just before it.
        for (const auto& c : cases) {
            const int before = statistics.computations();
            c.make();
            QVERIFY2(statistics.computations() == before + c.computations, c.change);
        }
        // After Clear there is nothing to compute, so the results are empty.
        QVERIFY(statistics.statistics().empty()); // the project is empty
    }

    // A chosen statistic and a recorder's colour redraw the band chart and
    // the level chart from what was read: levels changed in the level file
    // since do not show, and no recorder is read again.
    void colourAndStatisticReadNoRecorder()
    {
        const TDateTime start = test::fixtureStart();
        // A 10-minute selection; the first shown Leq of H1 is kept to show later that it is not
        // read again.
        frame->state().setSelection(TTimeRange(start, incMilliSecond(start, 600000)));
        const float leqShown = frame->levelChart().seriesTrace("H1:Leq")->level(0);
        // Behind the project's back, H1's levels and bands rise to 160 dB.
        TLevFile& file = frame->state().hydrophones()[0].levFileForEdit(0);
        for (std::vector<double>& band : file.spectrum)
            std::fill(band.begin(), band.end(), -10.0);
        for (TLeqLpk& period : file.data)
            period.Leq = -10;
        const int computations = frame->statistics().computations();
        const int reloads = frame->levelChart().reloads();
        const int draws = frame->bandChart().draws();
        int spectrogramLoads = 0;
        // Counts every spectrogram load from here on; none must happen.
        connect(&frame->spectrogram(), &TSpectrogramView::spectrogramLoaded, frame, [&] { ++spectrogramLoads; });

        QListWidget& parameters = *test::control<QListWidget>(frame->bandChart(), "ltParameters");
        parameters.setCurrentRow(ord(TPercentile::L90));
        emit parameters.itemClicked(parameters.currentItem());
        auto* h1 =
            qobject_cast<QCPBars*>(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->plottable(0));
        // Still 100 dB: the statistic is taken from what was computed before the edit.
        QVERIFY(std::abs(h1->data()->at(0)->value - 100.0) < 1e-6);

        auto* picker = new TColorPickerForm(window.get());
        services->forms.ColorPickerForm = picker;
        dialogs->modalAnswers.push_back([](QDialog& d) {
            static_cast<TColorPickerForm&>(d).setColor(0xFF102030);
            return int(QDialog::Accepted);
        });
        frame->recorderCommands().legendPressed(0, 3);
        h1 = qobject_cast<QCPBars*>(test::control<QCustomPlot>(frame->bandChart(), "chSpectrumBands")->plottable(0));
        // The bars take the new colour, but their values still come from before the edit.
        QCOMPARE(h1->brush().color(), QColor(0x10, 0x20, 0x30));
        QVERIFY(std::abs(h1->data()->at(0)->value - 100.0) < 1e-6);
        QCOMPARE(chart->graph(1)->pen().color(), QColor(0x10, 0x20, 0x30));
        QCOMPARE(frame->levelChart().seriesTrace("H1:Leq")->level(0), leqShown);

        // Two band chart draws, one for the statistic and one for the colour, with nothing
        // computed or reloaded.
        QCOMPARE(frame->bandChart().draws(), draws + 2);
        QCOMPARE(frame->statistics().computations(), computations);
        QCOMPARE(frame->levelChart().reloads(), reloads);
        QCOMPARE(spectrogramLoads, 0);
    }

    // The frame's spectrogram view: H1's cache is loaded behind the processing
    // panel, selection and shown range go both ways, a weighting only
    // recolours, the legend moves it to H2, and Clear empties it.
    void spectrogramView()
    {
        TSpectrogramView& view = frame->spectrogram();
        TProjectState& state = frame->state();
        // The processing panel shows the text for the spectrogram load that init's load started
        // for H1.
        QCOMPARE(test::control<QLabel>(frame->processing(), "lbProcessing")->text(),
                 QString("Loading Spectrogram Data"));
        // The view stays hidden until the button is checked.
        QVERIFY(!view.isVisible());
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->isHidden());
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
        QVERIFY(view.isVisible());
        // The cache has one time slice per period, starting at the fixture's start.
        QCOMPARE(view.spectrogramParams().numTimeSlices, framePeriods);
        QCOMPARE(view.spectrogramParams().cacheStartTime, test::fixtureStart());

        const TDateTime start = test::fixtureStart();
        const TTimeRange oneHour(incMilliSecond(start, 1800000), incMilliSecond(start, 5400000));
        // A selection from 30 to 90 minutes made in the state reaches the view.
        frame->state().setSelection(oneHour);
        QCOMPARE(view.selection().startTime, oneHour.startTime);
        QCOMPARE(view.selection().endTime, oneHour.endTime);
        // A selection made in the view reaches the state and shows the legend's selection column.
        emit view.timeSelected(TTimeRange(start, incMilliSecond(start, 600000)));
        QCOMPARE(state.selection().endTime, incMilliSecond(start, 600000));
        QVERIFY(!test::control<QTableWidget>(frame->overview(), "sgLegend")->isColumnHidden(7));

        // Zooming to the 10-minute selection narrows the view's shown range too.
        frame->chartButtons().btSelectionZoomClick();
        QCOMPARE(view.displayTimeRange().endTime, incMilliSecond(start, 600000));
        const TTimeRange panned(incMilliSecond(start, 300000), incMilliSecond(start, 900000));
        // Panning in the view moves the state's span and the level chart's axis together.
        emit view.displayRangeChanged(panned);
        QCOMPARE(state.displayTimeRange().startTime, panned.startTime);
        QCOMPARE(chart->xAxis->range().lower, panned.startTime);
        QCOMPARE(chart->xAxis->range().upper, panned.endTime);

        std::vector<std::string> loads;
        connect(&frame->spectrogram(), &TSpectrogramView::spectrogramLoaded, frame,
                [&loads](const QString& id) { loads.push_back(id.isEmpty() ? "none" : id.toStdString()); });
        // Under a weighting, maxWeightedLev changes while no load happens, which is what
        // recolouring means here.
        const double linearTop = view.spectrogramParams().maxWeightedLev;
        std::size_t weighted = 0;
        while (state.weightingList()[weighted].linear)
            ++weighted;
        state.selectWeighting(weighted);
        QVERIFY(loads.empty());
        QVERIFY(view.spectrogramParams().maxWeightedLev != linearTop); // recoloured

        // Moving the spectrogram to H2 loads exactly once, for H2.
        frame->recorderCommands().legendPressed(1, 2); // the spectrogram moves to H2
        QCOMPARE(loads, std::vector<std::string>{"H2"});
        // With levels off, the view type becomes spectrogram only and the level chart has no
        // active series.
        test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->setChecked(false);
        QCOMPARE(frame->viewType(), TViewType::kSpectrogram);
        QVERIFY(!frame->levelChart().hasActiveSeries());

        // Clear also empties the view's cache.
        frame->projectCommands().clearProject();
        QVERIFY(view.spectrogramParams().cache.empty());
    }

    // The hidden tab, shown here: whole periods between the edited times,
    // rows by recorder; a start after the end is refused with a message.
    void timePeriodTable()
    {
        const TDateTime start = test::fixtureStart();
        TTimePeriodPanel& panel = frame->timePeriods();
        // The tab is hidden by default and is shown here only for this test.
        frame->tabs().setTabVisible(frame->tabs().indexOf(&panel), true);
        // The span is 3605 s, so 20-minute periods give 3 whole periods (3605 / 1200 = 3), and 2
        // recorders give 6 rows.
        panel.setPeriodEdits(start, incMilliSecond(start, 3600000 + 5000));
        test::control<QSpinBox>(panel, "nbMins")->setValue(20);
        // Making the tab current builds the table.
        frame->tabs().setCurrentWidget(&panel); // runs the table
        QTableWidget& grid = *test::control<QTableWidget>(panel, "sgSetTimePeriod");
        QCOMPARE(grid.rowCount(), 2 * 3);
        QCOMPARE(cellText(grid, 0, 0), QString("H1"));
        QCOMPARE(cellText(grid, 3, 0), QString("H2"));
        // Row 2 is H1's third period; column 3 gives its length of 1200 s.
        QCOMPARE(cellText(grid, 2, 3), QString("1200"));
        // Right after the table runs, Recalculate is disabled.
        QVERIFY(!test::control<QPushButton>(panel, "btRecalcTimePeriods")->isEnabled());
        QCoreApplication::processEvents();
        saveScreenshot(*window, "frame_time_periods.png");

        // Row 4 is H2's second period (H2's rows are 3 to 5), so the selection runs from 1200 s to
        // 2400 s.
        frame->timePeriods().sgSetTimePeriodSelectCell(4);
        QCOMPARE(frame->state().selection().startTime, incMilliSecond(start, 1200000));
        QCOMPARE(frame->state().selection().endTime, incMilliSecond(start, 2400000));

        // A start 3000 s in and an end 1000 s in enable Recalculate; clicking it empties the table
        // and reports the error.
        panel.setPeriodEdits(incMilliSecond(start, 3000000), incMilliSecond(start, 1000000));
        QVERIFY(test::control<QPushButton>(panel, "btRecalcTimePeriods")->isEnabled());
        QTest::mouseClick(test::control<QPushButton>(panel, "btRecalcTimePeriods"), Qt::LeftButton);
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(messages->messages.back(), std::string("Start time/date cannot be after the end time/date"));
    }

    // Whatever is typed into the period and time boxes, each keeps a number or
    // a time, and Recalculate gives whole periods of at least a second.
    void timePeriodHostileNumbers_data() { test::addHostileNumberRows(); }
    void timePeriodHostileNumbers()
    {
        // text, locale and meaning are the columns that addHostileNumberRows adds; meaning is what
        // the text should read as.
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        const TDateTime start = test::fixtureStart();
        TTimePeriodPanel& panel = frame->timePeriods();
        frame->tabs().setTabVisible(frame->tabs().indexOf(&panel), true);
        panel.setPeriodEdits(start, incMilliSecond(start, 3600000 + 5000));
        frame->tabs().setCurrentWidget(&panel);
        const std::pair<const char*, QSpinBox*> boxes[] = {{"nbMins", test::control<QSpinBox>(panel, "nbMins")},
                                                           {"nbSecs", test::control<QSpinBox>(panel, "nbSecs")}};
        // Each spin box, in the row's locale, must hold a whole value after the text is typed.
        for (const auto& [name, box] : boxes) {
            box->setLocale(locale);
            test::checkWholeBox(*box, name, text, meaning);
        }
        // Each date and time edit must keep a valid value, whatever was typed into it.
        for (QDateTimeEdit* edit : std::initializer_list<QDateTimeEdit*>{
                 test::control<QDateEdit>(panel, "deStartDate"), test::control<QTimeEdit>(panel, "teStartTime"),
                 test::control<QDateEdit>(panel, "deEndDate"), test::control<QTimeEdit>(panel, "teEndTime")}) {
            edit->setLocale(locale);
            test::typeInto(*edit, text);
            QVERIFY(edit->dateTime().isValid());
        }
        // The minutes and the edits are reset before pasting, so the period is known again.
        test::control<QSpinBox>(panel, "nbMins")->setValue(20);
        panel.setPeriodEdits(start, incMilliSecond(start, 3600000 + 5000));
        test::pasteInto(*test::control<QSpinBox>(panel, "nbMins"), text);
        test::pasteInto(*test::control<QSpinBox>(panel, "nbSecs"), text);
        QTest::mouseClick(test::control<QPushButton>(panel, "btRecalcTimePeriods"), Qt::LeftButton);
        QTableWidget& grid = *test::control<QTableWidget>(panel, "sgSetTimePeriod");
        // Example: with 20 minutes and 0 seconds, 3605 / 1200 = 3 periods and 6 rows; with 0
        // minutes and 1 second, 3605 periods.
        const int periods = 3605 / (60 * test::control<QSpinBox>(panel, "nbMins")->value() +
                                    test::control<QSpinBox>(panel, "nbSecs")->value()); // whole periods
        QCOMPARE(grid.rowCount(), 2 * periods);
    }

    // An empty suffix keeps the base file names.
    void screenshots() { frameScreenshots(QString()); }

    // A laptop screen: every text of the frame, its tables and charts still
    // whole.
    void screenshotsAt1366x768()
    {
        // The window and the frame are both resized, and the layout is settled before shooting.
        window->resize(1366, 768);
        frame->setGeometry(0, 0, 1366, 768);
        QCoreApplication::processEvents();
        frameScreenshots(QStringLiteral("_1366x768"));
    }

    // Every band column of the band table is as wide as its header, and the
    // headers name the bands in Hz as the band chart does.
    void bandTableHeadersFit()
    {
        const TDateTime start = test::fixtureStart();
        // A 40-minute selection, from 30 to 70 minutes in, fills the band table.
        frame->state().setSelection(TTimeRange(incMilliSecond(start, 1800000), incMilliSecond(start, 4200000)));
        frame->tabs().setCurrentWidget(&frame->bandTable());
        QCoreApplication::processEvents();
        QTableWidget& grid = *test::control<QTableWidget>(frame->bandTable(), "sgBands");
        // 3 leading columns and one per band, 43 in all.
        QCOMPARE(grid.columnCount(), 3 + 43);
        // Column 3 + 19 is band 19, labelled 1000 Hz; the next band is 1250 Hz.
        QCOMPARE(grid.horizontalHeaderItem(3 + 19)->text(), QString("1000 Hz"));
        QCOMPARE(grid.horizontalHeaderItem(3 + 20)->text(), QString("1250 Hz"));
        const QFontMetrics metrics(grid.horizontalHeader()->font());
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QString header = grid.horizontalHeaderItem(c)->text();
            // Each column must fit its header text with 6 pixels to spare.
            QVERIFY2(grid.columnWidth(c) >= metrics.horizontalAdvance(header) + 6, qPrintable(header));
        }
    }

private:
    // The frame with a selection, its band chart and band table, and the
    // levels over the spectrogram; the file names end with the suffix.
    void frameScreenshots(const QString& suffix)
    {
        // Builds each file name from its base, the suffix and .png.
        const auto name = [&suffix](const char* base) { return QString(base) + suffix + ".png"; };
        const TDateTime start = test::fixtureStart();
        // Turns H1's peaks on as well, so that the screenshots show all three visible series.
        frame->recorderCommands().legendPressed(0, 1); // H1's peaks too
        // The same 30 to 70 minute selection as in bandTableHeadersFit.
        frame->state().setSelection(TTimeRange(incMilliSecond(start, 1800000), incMilliSecond(start, 4200000)));
        chart->replot();
        QCoreApplication::processEvents();
        saveScreenshot(*window, name("frame_selection"));
        // Each tab is made current and its events run before its screenshot is taken.
        frame->tabs().setCurrentWidget(&frame->bandChart());
        QCoreApplication::processEvents();
        saveScreenshot(*window, name("frame_band_chart"));
        frame->tabs().setCurrentWidget(&frame->bandTable());
        QCoreApplication::processEvents();
        saveScreenshot(*window, name("frame_band_table"));
        // The middle of the band table, where the kilohertz start.
        QTableWidget& bands = *test::control<QTableWidget>(frame->bandTable(), "sgBands");
        // The item in column 3 + 24 (band 24) is scrolled to the centre.
        bands.scrollToItem(bands.item(0, 3 + 24), QAbstractItemView::PositionAtCenter);
        QCoreApplication::processEvents();
        saveScreenshot(*window, name("frame_band_table_kHz"));

        // Levels over the spectrogram of H1, the selection on both.
        frame->tabs().setCurrentWidget(&frame->overview());
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
        // The spectrogram is drawn and both charts are replotted, so that their axis rects are
        // laid out before being compared.
        frame->spectrogram().drawSpectrogram();
        QCoreApplication::processEvents();
        test::control<QCustomPlot>(frame->spectrogram(), "chSpectrogram")->replot();
        chart->replot();
        QCoreApplication::processEvents();
        // One time stands at one x on both charts.
        QCustomPlot& image = *test::control<QCustomPlot>(frame->spectrogram(), "chSpectrogram");
        // Both plot rects are mapped into window coordinates; equal left and right edges mean that
        // a time lies at the same x on both charts.
        const QRect imageRect = image.axisRect()->rect();
        const QRect levelsRect = chart->axisRect()->rect();
        const int imageLeft = image.mapTo(window.get(), imageRect.topLeft()).x();
        const int imageRight = image.mapTo(window.get(), imageRect.topRight()).x();
        QCOMPARE(chart->mapTo(window.get(), levelsRect.topLeft()).x(), imageLeft);
        QCOMPARE(chart->mapTo(window.get(), levelsRect.topRight()).x(), imageRight);
        saveScreenshot(*window, name("frame_levels_spectrogram"));
    }

    // Set by init to the level chart's plot; it points into the frame, so it is valid only until
    // cleanup drops the frame.
    QCustomPlot* chart = nullptr;
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestFrameViews)
#include "tst_frameviews.moc"
