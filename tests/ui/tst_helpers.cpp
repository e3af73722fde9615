// Chart, grid and callout helpers.

#include "core/DateTime.h"
#include "core/FormatSettings.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/DateTimeAxisTicker.h"
#include "ui/kit/FixedText.h"
#include "ui/kit/HouseColours.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/GridCellDelegate.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace snv;

namespace {

// Expected value for cases where a helper must give no number; compareNumber checks it with isnan,
// since NaN never compares equal, not even to itself.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Builds a table with one row per entry of rows and one column per header, filling each cell from
// the strings given. The caller owns the widget, so the tests wrap it in a unique_ptr.
QTableWidget* makeGrid(const QStringList& headers, const QList<QStringList>& rows)
{
    // Row and column counts are fixed before any item is placed, so that each setItem below lands
    // inside the table.
    auto* grid = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    return grid;
}

// Reads every cell back through cellText in the same row-of-strings shape that makeGrid takes, so
// a grid after deleteRow can be compared with a plain list.
QList<QStringList> gridRows(const QTableWidget& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.columnCount(); ++c)
            cells << cellText(grid, r, c);
        rows << cells;
    }
    return rows;
}

// A NaN expectation needs isnan, because QCOMPARE would fail on NaN against NaN. On a failure the
// actual value is printed. Any other expectation goes to QCOMPARE.
void compareNumber(double actual, double expected)
{
    if (std::isnan(expected))
        QVERIFY2(std::isnan(actual), qPrintable(QString::number(actual)));
    else
        QCOMPARE(actual, expected);
}

} // namespace

// Each private slot is one test run by QTEST_MAIN. A slot ending in _data supplies named rows to
// the slot of the same name without the suffix, which reads them with QFETCH.
class TestHelpers : public QObject {
    Q_OBJECT

private slots:

