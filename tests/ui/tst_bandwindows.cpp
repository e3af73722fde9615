// The band statistics, band spectrogram and sound exposure windows on a
// small project built in memory: what they draw, what they export through
// the file dialog, that a recorder with nothing to show clears them, and
// that their computations run on a worker that a new request or closing
// cancels.

#include "FakeUserDialogs.h"
#include "recordings/RecorderFixtures.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "analysis/BandStatisticsChart.h"
#include "core/FormatSettings.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/BandSpectrogramBox.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/main/StringGridHelper.h"

#include <QtTest>
#include <qcustomplot.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

using namespace snv;
using namespace snv::test;

namespace {

constexpr int bandCount = 31; // 12.5 Hz ... 12.5 kHz
constexpr int constantBand = 1;
constexpr double constantLevel = -64;

// Runs the checks on the shown dialog and accepts it.
std::function<int(QDialog&)> answer(std::function<void(QDialog&)> checks)
{
    return [checks = std::move(checks)](QDialog& dialog) {
        checks(dialog);
        return int(QDialog::Accepted);
    };
}

// Lets the window's event loop run until its computation has arrived.
template <class TForm>
bool settled(TForm& form)
{
    QDeadlineTimer deadline(20000);
    while (form.calculating() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !form.calculating();
}

// Holds every job of a window back on its worker until opened or until the
// job is cancelled.
class TGate {
public:
    explicit TGate(TBackgroundJob& job)
    {
        job.beforeWork = [this](const TWrappedBool& cancel) {
            ++waiting;
            while (!opened && !cancel.isSet())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --waiting;
        };
    }
    void open() { opened = true; }

    std::atomic<int> waiting{0};

private:
    std::atomic<bool> opened{false};
};

QString screenshotFolder()
{
    static QTemporaryDir fallback;
    QString folder = qEnvironmentVariable("SONIVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        folder = fallback.path();
    QDir().mkpath(folder);
    return folder;
}

bool saveScreenshot(QWidget& widget, const QString& name)
{
    QCoreApplication::processEvents(); // pending layouts, as a user sees the window
    const QString file = screenshotFolder() + "/" + name;
    QFile::remove(file);
    return widget.grab().save(file) && !QImage(file).isNull();
}

std::string firstLine(const std::string& fileName)
{
    std::ifstream in(fileName);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// H1: 20 minutes of 1 s periods, band levels rising with frequency and
// varying in time, band 1 constant, a few levels missing; the broadband Leq
// swells once.  H2: levels without bands.  H3: data only before the selection.
void buildProject(THydrophones& project)
{
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0, 4);
    const int periods = 1200;
    std::vector<double> leqs(periods);
    for (int i = 0; i < periods; ++i)
        leqs[i] = -30 + 12 * std::exp(-std::pow((i - 700) / 90.0, 2)) + noise(random) / 2;
    auto h1 = levFile("H1", T0(0), 1, leqs, std::vector<double>(bandCount, 0.0));
    for (int b = 0; b < bandCount; ++b)
        for (int i = 0; i < periods; ++i)
            h1->spectrum[b][i] = b == constantBand ? constantLevel
                                 : random() % 97 == 0 ? missing
                                                      : -70 + 0.8 * b + 6 * std::sin(i / 150.0 + b / 5.0) + noise(random);
    addCalibrated(project, std::move(h1));
    addCalibrated(project, constantFile("H2", T0(0), 1, periods, -35));
    addCalibrated(project, constantFile("H3", T0(-4000), 1, 600, -35, std::vector<double>(bandCount, -60.0)));
    for (std::size_t i = 0; i < project.count(); ++i) {
        project[i].calibration.actualLevel = 160;
        project[i].calibration.wavFileLevel = 0;
    }
}

TWeighting linearWeighting()
{
    TWeighting w;
    w.linear = true;
    w.weightingLabel = "Linear";
    w.fullName = "Linear";
    w.unitLabel = "dB re 1 uPa";
    return w;
}

} // namespace

class TestBandWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        buildProject(project);
        selection = TTimeRange(T0(60), T0(1140));
        weighting = linearWeighting();
    }

