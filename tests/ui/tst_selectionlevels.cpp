// The overall levels of a selection as the frame shows and exports them, at
// 0.1 s periods, for recorders that start and stop at different times, half
// a period apart, with an excluding tag: the overview table's RMS, Max RMS,
// Peak and SEL cells, the band table's RMS row, the exported overall lines,
// and the level chart and spectrogram of the recorder that ends last.  Every
// number is checked against an energy mean worked out period by period.

#include "Controls.h"
#include "FakeUserDialogs.h"
#include "FrameTestWindow.h"
#include "ProjectFixture.h"
#include "Screenshot.h"
#include "support/TempDir.h"

#include "core/Helper.h"
#include "core/Percentile.h"
#include "recordings/Hydrophones.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/SpectrogramView.h"
#include "ui/project/LevelSeries.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/RecorderCommands.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace snv;
using snv::test::TLevFileSpec;

namespace {

constexpr double selectionCalibration = 170; // stored level + 170 = calibrated level
constexpr double selectionNoLevel = std::numeric_limits<double>::quiet_NaN();
constexpr int bands = 6;

TDateTime at(double seconds)
{
    return incMilliSecond(test::fixtureStart(), static_cast<std::int64_t>(std::llround(seconds * 1000)));
}

// H1 records 12:00:00 to 12:01:00 with levels that change from period to
// period, peaks 15 dB above, band b 8 + b dB below, band 2 missing in every
// fourth period.
double h1Level(int k) { return 110 + 0.5 * (k % 11) + 0.1 * (k % 7); }
double h1Band(int b, int k) { return b == 2 && k % 4 == 0 ? selectionNoLevel : h1Level(k) - 8 - b; }
// H2 starts half a period off H1's grid, at 12:00:40.050, and records 20 s
// at 115 dB, its last period (ending at 12:01:00.050, the project's end)
// at 124 dB; peaks 12 dB above, bands 10 dB below.
double h2Level(int j) { return j == 199 ? 124 : 115; }
// H3 records 12:00:00 to 12:01:00 at -30 dB with peaks of -20 dB.

TLevFileSpec spec(const std::string& id, double startSeconds, int periods, std::function<double(int)> level,
                  double peakAbove, std::function<double(int, int)> band)
{
    TLevFileSpec s;
    s.id = id;
    s.start = at(startSeconds);
    s.dt = 0.1;
    s.periods = periods;
    s.bandCount = bands;
    s.leq = [level](int k) { return level(k) - selectionCalibration; };
    s.lpk = [level, peakAbove](int k) { return level(k) + peakAbove - selectionCalibration; };
    s.band = [band](int b, int k) { return band(b, k) - selectionCalibration; };
    return s;
}

struct TEnergy {
    double sum = 0;
    int count = 0;
    void add(double level)
    {
        if (std::isnan(level))
            return;
        sum += std::pow(10.0, level / 10);
        ++count;
    }
    double mean() const { return count == 0 ? selectionNoLevel : 10 * std::log10(sum / count); }
    double exposure(double dt) const { return 10 * std::log10(sum * dt); }
};

// The excluding tag: 12:00:10.450 to 12:00:20.050, both ends included, so
// H1's and H3's periods 105 ... 200 are left out.
bool excluded(int k) { return k >= 105 && k <= 200; }

std::vector<std::string> selectionFields(const std::string& line)
{
    std::vector<std::string> result;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        result.push_back(field);
    return result;
}

std::vector<std::string> selectionLines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        result.push_back(text.substr(start, end - start));
    return result;
}

} // namespace

class TestSelectionLevels : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

