// The project frame's chart arithmetic without widgets: zoom buttons and
// wheel, level series with gaps, the level axis, band bars and the band
// axis maximum, the pixel span of a selection.

#include "core/Settings.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/Weighting.h"
#include "ui/main/BandChartValues.h"
#include "ui/main/ChartOverlay.h"
#include "ui/main/ChartZoom.h"
#include "ui/main/LevelSeries.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace snv;

namespace {

constexpr double noLevel = std::numeric_limits<double>::quiet_NaN();

TWeighting linearWeighting()
{
    TWeighting w;
    w.linear = true;
    w.unitLabel = "dB";
    w.weightingLabel = "Unweighted";
    return w;
}

// A table weighting of one point: the same gain at every frequency.
TWeighting flatWeighting(double gain)
{
    TWeighting w;
    w.unitLabel = "dB";
    w.weightingLabel = "Flat";
    w.freqAttenList.add(TFreqAtten(1000, gain));
    return w;
}

TThirdOctaveBands waterBands()
{
    TThirdOctaveBands bands;
    bands.init(TMedium::Water);
    return bands;
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9;
}

} // namespace

Q_DECLARE_METATYPE(TTimeRange)

class TestChartLogic : public QObject {
    Q_OBJECT

private slots:
    void zoomButtons_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<TTimeRange>("selection");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // A 100 s span: zoom in cuts 20 s at the left and 16 s at the right.
        QTest::newRow("in, no selection") << true << TTimeRange() << 20.0 << 84.0;
        QTest::newRow("out, no selection") << false << TTimeRange() << -20.0 << 124.0;
        QTest::newRow("in, towards 40-60") << true << TTimeRange(40, 60) << 16.0 << 84.0;
        QTest::newRow("out, away from 40-60") << false << TTimeRange(40, 60) << -16.0 << 116.0;
        QTest::newRow("in, selection of no length") << true << TTimeRange(30, 30) << 20.0 << 84.0;
    }

    void zoomButtons()
    {
        QFETCH(bool, in);
        QFETCH(TTimeRange, selection);
        QFETCH(double, start);
        QFETCH(double, end);
        const TTimeRange shown(0, 100);
        const TTimeRange r = in ? zoomInRange(shown, selection) : zoomOutRange(shown, selection);
        QCOMPARE(r.startTime, start);
        QCOMPARE(r.endTime, end);
    }

    void wheel_data()
    {
        QTest::addColumn<double>("pointer");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("one notch in at the centre") << 50.0 << 120 << 24.0 << 76.0;
        QTest::newRow("one notch out at the centre") << 50.0 << -120 << -24.0 << 124.0;
        QTest::newRow("one notch in at the left end") << 0.0 << 120 << 0.0 << 52.0;
        QTest::newRow("one notch in off-centre") << 80.0 << 120 << 38.4 << 90.4;
        // Deltas of 250 and more would make the factor 1 or more: held at 0.9.
        QTest::newRow("delta 250") << 50.0 << 250 << 45.0 << 55.0;
        QTest::newRow("delta 1000") << 20.0 << 1000 << 18.0 << 28.0;
        QTest::newRow("pointer not over the chart") << noLevel << 120 << 0.0 << 100.0;
    }

    void wheel()
    {
        QFETCH(double, pointer);
        QFETCH(int, delta);
        QFETCH(double, start);
        QFETCH(double, end);
        const TTimeRange r = wheelZoomRange(TTimeRange(0, 100), pointer, delta);
        QVERIFY2(std::abs(r.startTime - start) < 1e-9, qPrintable(QString::number(r.startTime)));
        QVERIFY2(std::abs(r.endTime - end) < 1e-9, qPrintable(QString::number(r.endTime)));
        QVERIFY(r.endTime > r.startTime);
    }

    void wheelNeverTurnsTheSpan()
    {
        for (int delta = 0; delta <= 5000; delta += 10) {
            const TTimeRange r = wheelZoomRange(TTimeRange(0, 100), 37, delta);
            QVERIFY2(r.endTime > r.startTime, qPrintable(QString::number(delta)));
        }
    }

    // A NaN after a level breaks the line once; a run of NaN adds nothing more.
    void seriesWithGap()
    {
        const std::vector<TDateTime> times{1, 2, 3, 4, 5, 6};
        const std::vector<double> leqs{60, noLevel, noLevel, 62, 63, noLevel};
        const std::vector<double> peaks{80, 81, noLevel, noLevel, 83, 84};
        const std::vector<double> weighted{50, 51, 52, noLevel, 54, 55};
        for (std::size_t slice : {std::size_t(100), std::size_t(1), std::size_t(2)}) {
            TLevelChartSeries s;
            TLevelExtent extent;
            for (std::size_t k = 0; k < times.size(); k += slice)
                addLevelSlice(s, times, leqs, peaks, weighted, true, k, k + slice, extent);
            QCOMPARE(s.rms.keys, (std::vector<double>{1, 2, 4, 5, 6}));
            QVERIFY(same(s.rms.values[0], 60) && std::isnan(s.rms.values[1]) && same(s.rms.values[3], 63) &&
                    std::isnan(s.rms.values[4]));
            QCOMPARE(s.peak.keys, (std::vector<double>{1, 2, 3, 5, 6}));
            QVERIFY(std::isnan(s.peak.values[2]));
            QCOMPARE(extent.lo, 60.0);
            QCOMPARE(extent.hi, 84.0);
        }
    }

    // Under a weighting the RMS series takes the weighted levels.
    void weightedSeries()
    {
        TLevelChartSeries s;
        TLevelExtent extent;
        addLevelSlice(s, {1, 2, 3}, {60, 61, 62}, {noLevel, noLevel, noLevel}, {40, noLevel, 42}, false, 0, 3, extent);
        QCOMPARE(s.rms.keys, (std::vector<double>{1, 2, 3}));
        QCOMPARE(s.rms.values[0], 40.0);
        QVERIFY(std::isnan(s.rms.values[1]));
        QCOMPARE(s.rms.values[2], 42.0);
        QVERIFY(s.peak.keys.empty());
        QCOMPARE(extent.lo, 40.0);
        QCOMPARE(extent.hi, 42.0);
    }

    // An uncalibrated recorder hands out no levels: no points, no axis.
    void noLevelsNoAxis()
    {
        TLevelChartSeries s;
        TLevelExtent extent;
        addLevelSlice(s, {}, {}, {}, {}, true, 0, 10000, extent);
        QCOMPARE(s.rms.size(), std::size_t(0));
        QVERIFY(!levelAxisRange(extent));
    }

    // Per bucket the lowest and highest level in time order, and the gap.
    void envelopeKeepsPeaksAndGaps()
    {
        TLevelSeriesPoints points;
        const double values[] = {5, 9, 1, 4, /**/ 3, noLevel, 7, 2, /**/ 6, 6};
        for (int i = 0; i < 10; ++i) {
            points.keys.push_back(i);
            points.values.push_back(values[i]);
        }
        const TLevelSeriesPoints e = levelEnvelope(points, 4);
        QCOMPARE(e.keys, (std::vector<double>{1, 2, 5, 6, 7, 8}));
        QCOMPARE(e.values[0], 9.0);
        QCOMPARE(e.values[1], 1.0);
        QVERIFY(std::isnan(e.values[2]));
        QCOMPARE(e.values[3], 7.0);
        QCOMPARE(e.values[4], 2.0);
        QCOMPARE(e.values[5], 6.0); // one point where lowest and highest are one
    }

    void levelAxis_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::newRow("63.2 to 128.4") << 63.2 << 128.4 << 55.0 << 135.0;
        QTest::newRow("halves to even") << 65.0 << 75.0 << 55.0 << 85.0;
        QTest::newRow("one level") << 100.0 << 100.0 << 95.0 << 105.0;
        QTest::newRow("negative") << -12.5 << 3.0 << -15.0 << 5.0;
    }

    void levelAxis()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, bottom);
        QFETCH(double, top);
        const auto range = levelAxisRange(TLevelExtent{lo, hi});
        QVERIFY(range);
        QCOMPARE(range->first, bottom);
        QCOMPARE(range->second, top);
    }

    // Missing bands take the second band (first), the one before (last) or
    // the mean of the raw neighbours; the gain is added to every bar.
    void bandBarsFillMissingBands()
    {
        TLevelsStatistics stats;
        stats.average.spect = {noLevel, 50, noLevel, 70, noLevel};
        const std::vector<TBandBar> bars = bandBars(stats, {}, waterBands(), flatWeighting(-10), '.');
        QCOMPARE(bars.size(), std::size_t(5));
        const double expected[] = {40, 40, 50, 60, 60};
        for (std::size_t j = 0; j < bars.size(); ++j) {
            QCOMPARE(bars[j].band, static_cast<int>(j));
            QCOMPARE(bars[j].level, expected[j]);
        }
        QCOMPARE(bars[0].label, std::string("12.5"));
        QCOMPARE(bars[2].label, std::string("20"));
    }

    void bandBarsLeaveOutWhatCannotBeFilled()
    {
        TLevelsStatistics stats;
        stats.average.spect = {noLevel, noLevel, 40};
        const std::vector<TBandBar> bars = bandBars(stats, {}, waterBands(), linearWeighting(), ',');
        QCOMPARE(bars.size(), std::size_t(1));
        QCOMPARE(bars[0].band, 2);
        QCOMPARE(bars[0].level, 40.0);

        stats.average.spect = {noLevel};
        QVERIFY(bandBars(stats, {}, waterBands(), linearWeighting(), '.').empty());
    }

    // Percentile bars come from bandPercentiles and are labelled in Hz; SEL
    // bars from spectSEL.
    void bandBarsOfOtherStatistics()
    {
        TLevelsStatistics stats;
        stats.average.spect = {10, 11};
        stats.average.spectSEL = {90, 91};
        stats.bandPercentiles.assign(2, TPercentileResult{});
        stats.bandPercentiles[0][ord(TPercentile::L90)] = 33;
        stats.bandPercentiles[1][ord(TPercentile::L90)] = 34;
        const auto l90 = bandBars(stats, {false, ord(TPercentile::L90)}, waterBands(), linearWeighting(), ',');
        QCOMPARE(l90[1].level, 34.0);
        QCOMPARE(l90[0].label, std::string("12,5 Hz"));
        const auto sel = bandBars(stats, {true, 0}, waterBands(), linearWeighting(), '.');
        QCOMPARE(sel[0].level, 90.0);
        QCOMPARE(sel[1].label, std::string("16"));
    }

    void bandAxisMaximum_data()
    {
        QTest::addColumn<double>("sel");
        QTest::addColumn<double>("gain");
        QTest::addColumn<double>("maximum");
        QTest::newRow("all below 40 dB: stays at 50") << 32.0 << 0.0 << 50.0;
        QTest::newRow("61 dB: 70") << 61.0 << 0.0 << 70.0;
        QTest::newRow("60 dB: 65 halves to 60") << 60.0 << 0.0 << 60.0;
        QTest::newRow("80 dB, gain -20") << 80.0 << -20.0 << 60.0;
    }

    void bandAxisMaximum()
    {
        QFETCH(double, sel);
        QFETCH(double, gain);
        QFETCH(double, maximum);
        TLevelsStatistics stats;
        stats.average.spectSEL = {noLevel, sel, sel - 30};
        QCOMPARE(snv::bandAxisMaximum(50, stats, waterBands(), flatWeighting(gain)), maximum);
    }

    void noBandData()
    {
        TLevelsStatistics empty;
        empty.average.spect = {noLevel, noLevel};
        TLevelsStatistics some;
        some.average.spect = {noLevel, 3};
        QVERIFY(snv::noBandData({}));
        QVERIFY(snv::noBandData({empty, empty}));
        QVERIFY(!snv::noBandData({empty, some}));
    }

    // The selection's pixels, limited to the axis; reversed ends come out in order.
    void selectionPixels()
    {
        auto span = clampedPixelSpan(25, 75, 0, 100, 10, 200);
        QVERIFY(span);
        QCOMPARE(span->x1, 60.0);
        QCOMPARE(span->x2, 160.0);
        span = clampedPixelSpan(120, -50, 0, 100, 10, 200);
        QCOMPARE(span->x1, 10.0);
        QCOMPARE(span->x2, 210.0);
        QVERIFY(!clampedPixelSpan(noLevel, 5, 0, 100, 10, 200));
        QVERIFY(!clampedPixelSpan(1, 5, 100, 100, 10, 200));
    }
};

QTEST_MAIN(TestChartLogic)
#include "tst_chartlogic.moc"