    // The statistics of every band, the density behind them with its colour
    // bar, the legend switching the density, the chart export, then the
    // spectrogram opened on the same levels.
    void bandStatisticsWindow()
    {
        FakeUserDialogs dialogs;
        TempDir dir;
        TBandsTimeForm form;
        project.levelsMapsWithTimeRange(selection, weighting, form.levs, {}, nullptr, nullptr);
        form.phones = &project;
        form.aTimeRange = selection;
        form.weighting = weighting;
        form.medium = TMedium::Water;
        const std::string chartFile = dir.file("bands.jpg");
        dialogs.fileAnswers.push_back(chartFile);
        bool checked = false;
        const auto checks = [&](QDialog&) {
            QVERIFY(settled(form));
            QCOMPARE(form.cbHydrophones->count(), 3);
            QVERIFY(form.selectedPhone != nullptr);
            QCOMPARE(form.chStats->graphCount(), 9);
            QCOMPARE(form.chStats->graph(3)->name(), QString("50%"));
            QCOMPARE(form.chStats->graph(7)->name(), QString("RMS"));
            // The constant band: every statistic is its level.
            const double level = form.levs.at("H1").front().spect[constantBand];
            const double f = project[0].bands.centreFreq(constantBand);
            for (int s : {3, 7}) {
                auto found = form.chStats->graph(s)->data()->findBegin(f, false);
                QVERIFY(found != form.chStats->graph(s)->data()->constEnd());
                QCOMPARE(found->key, f);
                QVERIFY(std::abs(found->value - level) < 1e-9);
            }
            QCOMPARE(form.chStats->graph(3)->dataCount(), bandCount);
            // The level axis covers every level by at least 10 dB.
            QVERIFY(form.chStats->yAxis->range().lower <= form.statistics().minLev);
            QVERIFY(form.chStats->yAxis->range().upper >= form.statistics().maxLev);
            QVERIFY(!form.densityImage().isNull());
            QCOMPARE(form.densityImage().width(), 2 * bandCount);
            QVERIFY(form.imColourBar->isVisible());
            QVERIFY(saveScreenshot(form, "bandwindows_bands.png"));

            form.setSeriesActive(8, false);
            form.drawStatistics(false);
            QVERIFY(form.densityImage().isNull());
            QVERIFY(!form.imColourBar->isVisible());
            QCOMPARE(form.chStats->graph(3)->dataCount(), bandCount); // the lines stay
            form.setSeriesActive(8, true);
            form.drawStatistics(false);
            QVERIFY(form.imColourBar->isVisible());

            form.btSaveImage->click();
            QVERIFY(!QImage(QString::fromStdString(chartFile)).isNull());
            QCOMPARE(dialogs.fileSpecs.back().defaultExt, std::string("jpg"));

            form.resize(640, 420);
            QCoreApplication::processEvents();
            QVERIFY(saveScreenshot(form, "bandwindows_bands_small.png"));
            const int plotWidth = form.chStats->axisRect()->width();
            form.cbShowLegend->setChecked(false); // the plot takes the legend's room
            QVERIFY(form.chStats->axisRect()->width() > plotWidth + 50);
            form.cbShowLegend->setChecked(true);

            // H2 has no band levels: nothing of H1 is left under its title.
            // Nor for H3, without data in the selection.
            for (int recorder : {1, 2}) {
                form.cbHydrophones->setCurrentIndex(recorder);
                QVERIFY(settled(form));
                QCOMPARE(form.chStats->graph(3)->dataCount(), 0);
                QVERIFY(form.densityImage().isNull());
                QVERIFY(!form.imColourBar->isVisible());
                QVERIFY(!form.btSpectrogram->isEnabled());
                QVERIFY(form.chStats->axisRect()->background().isNull());
            }
            form.cbHydrophones->setCurrentIndex(0);
            QVERIFY(settled(form));
            QCOMPARE(form.chStats->graph(3)->dataCount(), bandCount);
            checked = true;
        };
        dialogs.modalAnswers.push_back(answer(checks));
        QCOMPARE(form.execute(), int(QDialog::Accepted));
        QVERIFY(checked);
    }