    // Pixel and axis values, worked by hand: an axis from 0 to 100 over 200
    // pixels from pixel 10 (horizontal), 300 pixels from pixel 5 (vertical).
    void pixelArithmetic_data()
    {
        QTest::addColumn<int>("kind"); // 0 pixel to value, 1 value to x, 2 value to y
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("expected");
        // Pixel 10 is the axis start, so it maps to the minimum. For the middle row, (110 - 10) /
        // 200 * 100 = 50.
        QTest::newRow("left end") << 0 << 0.0 << 100.0 << 10.0 << 200.0 << 10.0 << 0.0;
        QTest::newRow("middle") << 0 << 0.0 << 100.0 << 10.0 << 200.0 << 110.0 << 50.0;
        QTest::newRow("right end") << 0 << 0.0 << 100.0 << 10.0 << 200.0 << 210.0 << 100.0;
        // Pixel 0 lies 10 pixels left of the start: (0 - 10) / 200 * 100 = -5. Pixels outside the
        // axis are not clamped.
        QTest::newRow("left of the axis") << 0 << 0.0 << 100.0 << 10.0 << 200.0 << 0.0 << -5.0;
        // A zero length means the axis has no size yet, and the result is NaN rather than a
        // quotient by zero.
        QTest::newRow("axis not laid out") << 0 << 0.0 << 100.0 << 0.0 << 0.0 << 50.0 << NaN;
        QTest::newRow("pixel NaN") << 0 << 0.0 << 100.0 << 10.0 << 200.0 << NaN << NaN;
        // 10 + 25 / 100 * 200 = 60.
        QTest::newRow("value to x") << 1 << 0.0 << 100.0 << 10.0 << 200.0 << 25.0 << 60.0;
        // With min equal to max there is no span to scale by, so the answer is NaN.
        QTest::newRow("value to x, empty range") << 1 << 7.0 << 7.0 << 10.0 << 200.0 << 7.0 << NaN;
        QTest::newRow("value to x, NaN") << 1 << 0.0 << 100.0 << 10.0 << 200.0 << NaN << NaN;
        // The vertical axis runs upward. The maximum sits at the start pixel 5 and the minimum at
        // 5 + 300 = 305. A quarter up leaves three quarters of 300 below the top: 5 + 225 = 230.
        QTest::newRow("maximum at the top") << 2 << 0.0 << 100.0 << 5.0 << 300.0 << 100.0 << 5.0;
        QTest::newRow("minimum at the bottom") << 2 << 0.0 << 100.0 << 5.0 << 300.0 << 0.0 << 305.0;
        QTest::newRow("a quarter up") << 2 << 0.0 << 100.0 << 5.0 << 300.0 << 25.0 << 230.0;
        QTest::newRow("value to y, empty range") << 2 << 3.0 << 3.0 << 5.0 << 300.0 << 3.0 << NaN;
    }
    void pixelArithmetic()
    {
        QFETCH(int, kind);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, start);
        QFETCH(double, length);
        QFETCH(double, input);
        QFETCH(double, expected);
        // The three helpers share the argument order min, max, start, length, input. Only the kind
        // decides which one is called.
        const double actual = kind == 0   ? horizontalPixelToValue(min, max, start, length, input)
                              : kind == 1 ? valueToHorizontalPixel(min, max, start, length, input)
                                          : valueToVerticalPixel(min, max, start, length, input);
        compareNumber(actual, expected);
    }

    // On a laid-out chart the conversions agree with QCustomPlot's own.
    void chartConversionsAgreeWithQCustomPlot()
    {
        QCustomPlot chart;
        // A size and a shown, replotted window are needed so that the axis rect is laid out.
        // Before that, the helpers give NaN, as chartNotLaidOutGivesNaN shows.
        chart.resize(640, 420);
        TChartHelper::setStyle(chart);
        chart.xAxis->setRange(43500.25, 43501.75);
        chart.yAxis->setRange(60, 140);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
        // Guards against a layout that did not happen, which would make the comparisons below
        // meaningless.
        QVERIFY(chart.axisRect()->width() > 0);

        // Both range ends and an inner value are checked. Each x pixel is also mapped back to its
        // value.
        for (double v : {43500.25, 43500.9, 43501.75}) {
            QVERIFY(qFuzzyCompare(TChartHelper::valueToXPixel(chart, v), chart.xAxis->coordToPixel(v)));
            QVERIFY(qFuzzyCompare(TChartHelper::xPixelToValue(chart, chart.xAxis->coordToPixel(v)), v));
        }
        for (double v : {60.0, 97.5, 140.0})
            QVERIFY(qFuzzyCompare(TChartHelper::valueToYPixel(chart, v), chart.yAxis->coordToPixel(v)));
        // The left edge of the axis rect must read back as the lower end of the x range.
        QVERIFY(qFuzzyCompare(TChartHelper::xPixelToValue(chart, chart.axisRect()->left()), 43500.25));
    }

    void chartNotLaidOutGivesNaN()
    {
        // The chart is never shown or replotted, so its axis rect has no size.
        QCustomPlot chart;
        chart.xAxis->setRange(0, 1);
        QVERIFY(std::isnan(TChartHelper::xPixelToValue(chart, 10)));
    }

    void timeAxisFormat_data()
    {
        QTest::addColumn<double>("spanDays");
        QTest::addColumn<QString>("labelFormat");
        QTest::addColumn<QString>("title");
        const double second = 1.0 / 86400;
        // The format gets finer as the span shrinks. Label formats write minutes as nn, while the
        // axis title writes them as mm.
        QTest::newRow("3 days") << 3.0 << "mm/dd hh" << "Time (mm/dd hh)";
        // One second above two days still gets the day-and-hour format of the three-day row.
        QTest::newRow("2 days and a second") << 2.0 + second << "mm/dd hh" << "Time (mm/dd hh)";
        QTest::newRow("5 hours") << 5.0 / 24 << "mm/dd hh:nn" << "Time (mm/dd hh:mm)";
        QTest::newRow("10 minutes") << 600 * second << "hh:nn" << "Time (hh:mm)";
        QTest::newRow("1 minute") << 60 * second << "hh:nn:ss" << "Time (hh:mm:ss)";
        // Under a few seconds the date and hour are dropped, and milliseconds are shown.
        QTest::newRow("2 seconds") << 2 * second << "nn:ss.zzz" << "Time (nn:ss.zzz)";
    }
    void timeAxisFormat()
    {
        QFETCH(double, spanDays);
        QFETCH(QString, labelFormat);
        QFETCH(QString, title);
        QCustomPlot chart;
        const double start = 43536.5; // 2019-03-12 12:00
        chart.xAxis->setRange(start, start + spanDays);
        // Invariant settings give the '/' and ':' separators seen in the expected strings.
        TChartHelper::setTimeAxisFormat(chart, TFormatSettings::invariant());
        QCOMPARE(chart.xAxis->label(), title);
        // dynamicCast gives null unless setTimeAxisFormat installed a TDateTimeAxisTicker, and
        // QVERIFY then fails.
        auto ticker = chart.xAxis->ticker().dynamicCast<TDateTimeAxisTicker>();
        QVERIFY(ticker);
        QCOMPARE(QString::fromStdString(ticker->dateTimeFormat()), labelFormat);
        // The time range is read back as the x range unchanged, in days.
        const TTimeRange range = TChartHelper::bottomAxisTimeRange(chart);
        QCOMPARE(range.startTime, start);
        QCOMPARE(range.endTime, start + spanDays);
    }

    // Ticks of a three-day axis fall on whole hours and read as month/day hour.
    void timeAxisTicksAndLabels()
    {
        QCustomPlot chart;
        // 22:17 is not on a whole hour, so the ticker must snap its ticks rather than start at the
        // range's lower end.
        const double start = encodeDateTime({2019, 3, 12, 22, 17, 0, 0});
        chart.xAxis->setRange(start, start + 3);
        TChartHelper::setTimeAxisFormat(chart, TFormatSettings::invariant());
        QVector<double> ticks;
        QVector<QString> labels;
        // Ticks and labels are generated straight from the ticker, with no replot.
        chart.xAxis->ticker()->generate(chart.xAxis->range(), QLocale::c(), 'g', 6, ticks, nullptr, &labels);
        QVERIFY(ticks.size() >= 3);
        const QRegularExpression pattern(QStringLiteral("^\\d\\d/\\d\\d \\d\\d$"));
        for (int i = 0; i < ticks.size(); ++i) {
            // 3,600,000 ms is one hour, so each tick must fall on a whole hour.
            QVERIFY2(dateTimeToMillis(ticks[i]) % 3600000 == 0, qPrintable(labels[i]));
            QVERIFY2(pattern.match(labels[i]).hasMatch(), qPrintable(labels[i]));
        }
        // Midnight of 14 March lies inside 12 March 22:17 to 15 March 22:17.
        QVERIFY(labels.contains(QStringLiteral("03/14 00")));
    }

    // The labels take the separators of the locale given, also when the axis
    // had a ticker of another locale already.
    void timeAxisLabelsInTheGivenLocale()
    {
        QCustomPlot chart;
        const double start = encodeDateTime({2019, 3, 12, 22, 17, 0, 0});
        chart.xAxis->setRange(start, start + 3);
        // The first call installs an invariant ticker. The second call, with '.', must change the
        // separator of what the axis already has.
        TChartHelper::setTimeAxisFormat(chart, TFormatSettings::invariant());
        TFormatSettings dots;
        dots.dateSeparator = '.';
        TChartHelper::setTimeAxisFormat(chart, dots);
        QVector<double> ticks;
        QVector<QString> labels;
        chart.xAxis->ticker()->generate(chart.xAxis->range(), QLocale::c(), 'g', 6, ticks, nullptr, &labels);
        QVERIFY(labels.contains(QStringLiteral("03.14 00")));
        QVERIFY(!labels.contains(QStringLiteral("03/14 00")));
    }

    void niceSteps_data()
    {
        QTest::addColumn<double>("rangeDays");
        QTest::addColumn<int>("tickCount");
        QTest::addColumn<double>("stepMillis");
        // 24 h / 5 = 4.8 h, and the step chosen is 6 h, which is 21,600,000 ms. One second / 5 is
        // exactly 200 ms, and one hour / 4 is exactly 15 min.
        QTest::newRow("one day in 5: 6 h") << 1.0 << 5 << 21600e3;
        QTest::newRow("one second in 5: 200 ms") << 1.0 / 86400 << 5 << 200.0;
        QTest::newRow("an hour in 4: 15 min") << 1.0 / 24 << 4 << 900e3;
        // 365 / 5 = 73 days, and the step chosen is 77 days.
        QTest::newRow("a year in 5: 77 days") << 365.0 << 5 << 77 * 86400e3;
    }
    void niceSteps()
    {
        QFETCH(double, rangeDays);
        QFETCH(int, tickCount);
        QFETCH(double, stepMillis);
        // niceStep answers in days. Multiplying by millisPerDay and rounding compares whole
        // milliseconds, free of floating error.
        QCOMPARE(std::round(TDateTimeAxisTicker::niceStep(rangeDays, tickCount) * millisPerDay), stepMillis);
    }

    // Steps worked by hand: the span over 5 ticks, to the nearest 1, 2 or 5
    // times a power of ten; each end the next multiple beyond the data.
    void steppedAxisRanges_data()
    {
        // lo and hi are the data ends. minimumSpan is the least width the axis may cover around
        // their centre.
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("minimumSpan");
        // lower, upper and step are the expected axis ends and tick step.
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("step");
        // 10 dB around -23.0102: -28.0102 to -18.0102 in steps of 2.
        QTest::newRow("steady tone") << -23.0103 << -23.0101 << 10.0 << -30.0 << -18.0 << 2.0;
        // 57 dB / 5 = 11.4: steps of 10.
        QTest::newRow("tone over hiss") << -80.3 << -23.0 << 10.0 << -90.0 << -20.0 << 10.0;
        // Ends on ticks move a whole step out, so nothing lies on an edge.
        QTest::newRow("ends on ticks") << -30.0 << -20.0 << 10.0 << -32.0 << -18.0 << 2.0;
        // Swapped ends give the same range as the row above, so the order of lo and hi does not
        // matter.
        QTest::newRow("inverted ends") << -20.0 << -30.0 << 10.0 << -32.0 << -18.0 << 2.0;
        // 65.2 / 5 = 13.04: steps of 10.
        QTest::newRow("levels 63.2 to 128.4") << 63.2 << 128.4 << 0.0 << 60.0 << 130.0 << 10.0;
        // 0.7 / 5 = 0.14: steps of 0.1; 0.3 and 1.0 lie on ticks.
        QTest::newRow("tenths on ticks") << 0.3 << 1.0 << 0.0 << 0.2 << 1.1 << 0.1;
        // 36 / 5 = 7.2: steps of 5.
        QTest::newRow("steps of five") << 101.0 << 137.0 << 0.0 << 100.0 << 140.0 << 5.0;
        // With equal ends and no minimum span, the axis still gets one step of 1 on each side: 4
        // to 6.
        QTest::newRow("one value, no minimum") << 5.0 << 5.0 << 0.0 << 4.0 << 6.0 << 1.0;
    }
    void steppedAxisRanges()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, minimumSpan);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, step);
        // An empty optional means no range could be formed.
        const std::optional<TAxisSteps> steps = steppedAxisRange(lo, hi, minimumSpan);
        QVERIFY(steps);
        // Ends built from steps such as 0.1 carry floating error, so they are compared within a
        // tolerance.
        QVERIFY2(std::abs(steps->lower - lower) < 1e-9, qPrintable(QString::number(steps->lower)));
        QVERIFY2(std::abs(steps->upper - upper) < 1e-9, qPrintable(QString::number(steps->upper)));
        QVERIFY2(std::abs(steps->step - step) < 1e-12, qPrintable(QString::number(steps->step)));
    }

    void steppedAxisRangeOfNoNumber()
    {
        // A NaN or infinite end gives no range.
        QVERIFY(!steppedAxisRange(NaN, 3, 10));
        QVERIFY(!steppedAxisRange(3, std::numeric_limits<double>::infinity(), 10));
    }

    // The axis is labelled at its ends: a tick at each, and at every step.
    void appliedStepsLabelTheEnds()
    {
        QCustomPlot chart;
        chart.resize(400, 300);
        // Range -90 to -20 in steps of 10. replot then fills the tick vector.
        applyAxisSteps(*chart.yAxis, TAxisSteps{-90, -20, 10});
        chart.replot();
        const QVector<double> ticks = chart.yAxis->tickVector();
        // (-20 - -90) / 10 + 1 = 8 ticks, the last one on the upper end.
        QCOMPARE(ticks.size(), 8);
        for (int i = 0; i < ticks.size(); ++i)
            QVERIFY(std::abs(ticks[i] - (-90 + 10 * i)) < 1e-9);
        QCOMPARE(chart.yAxis->tickVectorLabels().last(), QStringLiteral("-20"));
    }

    void chartStyle()
    {
        QCustomPlot chart;
        // Zoom and drag are switched on first, to show that setStyle turns zoom off but leaves
        // drag.
        chart.setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
        TChartHelper::setStyle(chart);
        QCOMPARE(chart.xAxis->basePen().color().rgba(), houseFrameColour);
        QCOMPARE(chart.yAxis->tickLabelColor().rgba(), houseFrameColour);
        QCOMPARE(chart.yAxis->grid()->pen().widthF(), 0.5);
        QCOMPARE(chart.yAxis2->tickLabelColor().rgba(), houseHoverColour);
        QCOMPARE(chart.xAxis2->basePen().color().rgba(), houseFrameColour);
        QCOMPARE(chart.plotLayout()->margins(), QMargins(10, 10, 3, 3));
        QVERIFY(!chart.interactions().testFlag(QCP::iRangeZoom));
        QVERIFY(chart.interactions().testFlag(QCP::iRangeDrag));
        QVERIFY(!chart.legend->visible());

        // setStyleNoAxes, applied to a chart already styled, removes the axis lines and hides the
        // second y axis.
        TChartHelper::setStyleNoAxes(chart);
        QCOMPARE(chart.xAxis->basePen().style(), Qt::NoPen);
        QVERIFY(!chart.yAxis2->visible());
    }

    void legendStyleMovesTheLegendBesideThePlot()
    {
        QCustomPlot chart;
        TChartHelper::setStyle(chart);
        TChartHelper::setLegendStyle(chart);
        // If the second call added another legend column, the column count checked below would be
        // 3.
        TChartHelper::setLegendStyle(chart); // twice changes nothing
        QVERIFY(chart.legend->visible());
        // The legend must sit in column 1 of the plot layout, beside the axis rect.
        QCOMPARE(chart.plotLayout()->element(0, 1), static_cast<QCPLayoutElement*>(chart.legend));
        QCOMPARE(chart.plotLayout()->columnCount(), 2);
        QCOMPARE(chart.legend->borderPen().color().rgba(), houseFrameColour);
        QCOMPARE(chart.legend->selectedTextColor().rgba(), houseHoverColour);
    }

    void seriesStyles()
    {
        QCustomPlot chart;
        auto* bars = new QCPBars(chart.xAxis, chart.yAxis);
        bars->addData(1, 2);
        // The bar style empties the series, which the size 0 below shows. The line style keeps its
        // data point.
        TBarSeriesHelper::setStyle(*bars);
        QCOMPARE(bars->data()->size(), 0);
        QCOMPARE(bars->width(), 0.8);
        QCOMPARE(bars->brush().color().rgba(), houseSeriesColour);
        QCOMPARE(bars->selectionDecorator()->pen().color().rgba(), houseHoverColour);

        QCPGraph* line = chart.addGraph();
        line->addData(1, 2);
        TLineSeriesHelper::setStyle(*line);
        QCOMPARE(line->data()->size(), 1);
        QCOMPARE(line->pen().color().rgba(), houseSeriesColour);
        QCOMPARE(line->pen().widthF(), 2.0);

        // The alternate style empties the line, unlike setStyle above.
        TFastLineSeriesHelper::setAltStyle(*line);
        QCOMPARE(line->data()->size(), 0);
        QCOMPARE(line->pen().color().rgba(), houseHoverColour);
    }

    // The legend's sample size: 4 significant digits, then 2 decimals,
    // halves away from zero at each step.
    void fixedText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.1") << 0.1 << "0.10";
        QTest::newRow("60") << 60.0 << "60.00";
        QTest::newRow("0") << 0.0 << "0.00";
        // 0.125 is first held to 4 significant digits (0.1250), then to 2 decimals with halves
        // away from zero: 0.13.
        QTest::newRow("exact half") << 0.125 << "0.13";
        QTest::newRow("4 digits first") << 0.12345 << "0.12";
        // The double 1.005 lies just below 1.005. Four significant digits bring it to 1.005, and
        // the second rounding gives 1.01, where one rounding to 2 decimals would give 1.00.
        QTest::newRow("two roundings") << 1.005 << "1.01";
        QTest::newRow("small half") << 0.005 << "0.01";
        QTest::newRow("tiny") << 1e-300 << "0.00";
        QTest::newRow("negative") << -2.5 << "-2.50";
        // 9999.4 keeps 4 significant digits as 9999.
        QTest::newRow("4 integer digits") << 9999.4 << "9999.00";
        // 9999.5 rounds to 10000 at 4 significant digits, which needs 5 integer digits. It is then
        // written in exponent form with 4 significant digits.
        QTest::newRow("carry to 5 digits") << 9999.5 << "1.000E+004";
        // 12345 to 4 significant digits, halves away from zero, is 1.235E+004.
        QTest::newRow("5 integer digits") << 12345.0 << "1.235E+004";
        QTest::newRow("NaN") << NaN << "NAN";
    }

    void fixedText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // The arguments are 4 significant digits, 2 decimals and '.' as the decimal separator.
        QCOMPARE(QString::fromStdString(formatFloatFixed(value, 4, 2, '.')), text);
    }

    void fixedTextUsesTheSeparator()
    {
        QCOMPARE(QString::fromStdString(formatFloatFixed(0.1, 4, 2, ',')), QString("0,10"));
    }

    // The recorder grids write on dark colours in white.
    void colourBrightness_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("brightness");
        QTest::newRow("white") << QColor(255, 255, 255) << 1.0;
        QTest::newRow("black") << QColor(0, 0, 0) << 0.0;
        QTest::newRow("green") << QColor(0, 255, 0) << 0.587;
        // (0.587 * 101 + 0.114 * 161) / 255 = 77.641 / 255, about 0.3045.
        QTest::newRow("house blue") << QColor(0x00, 0x65, 0xA1) << (0.587 * 0x65 + 0.114 * 0xA1) / 255.0;
    }

    void colourBrightness()
    {
        QFETCH(QColor, colour);
        QFETCH(double, brightness);
        // The qualified name avoids the slot colourBrightness, which hides the free function of
        // the same name.
        QVERIFY(std::abs(snv::colourBrightness(colour) - brightness) < 1e-12);
    }

    void gridText_data()
    {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("text");
        // Cells are joined by tabs and lines by CR LF. The header line is always followed by CR
        // LF, and the last row has none. An empty last cell leaves a trailing tab.
        QTest::newRow("two rows") << QStringList{"A", "B"} << QList<QStringList>{{"1", "2"}, {"3", ""}}
                                  << QString("A\tB\r\n1\t2\r\n3\t");
        // With no rows the text is the header line and its line break.
        QTest::newRow("no rows") << QStringList{"A", "B"} << QList<QStringList>{} << QString("A\tB\r\n");
        // A tab inside a cell is not escaped, so it reads like a column separator.
        QTest::newRow("tabs kept as they stand") << QStringList{"H"} << QList<QStringList>{{"x\ty"}}
                                                 << QString("H\r\nx\ty");
    }
    void gridText()
    {
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, text);
        std::unique_ptr<QTableWidget> grid(makeGrid(headers, rows));
        QCOMPARE(TStringGridHelper::asText(*grid), text);
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("first") << 0 << QList<QStringList>{{"b1", "b2"}, {"c1", "c2"}};
        QTest::newRow("middle") << 1 << QList<QStringList>{{"a1", "a2"}, {"c1", "c2"}};
        QTest::newRow("last") << 2 << QList<QStringList>{{"a1", "a2"}, {"b1", "b2"}};
        // A row index past the end leaves the grid unchanged.
        QTest::newRow("outside") << 3 << QList<QStringList>{{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}};
    }
    void deleteRow()
    {
        QFETCH(int, row);
        QFETCH(QList<QStringList>, expected);
        std::unique_ptr<QTableWidget> grid(makeGrid({"A", "B"}, {{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}}));
        TStringGridHelper::deleteRow(*grid, row);
        QCOMPARE(gridRows(*grid), expected);
    }

    void columnOperations()
    {
        std::unique_ptr<QTableWidget> grid(makeGrid({"A", "B", "C"}, {{"1", "2", "3"}}));
        // Deleting column 1 removes its header and its cells.
        TStringGridHelper::deleteColumn(*grid, 1);
        QCOMPARE(TStringGridHelper::asText(*grid), QString("A\tC\r\n1\t3"));
        // clearCells empties the cell texts but keeps the headers and the grid's shape, so the
        // single row becomes one tab between two empty cells.
        TStringGridHelper::clearCells(*grid);
        QCOMPARE(TStringGridHelper::asText(*grid), QString("A\tC\r\n\t"));
        TStringGridHelper::deleteAllColumns(*grid);
        QCOMPARE(grid->columnCount(), 0);
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("kind"); // 0 cells, 1 header
        QTest::addColumn<QList<double>>("measured");
        QTest::addColumn<int>("headerLength");
        QTest::addColumn<int>("minWidth");
        QTest::addColumn<int>("width");
        // No measured cells gives 20, unless the minimum is larger, as in the next row's 80.
        QTest::newRow("empty cells, small minimum") << 0 << QList<double>{} << 0 << 5 << 20;
        QTest::newRow("empty cells, large minimum") << 0 << QList<double>{} << 0 << 80 << 80;
        // The widest cell counts. 30.5 rounds half to even to 30, plus 20 gives 50.
        QTest::newRow("widest cell, half to even") << 0 << QList<double>{10.5, 30.5} << 0 << 0 << 50;
        // 31.5 rounds half to even to 32, plus 20 gives 52.
        QTest::newRow("widest cell, half up to even") << 0 << QList<double>{31.5} << 0 << 0 << 52;
        // With no measured width, a 6-character header gives 52, which beats the minimum of 40. In
        // the next row the minimum of 60 wins.
        QTest::newRow("header unmeasured, 6 characters") << 1 << QList<double>{} << 6 << 40 << 52;
        QTest::newRow("header unmeasured, minimum wins") << 1 << QList<double>{} << 6 << 60 << 60;
        // A measured header width of 33.5 is used in place of the character count and gives 44.
        QTest::newRow("header measured") << 1 << QList<double>{33.5} << 6 << 0 << 44;
    }
    void columnWidths()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, measured);
        QFETCH(int, headerLength);
        QFETCH(int, minWidth);
        QFETCH(int, width);
        if (kind == 0) {
            QCOMPARE(autoSizedColumnWidth(std::vector<double>(measured.begin(), measured.end()), minWidth), width);
        } else {
            // An empty list in the data row stands for a header with no measured width.
            const std::optional<double> header = measured.isEmpty() ? std::nullopt : std::optional(measured[0]);
            QCOMPARE(headerSizedColumnWidth(header, headerLength, minWidth), width);
        }
    }

    void autoSizeColumnOnAGrid()
    {
        std::unique_ptr<QTableWidget> grid(makeGrid({"Name"}, {{""}, {""}}));
        TStringGridHelper::autoSizeColumn(*grid, 0, 5);
        // Both cells are empty, so the result matches the empty-cells row with minimum 5: 20.
        QCOMPARE(grid->columnWidth(0), 20);
        setCellText(*grid, 1, 0, "a rather long recorder name");
        TStringGridHelper::autoSizeColumn(*grid, 0, 5);
        const double w = QFontMetricsF(grid->font()).horizontalAdvance("a rather long recorder name");
        // The width is the text's advance in the grid font, rounded with nearbyint, plus 20.
        QCOMPARE(grid->columnWidth(0), static_cast<int>(std::nearbyint(w)) + 20);
        TStringGridHelper::sizeColumnToHeader(*grid, 0, 90);
        QCOMPARE(grid->columnWidth(0), 90);
    }

    void callout_data()
    {
        QTest::addColumn<QString>("tagName");
        QTest::addColumn<int>("height");
        QTest::newRow("no tag") << QString() << 30;
        QTest::newRow("in a tag") << QString("Ship passing") << 70;
    }
    void callout()
    {
        QFETCH(QString, tagName);
        QFETCH(int, height);
        QWidget parent;
        parent.resize(600, 400);
        auto* panel = new TMyCalloutPanel(&parent);
        // A new panel starts hidden at 132 by 60.
        QVERIFY(panel->isHidden());
        QCOMPARE(panel->size(), QSize(132, 60));
        const QString text = QStringLiteral("2019/03/12 22:15:00");
        // The text is placed at x 300 and y 100 within the parent.
        panel->setWith(text, tagName, "comment", 300, 100);
        QVERIFY(panel->isHidden()); // the caller shows it
        // The width is the advance of the time text in the hint font plus 20, rounded.
        const int width = static_cast<int>(
            std::nearbyint(QFontMetricsF(panel->hintText->font()).horizontalAdvance(text) + 20));
        // Without a tag name the panel is 30 high. With one it is 70.
        QCOMPARE(panel->height(), height);
        QCOMPARE(panel->width(), width);
        // The top lies 20 below the given y: 100 + 20.
        QCOMPARE(panel->y(), 120);
        // The panel is centred on x 300, within half a pixel because the width is rounded.
        QVERIFY(std::abs(panel->x() - (300 - width / 2.0)) <= 0.5);
        QCOMPARE(panel->hintTagName->text(), tagName);
        QCOMPARE(panel->hintTagComment->text(), QString("comment"));
    }

    void calloutGeometryByHand()
    {
        // A text width of 80 plus 20 gives a width of 100, and a tag gives a height of 70. The
        // left is 50 - 100 / 2 = 0, and the top is 10 + 20 = 30.
        const TCalloutGeometry g = calloutGeometry(80, true, 50, 10);
        QCOMPARE(g.width, 100.0);
        QCOMPARE(g.height, 70.0);
        QCOMPARE(g.left, 0.0);
        QCOMPARE(g.top, 30.0);
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