private slots:
    void init()
    {
        prepareFolders();
        createFrame(1800, 800); // wide enough for the overview's level columns
        QVERIFY(showFrame());
        THydrophones& phones = frame->state().hydrophones();
        test::addRecorderFile(phones, spec("H1", 0, 600, h1Level, 15, h1Band), selectionCalibration);
        test::addRecorderFile(phones, spec("H2", 40.05, 200, h2Level, 12,
                                           [](int, int j) { return h2Level(j) - 10; }),
                              selectionCalibration);
        test::addRecorderFile(phones, spec("H3", 0, 600, [](int) { return -30.0; }, 10,
                                           [](int, int) { return -35.0; }),
                              selectionCalibration);
        TTag tag;
        tag.startTime = at(10.45);
        tag.endTime = at(20.05);
        tag.name = "knock";
        tag.exclude = true;
        phones.tags.add(tag);
        test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->setChecked(true);
        frame->projectCommands().loadLVXFiles({});
        frame->state().notifyTagsChanged();
        QCoreApplication::processEvents();
    }

    void cleanup() { dropFrame(); }

    // The whole project: H1 and H3 read all their periods but the tag's, H2
    // every one of its periods, its last one too, which lies in the
    // project's last period (from 12:01:00.000, cut short at 12:01:00.050).
    void overviewOfTheWholeProject()
    {
        const THydrophones& phones = frame->state().hydrophones();
        QCOMPARE(dateTimeToMillis(phones.endTime()), dateTimeToMillis(at(60.05)));
        select(0, 60.05);

        TEnergy h1, h3;
        for (int k = 0; k < 600; ++k)
            if (!excluded(k)) {
                h1.add(h1Level(k));
                h3.add(-30);
            }
        TEnergy h2;
        for (int j = 0; j < 200; ++j)
            h2.add(h2Level(j));
        QCOMPARE(h1.count, 504);
        QVERIFY(near(overview(0, "RMS "), h1.mean()));
        QVERIFY(near(overview(0, "SEL "), h1.exposure(0.1)));
        QVERIFY(near(overview(1, "RMS "), h2.mean())); // 115.05 dB
        QVERIFY(near(overview(1, "Max RMS "), 124));
        QVERIFY(near(overview(1, "Peak dB"), 136));
        QVERIFY(near(overview(1, "SEL "), h2.exposure(0.1)));
        QVERIFY(near(overview(2, "RMS "), -30));
        for (int row = 0; row < 3; ++row) {
            QVERIFY(overview(row, "Min RMS ") <= overview(row, "RMS "));
            QVERIFY(overview(row, "RMS ") <= overview(row, "Max RMS "));
        }
    }

    // A selection H2 covers in part (from its start at 12:00:40.050): its
    // level is that of the periods it recorded, 115 dB, not spread over the
    // time it was not recording.
    void recorderCoveringPartOfTheSelection()
    {
        select(30, 50);
        QVERIFY(near(overview(1, "RMS "), 115));
        QVERIFY(near(overview(1, "Min RMS "), 115));
        TEnergy h1;
        for (int k = 300; k < 500; ++k)
            h1.add(h1Level(k));
        QVERIFY(near(overview(0, "RMS "), h1.mean()));
    }

    // H3's peaks of -20 dB are its peak level; H2, recording nothing in a
    // selection before it starts, has no peak, shown as its missing level is.
    void peaksBelowZeroAndMissingPeaks()
    {
        select(5, 9);
        QCOMPARE(overviewText(2, "Peak dB"), QString("-20"));
        QCOMPARE(overviewText(1, "RMS "), QString("NAN"));
        QCOMPARE(overviewText(1, "Peak dB"), QString("NAN"));
        select(0, 60.05);
        QCOMPARE(overviewText(2, "Peak dB"), QString("-20"));
    }

    // The exported overall lines give the overview's RMS and Peak and the
    // band table's RMS row, under the linear weighting and under another,
    // over a selection with the tag in it that H2 covers in part.
    void exportedOverallLinesAreTheTables_data()
    {
        QTest::addColumn<bool>("weighted");
        QTest::newRow("linear") << false;
        QTest::newRow("weighted") << true;
    }

    void exportedOverallLinesAreTheTables()
    {
        QFETCH(bool, weighted);
        if (weighted) {
            std::size_t index = 0;
            while (frame->state().weightingList()[index].linear)
                ++index;
            frame->state().selectWeighting(index);
        }
        select(8, 60.05);
        const std::string name = folder->file("levels.txt");
        dialogs->fileAnswers.push_back(name);
        TExportsPanel& exports = frame->exports();
        if (!exports.isOpen())
            QTest::mouseClick(test::control<QPushButton>(exports, "btExport"), Qt::LeftButton);
        QTest::mouseClick(test::control<QPushButton>(exports, "btLevelsToFile"), Qt::LeftButton);
        QVERIFY(messages->messages.empty());
        const std::vector<std::string> text = selectionLines(test::readBytes(name));
        const QTableWidget& bandGrid = *test::control<QTableWidget>(frame->bandTable(), "sgBands");
        for (int r = 0; r < 3; ++r) {
            const std::vector<std::string> line = selectionFields(text[static_cast<std::size_t>(1 + r)]);
            QCOMPARE(static_cast<int>(line.size()), 5 + bands + 1);
            QCOMPARE(QString::fromStdString(line[3]), overviewText(r, "RMS "));
            QCOMPARE(QString::fromStdString(line[4]), weighted ? QString("N/A") : overviewText(r, "Peak dB"));
            for (int b = 0; b < bands; ++b)
                QCOMPARE(QString::fromStdString(line[static_cast<std::size_t>(5 + b)]), cellText(bandGrid, 11 * r, 3 + b));
        }
        if (!weighted) {
            // H1's band 2, missing in every fourth period: the mean of the
            // periods that hold it.
            TEnergy band2;
            for (int k = 80; k < 600; ++k)
                if (!excluded(k))
                    band2.add(h1Band(2, k));
            QVERIFY(near(cellText(bandGrid, 0, 3 + 2).toDouble(), band2.mean()));
            QCOMPARE(selectionFields(text[3])[4], std::string("-20"));
        }
    }

    // H2's last period, in the project's last period, is drawn on the level
    // chart and in the spectrogram like any other.
    void chartAndSpectrogramShowTheLastPeriod()
    {
        const TLevelTrace* trace = frame->levelChart().seriesTrace("H2:Leq");
        QVERIFY(trace);
        QVERIFY(trace->size() > 0);
        QCOMPARE(trace->level(trace->size() - 1), 124.0f);
        QCOMPARE(dateTimeToMillis(trace->timeAt(trace->size() - 1)), dateTimeToMillis(at(60)));

        frame->recorderCommands().legendPressed(1, 2); // H2's spectrogram
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QCoreApplication::processEvents();
        const TSpectrogramParams& params = frame->spectrogram().spectrogramParams();
        QCOMPARE(params.cache.rows(), std::int64_t(601));
        QCOMPARE(int(params.cache.at(600, 0)), 114);
        QCOMPARE(int(params.cache.at(599, 0)), 105);
        select(0, 60.05);
        QCoreApplication::processEvents();
        test::saveScreenshot(*window, "selection_levels_frame.png");
    }

