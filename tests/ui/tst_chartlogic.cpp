// The project frame's chart arithmetic without widgets: zoom buttons and
// wheel, level series with gaps, the level axis, band bars and the band
// axis maximum, the pixel span of a selection.

#include "core/MessageBox.h"
#include "core/Settings.h"
#include "core/WrappedBool.h"
#include "core/ThirdOctaveBands.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/Weighting.h"
#include "ui/project/BandChartValues.h"
#include "ui/main/ChartOverlay.h"
#include "ui/main/ChartZoom.h"
#include "ui/project/LevelReading.h"
#include "ui/project/LevelSeries.h"

#include "ProjectFixture.h"
#include "RecordingSteps.h"
#include "TimeRangeMetaType.h"
#include "support/MemoryLimit.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace snv;

namespace {

constexpr double noLevel = std::numeric_limits<double>::quiet_NaN();

TWeighting chartLinearWeighting()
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

bool sameValues(const std::vector<double>& got, const std::vector<double>& expected)
{
    if (got.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!same(got[i], expected[i]))
            return false;
    return true;
}

// A trace of one recorder with periods of 1 s from the project's start.
TLevelTrace secondTrace(const std::vector<double>& levels)
{
    TLevelTrace trace;
    trace.grid = TPeriodGrid(test::fixtureStart(), 1);
    std::vector<float> singles;
    for (double v : levels)
        singles.push_back(static_cast<float>(v));
    trace.setLevels(std::move(singles));
    return trace;
}

std::vector<double> secondsAfterStart(const TLevelTrace& trace, const std::vector<int>& seconds)
{
    std::vector<double> times;
    for (int s : seconds)
        times.push_back(incMilliSecond(trace.grid.timeOf(0), 1000LL * s));
    return times;
}

std::vector<double> floats(const TLevelTrace& trace)
{
    std::vector<double> levels;
    for (std::size_t i = 0; i < trace.size(); ++i)
        levels.push_back(trace.level(i));
    return levels;
}

} // namespace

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

    // Every period while the chart has room: a NaN after a level breaks the
    // line once, a run of NaN adds nothing more; a period either side of the
    // span carries the line to the edges.
    void traceDrawsEveryPeriodWhenThereIsRoom()
    {
        const TLevelTrace trace = secondTrace({60, noLevel, noLevel, 62, 63, noLevel, 64});
        TLevelSeriesPoints points;
        traceDrawPoints(trace, trace.timeAt(0), trace.timeAt(6), 100, points);
        QCOMPARE(points.keys(), secondsAfterStart(trace, {0, 1, 3, 4, 5, 6}));
        QVERIFY(sameValues(points.values(), {60, noLevel, 62, 63, noLevel, 64}));

        // Periods 4 to 5: period 3 before (which follows a gap, so no null
        // point before it) and period 5, starting at the span's end.
        traceDrawPoints(trace, trace.timeAt(4), trace.timeAt(5), 100, points);
        QCOMPARE(points.keys(), secondsAfterStart(trace, {3, 4, 5}));
        QVERIFY(sameValues(points.values(), {62, 63, noLevel}));

        // A span before the trace or of no width draws nothing of it.
        traceDrawPoints(trace, trace.timeAt(0) - 1, trace.timeAt(0) - 0.5, 100, points);
        QCOMPARE(points.size(), std::size_t(1)); // the first period, at the edge
        traceDrawPoints(trace, trace.timeAt(3), trace.timeAt(3), 100, points);
        QCOMPARE(points.size(), std::size_t(0));
    }

    // A long span on a narrow chart: per column the lowest and highest
    // level and the gap survive, and far fewer points are drawn.
    void traceThinnedToColumnsKeepsPeaksAndGaps()
    {
        std::vector<double> levels(100000, 100.0);
        levels[54321] = 150;  // one loud period
        levels[77777] = 20;   // one quiet period
        for (int i = 30000; i < 30010; ++i)
            levels[static_cast<std::size_t>(i)] = noLevel;
        const TLevelTrace trace = secondTrace(levels);
        TLevelSeriesPoints points;
        traceDrawPoints(trace, trace.timeAt(0), trace.timeAt(99999), 50, points);
        QVERIFY(points.size() > 50 && points.size() < 400);
        double lo = 1e9;
        double hi = -1e9;
        TDateTime loAt = 0;
        TDateTime hiAt = 0;
        std::vector<TDateTime> gaps;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0)
                QVERIFY(points.key(i) > points.key(i - 1));
            const double v = points.value(i);
            if (std::isnan(v))
                gaps.push_back(points.key(i));
            if (v < lo)
                lo = v, loAt = points.key(i);
            if (v > hi)
                hi = v, hiAt = points.key(i);
        }
        QCOMPARE(hi, 150.0);
        QCOMPARE(hiAt, trace.timeAt(54321));
        QCOMPARE(lo, 20.0);
        QCOMPARE(loAt, trace.timeAt(77777));
        QCOMPARE(gaps, (std::vector<TDateTime>{trace.timeAt(30000)}));

        // From the trace's block summary: the same points.
        TLevelTrace summarised = trace;
        summarised.summarise();
        TLevelSeriesPoints fromBlocks;
        traceDrawPoints(summarised, trace.timeAt(0), trace.timeAt(99999), 50, fromBlocks);
        QCOMPARE(fromBlocks.keys(), points.keys());
        QVERIFY(sameValues(fromBlocks.values(), points.values()));

        // A pan keeps the buckets: where both spans are shown, the same points.
        TLevelSeriesPoints panned;
        traceDrawPoints(trace, trace.timeAt(500), trace.timeAt(99999) + trace.timeAt(500) - trace.timeAt(0), 50,
                        panned);
        const auto within = [&trace](const TLevelSeriesPoints& p) {
            std::vector<double> keys;
            for (double k : p.keys())
                if (k >= trace.timeAt(4096) && k < trace.timeAt(90000))
                    keys.push_back(k);
            return keys;
        };
        QVERIFY(!within(points).empty());
        QCOMPARE(within(panned), within(points));
    }

    // A recorder's traces against its files: the project's grid, the earlier
    // file's periods, the gap between the files, calibration, the weighted
    // levels and the level extent.
    void recorderTraces()
    {
        TStderrMessageBox messages;
        THydrophones phones;
        test::TLevFileSpec first;
        first.id = "H0";
        first.periods = 20;
        test::addRecorderFile(phones, first, 170);
        test::TLevFileSpec a;
        a.id = "H1";
        a.start = incMilliSecond(first.start, 2000);
        a.periods = 5;
        a.leq = [](int i) { return -100.0 + i; };
        a.lpk = [](int i) { return -80.0 + i; };
        a.band = [](int, int) { return -75.0; };
        test::TLevFileSpec b = a;
        b.start = incMilliSecond(a.start, 8000);
        b.periods = 3;
        b.leq = [](int i) { return -90.0 + i; };
        b.lpk = [](int i) { return -70.0 + i; };
        b.band = [](int band, int) { return band == 0 ? -75.0 : noLevel; };
        THydrophone& phone = test::addRecorderFile(phones, a, 170);
        std::unique_ptr<TLevFile> second = test::makeLevFile(b);
        QVERIFY(phones.addLevFile(second, messages));
        const TWrappedBool notCancelled;

        const TRecorderLevels linear = recorderLevels(phone, 1, phones.startSampleForPhone(phone), phones.periodGrid(),
                                                      chartLinearWeighting(), notCancelled);
        QCOMPARE(linear.index, std::size_t(1));
        QCOMPARE(linear.rms.size(), std::size_t(11));
        QVERIFY(sameValues(floats(linear.rms), {70, 71, 72, 73, 74, noLevel, noLevel, noLevel, 80, 81, 82}));
        QVERIFY(sameValues(floats(linear.peak), {90, 91, 92, 93, 94, noLevel, noLevel, noLevel, 100, 101, 102}));
        for (std::size_t i = 0; i < 11; ++i)
            QCOMPARE(linear.rms.timeAt(i), incMilliSecond(first.start, 2000 + 1000 * static_cast<std::int64_t>(i)));
        QCOMPARE(linear.extent.lo, 70.0);
        QCOMPARE(linear.extent.hi, 102.0);

        // 43 bands at 95 dB under a flat -3 dB; the second file has one band.
        const TRecorderLevels weighted = recorderLevels(phone, 1, phones.startSampleForPhone(phone),
                                                        phones.periodGrid(), flatWeighting(-3), notCancelled);
        const double allBands = 92 + 10 * std::log10(43.0);
        const std::vector<double> w = floats(weighted.rms);
        for (std::size_t i : {0, 4})
            QVERIFY(std::abs(w[i] - allBands) < 1e-4);
        QVERIFY(std::isnan(w[5]) && std::isnan(w[7]));
        QVERIFY(std::abs(w[8] - 92) < 1e-4);
        QVERIFY(std::abs(weighted.extent.hi - allBands) < 1e-9);
        QCOMPARE(weighted.extent.lo, 90.0); // the peaks count, though hidden under a weighting

        // Cancelled before the first slice: no levels, no axis.
        TWrappedBool cancelled;
        cancelled.set();
        const TRecorderLevels none = recorderLevels(phone, 1, 2, phones.periodGrid(), chartLinearWeighting(), cancelled);
        QCOMPARE(none.rms.size(), std::size_t(11));
        const std::vector<double> missingLevels = floats(none.rms);
        QVERIFY(std::all_of(missingLevels.begin(), missingLevels.end(), [](double v) { return std::isnan(v); }));
        QVERIFY(!levelAxisRange(none.extent));

        // Not calibrated: empty traces.
        phone.calibration.clear();
        QCOMPARE(recorderLevels(phone, 1, 2, phones.periodGrid(), chartLinearWeighting(), notCancelled).rms.size(),
                 std::size_t(0));
    }

    // The level chart's trace puts each of its periods at the start the
    // project's grid gives it and finds the period of a time on that grid:
    // a trace from the project's period 7 on, a hundred thousand periods of
    // each length.
    void traceTimesAreThePeriodStarts_data()
    {
        QTest::addColumn<double>("dt");
        for (const double dt : {0.001, 0.1, 0.125, 0.3, 0.333333, 1.0, 60.0})
            QTest::newRow(QByteArray::number(dt).constData()) << dt;
    }

    void traceTimesAreThePeriodStarts()
    {
        QFETCH(double, dt);
        TLevelTrace trace;
        trace.grid = TPeriodGrid(test::fixtureStart(), dt);
        trace.firstPeriod = 7;
        trace.setLevels(std::vector<float>(100000, 60.0f));
        const std::int64_t start = dateTimeToMillis(test::fixtureStart());
        for (std::size_t i = 0; i < trace.size(); ++i) {
            const std::int64_t k = 7 + static_cast<std::int64_t>(i);
            // k dt to the millisecond, worked in microseconds from the typed period.
            const std::int64_t micros = k * std::llround(dt * 1e6);
            const std::int64_t expected = start + micros / 1000 + (micros % 1000 > 500 ? 1 : 0);
            const TDateTime t = trace.timeAt(i);
            if (micros % 1000 != 500)
                QCOMPARE(dateTimeToMillis(t), expected);
            QCOMPARE(trace.indexAt(t), i);
            // The millisecond before belongs to period i - 1; it starts there
            // only when periods last a millisecond.
            const bool previousStartsThere =
                i > 0 && dateTimeToMillis(trace.timeAt(i - 1)) == dateTimeToMillis(t) - 1;
            QCOMPARE(trace.indexAt(millisToDateTime(dateTimeToMillis(t) - 1)), previousStartsThere ? i - 1 : i);
            QCOMPARE(trace.indexAt(millisToDateTime(dateTimeToMillis(t) + 1)), std::min(i + 1, trace.size()));
        }
    }

    // Thirty periods of 0.1 s, period k at 40 + k dB: the chart's trace
    // holds period k's level at period k's time.
    void recorderTraceOfATenthOfASecondProject()
    {
        THydrophones phones;
        test::TLevFileSpec spec;
        spec.id = "H1";
        spec.dt = 0.1;
        spec.periods = 30;
        spec.bandCount = 1;
        spec.leq = [](int k) { return -130.0 + k; };
        THydrophone& phone = test::addRecorderFile(phones, spec, 170);
        const TWrappedBool notCancelled;
        const TRecorderLevels levels = recorderLevels(phone, 0, phones.startSampleForPhone(phone), phones.periodGrid(),
                                                      chartLinearWeighting(), notCancelled);
        QCOMPARE(levels.rms.size(), std::size_t(30));
        for (std::size_t k = 0; k < 30; ++k) {
            QCOMPARE(levels.rms.level(k), static_cast<float>(40 + k));
            QCOMPARE(dateTimeToMillis(levels.rms.timeAt(k)),
                     dateTimeToMillis(spec.start) + 100 * static_cast<std::int64_t>(k));
        }
    }

    // A trace held in parts draws what the same trace held whole draws: at
    // every span and width, peaks and gaps between the parts included.
    void tracePartsDrawAsTheWholeTrace()
    {
        // Three recordings with gaps of 100 periods and of 70 000 between
        // them (the second too long to be held).
        TStderrMessageBox messages;
        THydrophones phones;
        int seed = 7;
        const auto level = [&seed](int k) { return k % 31 == 5 ? noLevel : -60.0 + ((k * 7919 + seed) % 401) / 10.0; };
        const std::int64_t starts[] = {0, 3100, 3100 + 5000 + 70000};
        const int lengths[] = {3000, 5000, 4000};
        THydrophone* phone = nullptr;
        for (int f = 0; f < 3; ++f) {
            test::TLevFileSpec spec;
            spec.id = "H1";
            spec.start = incMilliSecond(test::fixtureStart(), starts[f] * 1000);
            spec.periods = lengths[f];
            spec.bandCount = 1;
            spec.leq = level;
            seed += 13;
            if (!phone)
                phone = &test::addRecorderFile(phones, spec, 170);
            else {
                std::unique_ptr<TLevFile> file = test::makeLevFile(spec);
                QVERIFY(phones.addLevFile(file, messages));
            }
        }
        const TWrappedBool notCancelled;
        const TRecorderLevels parts = recorderLevels(*phone, 0, 0, phones.periodGrid(), chartLinearWeighting(), notCancelled);
        QCOMPARE(parts.rms.parts.size(), std::size_t(2));
        QCOMPARE(parts.rms.size(), std::size_t(3100 + 5000 + 70000 + 4000));
        TLevelTrace whole = parts.rms;
        whole.setLevels(std::vector<float>(parts.rms.size()));
        std::vector<float> every;
        for (std::size_t i = 0; i < parts.rms.size(); ++i)
            every.push_back(parts.rms.level(i));
        QVERIFY(std::isnan(every[3050]) && std::isnan(every[40000]) && !std::isnan(every[3101]));
        whole.setLevels(std::move(every));
        whole.summarise();
        for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 82099}, {0, 3200}, {2900, 9000},
                                          {7000, 80000}, {8099, 8101}, {100, 81000}})
            for (const int pixels : {40, 333, 1000, 20000}) {
                TLevelSeriesPoints fromParts;
                TLevelSeriesPoints fromWhole;
                traceDrawPoints(parts.rms, whole.timeAt(first), whole.timeAt(last), pixels, fromParts);
                traceDrawPoints(whole, whole.timeAt(first), whole.timeAt(last), pixels, fromWhole);
                QCOMPARE(fromParts.keys(), fromWhole.keys());
                QVERIFY(sameValues(fromParts.values(), fromWhole.values()));
            }
    }

    // Two deployments a year apart at 0.1 s: the chart's traces hold the
    // recordings' periods alone (the process may not take more than 256 MB
    // beyond what it holds), and a drawing of the whole span breaks the
    // line at the gap.
    void farApartDeploymentsCostTheirPeriods()
    {
        if (!test::addressSpaceLimitsWork())
            QSKIP("address space limits do not go with the address sanitizer");
        const int result = test::runWithinMemory(std::size_t{256} << 20, [] {
            THydrophones phones;
            TStderrMessageBox messages;
            THydrophone* phone = nullptr;
            for (const int year : {2000, 2001}) {
                test::TLevFileSpec spec;
                spec.id = "H1";
                spec.start = encodeDateTime({year, 1, 1, 0, 0, 0, 0});
                spec.dt = 0.1;
                spec.periods = 3000;
                spec.bandCount = 4;
                if (!phone) {
                    phone = &test::addRecorderFile(phones, spec, 170);
                } else {
                    std::unique_ptr<TLevFile> file = test::makeLevFile(spec);
                    phones.addLevFile(file, messages);
                }
            }
            const TWrappedBool notCancelled;
            const TRecorderLevels levels =
                recorderLevels(*phone, 0, 0, phones.periodGrid(), flatWeighting(-3), notCancelled, 2);
            std::size_t held = 0;
            for (const TLevelTrace::TPart& part : levels.rms.parts)
                held += part.levels.size();
            TLevelSeriesPoints points;
            traceDrawPoints(levels.rms, phones.startTime(), phones.endTime(), 1000, points);
            int gaps = 0;
            for (std::size_t i = 0; i < points.size(); ++i)
                gaps += std::isnan(points.value(i)) ? 1 : 0;
            return levels.rms.size() > 300'000'000 && held < 7000 && gaps >= 1 && points.size() < 3000;
        });
        QVERIFY2(result == 0, test::memoryOutcome(result).c_str());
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
        const std::vector<TBandBar> bars = bandBars(stats, {}, waterBands(), chartLinearWeighting(), ',');
        QCOMPARE(bars.size(), std::size_t(1));
        QCOMPARE(bars[0].band, 2);
        QCOMPARE(bars[0].level, 40.0);

        stats.average.spect = {noLevel};
        QVERIFY(bandBars(stats, {}, waterBands(), chartLinearWeighting(), '.').empty());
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
        const auto l90 = bandBars(stats, {false, ord(TPercentile::L90)}, waterBands(), chartLinearWeighting(), ',');
        QCOMPARE(l90[1].level, 34.0);
        QCOMPARE(l90[0].label, std::string("12,5 Hz"));
        const auto sel = bandBars(stats, {true, 0}, waterBands(), chartLinearWeighting(), '.');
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

    // The traces read side by side come back in the recorders' order, each
    // as read alone; a recorder without calibration is passed over.
    void readingKeepsEachRecordersTraceInItsOrder()
    {
        THydrophones phones;
        for (int r = 0; r < 4; ++r) {
            test::TLevFileSpec spec;
            spec.id = "H" + std::to_string(r);
            spec.periods = 40 + 10 * r;
            spec.leq = [r](int k) { return -120.0 + 7 * r + 0.25 * k; };
            THydrophone& phone = test::addRecorderFile(phones, spec, 170);
            if (r == 1)
                phone.calibration.clear();
        }
        test::RecordingSteps steps;
        const std::vector<TRecorderLevels> levels = readRecorderLevels(phones, chartLinearWeighting(), {}, steps);
        QCOMPARE(levels.size(), std::size_t(3));
        const TWrappedBool notCancelled;
        const std::size_t expectedIndex[] = {0, 2, 3};
        for (std::size_t j = 0; j < levels.size(); ++j) {
            const THydrophone& phone = phones[expectedIndex[j]];
            QCOMPARE(levels[j].index, expectedIndex[j]);
            const TRecorderLevels alone = recorderLevels(phone, expectedIndex[j], phones.startSampleForPhone(phone),
                                                         phones.periodGrid(), chartLinearWeighting(), notCancelled);
            QCOMPARE(levels[j].rms.size(), alone.rms.size());
            QVERIFY(sameValues(floats(levels[j].rms), floats(alone.rms)));
            QVERIFY(sameValues(floats(levels[j].peak), floats(alone.peak)));
        }
        QCOMPARE(steps.depth, 0);
        QVERIFY(!steps.names.empty());
        QCOMPARE(steps.names.front(), std::string("Reading H0 levels."));
        QCOMPARE(steps.recorded.maximum, 3.0);
        QCOMPARE(steps.recorded.positions.front(), 0.0);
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