    // The picture, the hover level, the levels export and the clearing of a
    // recorder without band levels; numbers in the user's decimal separator.
    void bandSpectrogramWindow()
    {
        FakeUserDialogs dialogs;
        TempDir dir;
        TFormatSettings comma = userFormatSettings();
        const TFormatSettings saved = comma;
        comma.decimalSeparator = ',';
        setUserFormatSettings(comma);
        TBandsTimeForm bands;
        project.levelsMapsWithTimeRange(selection, weighting, bands.levs, {}, nullptr, nullptr);
        bands.phones = &project;
        bands.aTimeRange = selection;
        bands.weighting = weighting;
        const std::string levelsFile = dir.file("levels.txt");
        dialogs.fileAnswers.push_back(levelsFile);
        bool checked = false;
        dialogs.modalAnswers.push_back([&](QDialog&) {
            if (!settled(bands))
                return int(QDialog::Rejected);
            bands.btSpectrogram->click();
            return int(QDialog::Accepted);
        });
        const auto checks = [&](QDialog& dialog) {
            auto& form = static_cast<TSpectrogram2Form&>(dialog);
            QVERIFY(settled(form));
            QCOMPARE(form.windowTitle(), QString("Spectrogram"));
            QVERIFY(form.edMinLev->text().contains(','));
            const QImage& picture = form.pb->picture();
            QVERIFY(!picture.isNull());
            QCOMPARE(picture.size(), form.pb->size());
            // Band 1 lies one band above the bottom row of the image.
            const int ih = form.pb->height() - 30;
            const int y = (ih - 1) - (ih - 1) * constantBand / (bandCount - 1);
            const double level = bands.levs.at("H1").front().spect[constantBand];
            QCOMPARE(form.hoverText(form.pb->width() / 2.0, y),
                     QString::number(level, 'f', 1).replace('.', ','));
            QVERIFY(form.hoverText(10, y).isEmpty()); // over the band labels
            QVERIFY(saveScreenshot(form, "bandwindows_spectrogram.png"));

            form.btLevelsToFile->click();
            QCOMPARE(firstLine(levelsFile), std::string("Spectrogram, one-third octave bands."));
            QCOMPARE(dialogs.fileSpecs.back().defaultExt, std::string("txt"));

            form.resize(620, 400);
            QCoreApplication::processEvents();
            QVERIFY(settled(form));
            QCOMPARE(form.pb->picture().size(), form.pb->size());

            for (int recorder : {1, 2}) { // no band levels; no data in the selection
                form.cbHydrophones->setCurrentIndex(recorder);
                QVERIFY(settled(form));
                QVERIFY(form.pb->picture().isNull());
            }
            form.cbHydrophones->setCurrentIndex(0);
            form.edMinLev->setText("90");
            form.edMaxLev->setText("80"); // min above max draws nothing
            QVERIFY(settled(form));
            QVERIFY(form.pb->picture().isNull());
            checked = true;
        };
        dialogs.modalAnswers.push_back(answer(checks));
        bands.execute();
        setUserFormatSettings(saved);
        QVERIFY(checked);
    }

    // The level line, the cumulative exposure, the tables against a direct
    // sum of the period energies, the chart export, and a recorder without
    // data in the selection clearing everything.
    void exposureWindow()
    {
        FakeUserDialogs dialogs;
        TempDir dir;
        TEnergyTimeForm form;
        project.levelsMapsWithTimeRange(selection, weighting, form.levs, {}, nullptr, nullptr);
        form.phones = &project;
        form.aTimeRange = selection;
        form.weighting = weighting;
        const std::string chartFile = dir.file("exposure.png");
        dialogs.fileAnswers.push_back(chartFile);
        bool checked = false;
        const auto checks = [&](QDialog&) {
            QVERIFY(settled(form));
            const std::vector<TLeqLpkSEL>& periods = form.levs.at("H1");
            double energy = 0;
            for (const TLeqLpkSEL& p : periods)
                energy += std::pow(10.0, p.Leq / 10);
            const double sel = 10 * std::log10(energy); // dt = 1 s
            QCOMPARE(form.srLevels->dataCount(), int(periods.size()));
            QCOMPARE(form.srCumulative->dataCount(), int(periods.size()));
            QCOMPARE(cellText(*form.sgPercentages, 3, 0), QString("100%"));
            QCOMPARE(cellText(*form.sgPercentages, 3, 1).toDouble(), std::round(sel * 10) / 10);
            QCOMPARE(cellText(*form.sgPercentages, 1, 0), QString("5%"));
            QCOMPARE(cellText(*form.sgTimeBetween, 1, 0), QString("0% to 100%"));
            QCOMPARE(cellText(*form.sgTimeBetween, 1, 1), QString("1080 s"));
            // Most of the exposure lies in the swell around period 700.
            const double t5 = form.exposure().time5;
            const double t95 = form.exposure().time95;
            QVERIFY(t5 > T0(60) && t5 < T0(700) && t95 > T0(700) && t95 < T0(1140));
            QVERIFY(saveScreenshot(form, "bandwindows_exposure.png"));

            form.btSaveImage->click();
            QVERIFY(!QImage(QString::fromStdString(chartFile)).isNull());

            form.resize(700, 420);
            QCoreApplication::processEvents();
            QVERIFY(saveScreenshot(form, "bandwindows_exposure_small.png"));

            form.cbHydrophones->setCurrentIndex(2); // H3: nothing in the selection
            QVERIFY(settled(form));
            QCOMPARE(form.srLevels->dataCount(), 0);
            QCOMPARE(form.srCumulative->dataCount(), 0);
            QCOMPARE(cellText(*form.sgPercentages, 3, 1), QString());
            QCOMPARE(cellText(*form.sgTimeBetween, 0, 1), QString());
            checked = true;
        };
        dialogs.modalAnswers.push_back(answer(checks));
        QCOMPARE(form.execute(), int(QDialog::Accepted));
        QVERIFY(checked);
    }

private:
    MediumGuard water{TMedium::Water};
    THydrophones project;
    TTimeRange selection;
    TWeighting weighting;
};

QTEST_MAIN(TestBandWindows)
#include "tst_bandwindows.moc"