private:
    void select(double from, double to)
    {
        frame->state().setSelection(TTimeRange(at(from), at(to)));
        QCoreApplication::processEvents();
    }

    int overviewColumn(const QString& headerStart) const
    {
        const QTableWidget& grid = *test::control<QTableWidget>(frame->overview(), "sgLevelsOverall");
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.horizontalHeaderItem(c) && grid.horizontalHeaderItem(c)->text().startsWith(headerStart))
                return c;
        return -1;
    }

    QString overviewText(int row, const QString& headerStart) const
    {
        const int c = overviewColumn(headerStart);
        return c < 0 ? QString("no column %1").arg(headerStart)
                     : cellText(*test::control<QTableWidget>(frame->overview(), "sgLevelsOverall"), row, c);
    }

    double overview(int row, const QString& headerStart) const
    {
        bool ok = false;
        const double v = overviewText(row, headerStart).replace(',', '.').toDouble(&ok);
        return ok ? v : selectionNoLevel;
    }

    // A shown level is the expected one rounded to a tenth.
    static bool near(double shown, double expected)
    {
        const bool ok = std::abs(shown - expected) <= 0.05 + 1e-9;
        if (!ok)
            qWarning("shown %.3f, expected %.3f", shown, expected);
        return ok;
    }
};

QTEST_MAIN(TestSelectionLevels)
#include "tst_selectionlevels.moc"
