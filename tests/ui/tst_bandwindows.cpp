// The band statistics, band spectrogram and sound exposure windows on a
// small project built in memory: what they draw, what they export through
// the file dialog, that a recorder with nothing to show clears them, and
// that their computations run on a worker that a new request or closing
// cancels.

#include "AnalysisWindowControls.h"
#include "HostileNumbers.h"
#include "FakeUserDialogs.h"
#include "Screenshot.h"
#include "recordings/RecorderFixtures.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "analysis/BandSpectrogram.h"
#include "analysis/BandStatistics.h"
#include "analysis/BandStatisticsChart.h"
#include "analysis/SoundExposure.h"
#include "core/FormatSettings.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/BandSpectrogramBox.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/analysis/ThinnedLine.h"
#include "ui/kit/StringGridHelper.h"

#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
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

constexpr int bandCount = 33; // 12.5 Hz ... 20 kHz, as a recording at 48 kHz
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

// The band statistics window's answer when shown: once its levels are in,
// it opens the band spectrogram.
std::function<int(QDialog&)> openSpectrogramOnceSettled(TBandsTimeForm& bands)
{
    return [&bands](QDialog&) {
        if (!settled(bands))
            return int(QDialog::Rejected);
        controls(bands).btSpectrogram->click();
        return int(QDialog::Accepted);
    };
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

// Pending layouts first, as a user sees the window.
bool saveLaidOutScreenshot(QWidget& widget, const QString& name)
{
    QCoreApplication::processEvents();
    return test::screenshotWritten(widget, name);
}

// The heights of the runs of rows that hold dark pixels between columns x0
// and x1 of a picture: one run per line of label text there.
std::vector<int> textRunHeights(const QImage& picture, int x0, int x1)
{
    std::vector<int> heights;
    int run = 0;
    for (int y = 0; y < picture.height(); ++y) {
        bool dark = false;
        for (int x = std::max(0, x0); x < std::min(x1, picture.width()) && !dark; ++x)
            dark = qGray(picture.pixel(x, y)) < 128;
        if (dark) {
            ++run;
        } else if (run > 0) {
            heights.push_back(run);
            run = 0;
        }
    }
    if (run > 0)
        heights.push_back(run);
    return heights;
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
        TBandsTimeForm form(nullptr, messages, dialogs);
        showSelection(form, TMedium::Water);
        const std::string chartFile = dir.file("bands.jpg");
        dialogs.fileAnswers.push_back(chartFile);
        bool checked = false;
        const auto checks = [&](QDialog&) {
            QVERIFY(settled(form));
            QCOMPARE(controls(form).cbHydrophones->count(), 3);
            QVERIFY(form.selectedRecorder() != nullptr);
            QCOMPARE(controls(form).chStats->graphCount(), 9);
            QCOMPARE(controls(form).chStats->graph(3)->name(), QString("50%"));
            QCOMPARE(controls(form).chStats->graph(7)->name(), QString("RMS"));
            // The constant band: every statistic is its level.
            const double level = form.input().levels->at("H1").band(0, constantBand);
            const double f = project[0].bands.centreFreq(constantBand);
            for (int s : {3, 7}) {
                auto found = controls(form).chStats->graph(s)->data()->findBegin(f, false);
                QVERIFY(found != controls(form).chStats->graph(s)->data()->constEnd());
                QCOMPARE(found->key, f);
                QVERIFY(std::abs(found->value - level) < 1e-9);
            }
            QCOMPARE(controls(form).chStats->graph(3)->dataCount(), bandCount);
            // The level axis covers every level by at least 10 dB.
            QVERIFY(controls(form).chStats->yAxis->range().lower <= form.statistics().minLev);
            QVERIFY(controls(form).chStats->yAxis->range().upper >= form.statistics().maxLev);
            QVERIFY(!form.densityImage().isNull());
            QCOMPARE(form.densityImage().width(), 2 * bandCount);
            QVERIFY(controls(form).imColourBar->isVisible());
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_bands.png"));

            form.setSeriesActive(8, false);
            form.drawStatistics(false);
            QVERIFY(form.densityImage().isNull());
            QVERIFY(!controls(form).imColourBar->isVisible());
            QCOMPARE(controls(form).chStats->graph(3)->dataCount(), bandCount); // the lines stay
            form.setSeriesActive(8, true);
            form.drawStatistics(false);
            QVERIFY(controls(form).imColourBar->isVisible());

            controls(form).btSaveImage->click();
            QVERIFY(!QImage(QString::fromStdString(chartFile)).isNull());
            QCOMPARE(dialogs.fileSpecs.back().defaultExt, std::string("jpg"));

            form.resize(640, 420);
            QCoreApplication::processEvents();
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_bands_small.png"));
            const int plotWidth = controls(form).chStats->axisRect()->width();
            controls(form).cbShowLegend->setChecked(false); // the plot takes the legend's room
            QVERIFY(controls(form).chStats->axisRect()->width() > plotWidth + 50);
            controls(form).cbShowLegend->setChecked(true);

            // H2 has no band levels: nothing of H1 is left under its title.
            // Nor for H3, without data in the selection.
            for (int recorder : {1, 2}) {
                controls(form).cbHydrophones->setCurrentIndex(recorder);
                QVERIFY(settled(form));
                QCOMPARE(controls(form).chStats->graph(3)->dataCount(), 0);
                QVERIFY(form.densityImage().isNull());
                QVERIFY(!controls(form).imColourBar->isVisible());
                QVERIFY(!controls(form).btSpectrogram->isEnabled());
                QVERIFY(controls(form).chStats->axisRect()->background().isNull());
            }
            controls(form).cbHydrophones->setCurrentIndex(0);
            QVERIFY(settled(form));
            QCOMPARE(controls(form).chStats->graph(3)->dataCount(), bandCount);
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
        TFormatSettings comma;
        comma.decimalSeparator = ',';
        TBandsTimeForm bands(nullptr, messages, dialogs);
        showSelection(bands, TMedium::Water, comma);
        const std::string levelsFile = dir.file("levels.txt");
        dialogs.fileAnswers.push_back(levelsFile);
        bool checked = false;
        dialogs.modalAnswers.push_back(openSpectrogramOnceSettled(bands));
        const auto checks = [&](QDialog& dialog) {
            auto& form = static_cast<TSpectrogram2Form&>(dialog);
            QVERIFY(settled(form));
            QCOMPARE(form.windowTitle(), QString("Spectrogram"));
            QVERIFY(controls(form).edMinLev->text().contains(','));
            const QImage& picture = controls(form).pb->picture();
            QVERIFY(!picture.isNull());
            QCOMPARE(picture.size(), controls(form).pb->size());
            // Band 1 lies one band above the bottom row of the image.
            const int ih = controls(form).pb->height() - 30;
            const int y = (ih - 1) - (ih - 1) * constantBand / (bandCount - 1);
            const double level = bands.input().levels->at("H1").band(0, constantBand);
            QCOMPARE(form.hoverText(controls(form).pb->width() / 2.0, y),
                     QString::number(level, 'f', 1).replace('.', ','));
            QVERIFY(form.hoverText(10, y).isEmpty()); // over the band labels
            // Every band label (16Hz to 16kHz, the top one at the image's top
            // edge) and every level label is whole: its text as high as a
            // capital letter.
            QFont labelFont = form.font();
            labelFont.setPointSizeF(8);
            const int capital = QFontMetrics(labelFont).capHeight();
            const std::vector<int> bandLabels = textRunHeights(picture, 20, 54);
            const std::vector<int> levelLabels = textRunHeights(picture, picture.width() - 35, picture.width());
            QVERIFY(bandLabels.size() >= 6);
            QVERIFY(levelLabels.size() >= 4);
            for (const std::vector<int>* labels : {&bandLabels, &levelLabels})
                for (int height : *labels)
                    QVERIFY2(height >= capital - 1, qPrintable(QString("a label %1 px high").arg(height)));
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_spectrogram.png"));

            controls(form).btLevelsToFile->click();
            QCOMPARE(firstLine(levelsFile), std::string("Spectrogram, one-third octave bands."));
            QCOMPARE(dialogs.fileSpecs.back().defaultExt, std::string("txt"));

            form.resize(620, 400);
            QCoreApplication::processEvents();
            QVERIFY(settled(form));
            QCOMPARE(controls(form).pb->picture().size(), controls(form).pb->size());

            for (int recorder : {1, 2}) { // no band levels; no data in the selection
                controls(form).cbHydrophones->setCurrentIndex(recorder);
                QVERIFY(settled(form));
                QVERIFY(controls(form).pb->picture().isNull());
            }
            controls(form).cbHydrophones->setCurrentIndex(0);
            controls(form).edMinLev->setText("90");
            controls(form).edMaxLev->setText("80"); // min above max draws nothing
            QVERIFY(settled(form));
            QVERIFY(controls(form).pb->picture().isNull());
            checked = true;
        };
        dialogs.modalAnswers.push_back(answer(checks));
        bands.execute();
        QVERIFY(checked);
    }

    // Whatever is typed into the level limits, the window draws a whole
    // picture or none, and comes back.
    void bandSpectrogramLimitsTakeNoHostileNumber_data() { test::addHostileLimitRows(); }
    void bandSpectrogramLimitsTakeNoHostileNumber()
    {
        QFETCH(QString, minText);
        QFETCH(QString, maxText);
        QFETCH(QLocale, locale);
        FakeUserDialogs dialogs;
        TFormatSettings format;
        format.decimalSeparator = static_cast<char>(locale.decimalPoint().at(0).unicode());
        TBandsTimeForm bands(nullptr, messages, dialogs);
        showSelection(bands, TMedium::Water, format);
        bool checked = false;
        dialogs.modalAnswers.push_back(openSpectrogramOnceSettled(bands));
        dialogs.modalAnswers.push_back(answer([&](QDialog& dialog) {
            auto& form = static_cast<TSpectrogram2Form&>(dialog);
            QVERIFY(settled(form));
            controls(form).edMinLev->setText(minText);
            controls(form).edMaxLev->setText(maxText);
            QVERIFY(settled(form));
            const QImage& picture = controls(form).pb->picture();
            QVERIFY(picture.isNull() || picture.size() == controls(form).pb->size());
            controls(form).edMinLev->setText("40");
            controls(form).edMaxLev->setText("120");
            QVERIFY(settled(form));
            QVERIFY(!controls(form).pb->picture().isNull());
            checked = true;
        }));
        bands.execute();
        QVERIFY(checked);
    }

    // The level line, the cumulative exposure, the tables against a direct
    // sum of the period energies, the chart export, and a recorder without
    // data in the selection clearing everything.
    void exposureWindow()
    {
        FakeUserDialogs dialogs;
        TempDir dir;
        TEnergyTimeForm form(nullptr, messages, dialogs);
        showSelection(form);
        const std::string chartFile = dir.file("exposure.png");
        dialogs.fileAnswers.push_back(chartFile);
        bool checked = false;
        const auto checks = [&](QDialog&) {
            QVERIFY(settled(form));
            const TPeriodLevels& periods = form.input().levels->at("H1");
            double energy = 0;
            for (std::size_t i = 0; i < periods.size(); ++i)
                energy += std::pow(10.0, periods.leq(i) / 10);
            const double sel = 10 * std::log10(energy); // dt = 1 s
            QCOMPARE(controls(form).srLevels->dataCount(), int(periods.size()));
            QCOMPARE(controls(form).srCumulative->dataCount(), int(periods.size()));
            QCOMPARE(cellText(*controls(form).sgPercentages, 3, 0), QString("100%"));
            QCOMPARE(cellText(*controls(form).sgPercentages, 3, 1).toDouble(), std::round(sel * 10) / 10);
            QCOMPARE(cellText(*controls(form).sgPercentages, 1, 0), QString("5%"));
            QCOMPARE(cellText(*controls(form).sgTimeBetween, 1, 0), QString("0% to 100%"));
            QCOMPARE(cellText(*controls(form).sgTimeBetween, 1, 1), QString("1080 s"));
            // Most of the exposure lies in the swell around period 700.
            const double t5 = form.exposure().time5;
            const double t95 = form.exposure().time95;
            QVERIFY(t5 > T0(60) && t5 < T0(700) && t95 > T0(700) && t95 < T0(1140));
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_exposure.png"));

            controls(form).btSaveImage->click();
            QVERIFY(!QImage(QString::fromStdString(chartFile)).isNull());

            form.resize(700, 420);
            QCoreApplication::processEvents();
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_exposure_small.png"));

            controls(form).cbHydrophones->setCurrentIndex(2); // H3: nothing in the selection
            QVERIFY(settled(form));
            QCOMPARE(controls(form).srLevels->dataCount(), 0);
            QCOMPARE(controls(form).srCumulative->dataCount(), 0);
            QCOMPARE(cellText(*controls(form).sgPercentages, 3, 1), QString());
            QCOMPARE(cellText(*controls(form).sgTimeBetween, 0, 1), QString());
            checked = true;
        };
        dialogs.modalAnswers.push_back(answer(checks));
        QCOMPARE(form.execute(), int(QDialog::Accepted));
        QVERIFY(checked);
    }

    // Opening shows the window at once with the Calculating panel while the
    // statistics are held back on the worker; they arrive equal to the
    // engine's; a newer request drops an older result, whether still
    // computing or already queued; a recorder with nothing to show clears
    // the chart.
    void bandStatisticsOnAWorker()
    {
        FakeUserDialogs dialogs;
        TBandsTimeForm form(nullptr, messages, dialogs);
        showSelection(form);
        auto gate = std::make_unique<TGate>(form.backgroundJob());
        int completed = 0;
        connect(&form, &TBandsTimeForm::calculationCompleted, this, [&] { ++completed; });
        bool checked = false;
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QVERIFY(form.calculating());
            QVERIFY(controls(form).lyCalculating->isVisible());
            QCOMPARE(controls(form).lyCalculating->text(), QString("Calculating Percentiles..."));
            QVERIFY(!controls(form).btSpectrogram->isEnabled());
            QVERIFY(form.densityImage().isNull());
            QTRY_COMPARE(gate->waiting.load(), 1); // shown, and its statistics not yet computed
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_bands_calculating.png"));

            // Two newer requests while the first is held back: only the last
            // one's result arrives.
            controls(form).cbHydrophones->setCurrentIndex(2);
            QTRY_COMPARE(gate->waiting.load(), 1);
            QVERIFY(controls(form).lyCalculating->isVisible());
            controls(form).cbHydrophones->setCurrentIndex(0);
            QTRY_COMPARE(gate->waiting.load(), 1);
            gate->open();
            QVERIFY(settled(form));
            QCOMPARE(completed, 1);
            const TBandStatistics expected =
                computeBandStatistics(form.input().levels->at("H1"), bandWeights(project[0].bands, weighting), 1);
            const TBandStatistics& shown = form.statistics();
            QCOMPARE(shown.counts, expected.counts);
            QCOMPARE(shown.minLev, expected.minLev);
            QCOMPARE(shown.maxLev, expected.maxLev);
            for (std::size_t b = 0; b < expected.bands.size(); ++b)
                for (std::size_t k = 0; k < expected.bands[b].size(); ++k)
                    QVERIFY(shown.bands[b][k] == expected.bands[b][k] ||
                            (std::isnan(shown.bands[b][k]) && std::isnan(expected.bands[b][k])));
            QCOMPARE(controls(form).chStats->graph(3)->dataCount(), bandCount);
            QVERIFY(!controls(form).lyCalculating->isVisible());

            // H1 again, its result left queued while H3, without data in the
            // selection, is chosen: H1's curves must not come back under H3.
            controls(form).cbHydrophones->setCurrentIndex(2);
            controls(form).cbHydrophones->setCurrentIndex(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            controls(form).cbHydrophones->setCurrentIndex(2);
            QVERIFY(settled(form));
            QCoreApplication::processEvents();
            QCOMPARE(completed, 2); // H3's, which has no levels; not H1's
            QVERIFY(!form.statistics().hasLevels());
            QCOMPARE(controls(form).chStats->graph(3)->dataCount(), 0);
            QVERIFY(controls(form).chStats->axisRect()->background().isNull());
            checked = true;
        }));
        form.execute();
        QVERIFY(checked);
    }

    // Closing, or destroying, a window whose computation is still running
    // waits for the worker; nothing of it arrives afterwards.
    void closingDuringARunWaits()
    {
        FakeUserDialogs dialogs;
        auto bands = std::make_unique<TBandsTimeForm>(nullptr, messages, dialogs);
        auto exposure = std::make_unique<TEnergyTimeForm>(nullptr, messages, dialogs);
        showSelection(*bands);
        showSelection(*exposure);
        int completed = 0;
        connect(bands.get(), &TBandsTimeForm::calculationCompleted, this, [&] { ++completed; });
        connect(exposure.get(), &TEnergyTimeForm::calculationCompleted, this, [&] { ++completed; });
        TGate bandsGate(bands->backgroundJob());
        TGate exposureGate(exposure->backgroundJob());

        int running = 0;
        const auto closeWhileRunning = [&](QDialog& dialog) {
            if (auto* form = qobject_cast<TBandsTimeForm*>(&dialog); form && form->calculating())
                ++running;
            if (auto* form = qobject_cast<TEnergyTimeForm*>(&dialog); form && form->calculating())
                ++running;
            return int(QDialog::Rejected);
        };
        dialogs.modalAnswers.push_back(closeWhileRunning);
        dialogs.modalAnswers.push_back(closeWhileRunning);
        bands->execute();
        exposure->execute();
        QCOMPARE(running, 2);
        QVERIFY(!bands->calculating());
        QVERIFY(!exposure->calculating());
        QCOMPARE(bandsGate.waiting.load(), 0);
        QCOMPARE(exposureGate.waiting.load(), 0);

        // Shown again and destroyed while computing.
        bands->show();
        exposure->show();
        QVERIFY(bands->calculating());
        QVERIFY(exposure->calculating());
        QTRY_COMPARE(bandsGate.waiting.load() + exposureGate.waiting.load(), 2);
        bands.reset();
        exposure.reset();
        QCoreApplication::processEvents();
        QCOMPARE(completed, 0);
    }

    // The exposure and the band spectrogram also open at once, busy, and
    // show what the engine computes once it arrives.
    void exposureAndSpectrogramOnAWorker()
    {
        FakeUserDialogs dialogs;
        TEnergyTimeForm exposure(nullptr, messages, dialogs);
        showSelection(exposure);
        auto gate = std::make_unique<TGate>(exposure.backgroundJob());
        bool checked = false;
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QVERIFY(exposure.calculating());
            QVERIFY(controls(exposure).lyCalculating->isVisible());
            QCOMPARE(controls(exposure).srLevels->dataCount(), 0);
            QTRY_COMPARE(gate->waiting.load(), 1);
            QVERIFY(saveLaidOutScreenshot(exposure, "bandwindows_exposure_calculating.png"));
            gate->open();
            QVERIFY(settled(exposure));
            const TSoundExposure expected =
                computeSoundExposure(exposure.input().levels->at("H1"), weighting, project.dt(), selection, 1);
            QCOMPARE(controls(exposure).srLevels->dataCount(), int(expected.size()));
            QCOMPARE(controls(exposure).srCumulative->dataCount(), int(expected.size()));
            const auto last = controls(exposure).srCumulative->data()->constEnd() - 1;
            QCOMPARE(last->key, expected.time(expected.size() - 1));
            QCOMPARE(last->value, 100.0);
            QCOMPARE(exposure.exposure().totalExposure, expected.totalExposure);
            QCOMPARE(exposure.exposure().time95, expected.time95);
            QVERIFY(!controls(exposure).lyCalculating->isVisible());
            checked = true;
        }));
        exposure.execute();
        QVERIFY(checked);

        TBandsTimeForm bands(nullptr, messages, dialogs);
        showSelection(bands);
        TSpectrogram2Form spectrogram(nullptr, messages, dialogs);
        spectrogram.setInput(bands.input()); // H1, H2, H3, the levels shared
        QCOMPARE(spectrogram.input().levels.get(), bands.input().levels.get());
        QCOMPARE(controls(spectrogram).cbHydrophones->count(), 3);
        gate = std::make_unique<TGate>(spectrogram.backgroundJob());
        checked = false;
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QVERIFY(spectrogram.calculating());
            QVERIFY(controls(spectrogram).lyCalculating->isVisible());
            QVERIFY(controls(spectrogram).pb->picture().isNull());
            QTRY_COMPARE(gate->waiting.load(), 1);
            QVERIFY(saveLaidOutScreenshot(spectrogram, "bandwindows_spectrogram_calculating.png"));
            gate->open();
            QVERIFY(settled(spectrogram));
            // The cells are the engine's image between the data's limits.
            const TPeriodLevels& periods = bands.input().levels->at("H1");
            const auto range = bandSpectrogramLevelRange(periods);
            QVERIFY(range.has_value());
            const TBandSpectrogramLayout layout{controls(spectrogram).pb->width(), controls(spectrogram).pb->height()};
            const TColourMaps maps = TColourMap::defaultColourMaps();
            const TColourMap* map = maps.find("ROYGBIV");
            QVERIFY(map);
            const TBandImage image = bandSpectrogramImage(periods, bandWeights(project[0].bands, weighting), *map,
                                                          *range, layout.imageWidth(), layout.imageHeight());
            const QImage& shown = controls(spectrogram).pb->picture();
            QCOMPARE(shown.size(), controls(spectrogram).pb->size());
            for (const auto& [x, y] : {std::pair{0, 0}, {image.width / 2, image.height / 2},
                                       {image.width - 1, image.height - 1}, {image.width / 3, image.height - 5}})
                QCOMPARE(shown.pixel(TBandSpectrogramLayout::imageLeft + x, y), image.at(x, y));
            checked = true;
        }));
        spectrogram.execute();
        QVERIFY(checked);
    }

    // A window keeps what it was given: the project it came from may change
    // or go before it is shown.
    void inputOutlivesTheProject()
    {
        FakeUserDialogs dialogs;
        TBandsTimeForm bands(nullptr, messages, dialogs);
        TEnergyTimeForm exposure(nullptr, messages, dialogs);
        {
            auto gone = std::make_unique<THydrophones>();
            buildProject(*gone); // the same levels as project's
            bands.setInput(periodLevelsInput(*gone, {selection, TMedium::Water, {}}, weighting));
            exposure.setInput(bands.input());
            gone->clear();
        }
        TLevelMaps levels;
        project.levelsMapsWithTimeRange(selection, weighting, levels, {}, nullptr, nullptr);
        int checked = 0;
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QVERIFY(settled(bands));
            QCOMPARE(controls(bands).cbHydrophones->count(), 3);
            QVERIFY(bands.selectedRecorder() != nullptr);
            const TBandStatistics expected =
                computeBandStatistics(levels.at("H1"), bandWeights(project[0].bands, weighting), 1);
            QCOMPARE(bands.statistics().counts, expected.counts);
            QCOMPARE(bands.statistics().maxLev, expected.maxLev);
            ++checked;
        }));
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QVERIFY(settled(exposure));
            const TSoundExposure expected =
                computeSoundExposure(levels.at("H1"), weighting, project.dt(), selection, 1);
            QCOMPARE(exposure.exposure().totalExposure, expected.totalExposure);
            QCOMPARE(exposure.exposure().time95, expected.time95);
            ++checked;
        }));
        bands.execute();
        exposure.execute();
        QCOMPARE(checked, 2);
    }

    // A day of 1 s periods: the exposure window draws a thinned level line,
    // thin, whose peak is still the day's highest level.
    void longExposureLineIsThinned()
    {
        THydrophones day;
        std::vector<double> leqs(86400);
        for (std::size_t i = 0; i < leqs.size(); ++i)
            leqs[i] = -40 + 8 * std::sin(static_cast<double>(i) / 9000.0) + static_cast<double>(i % 17) / 4;
        leqs[50000] = -5; // one loud second
        addCalibrated(day, levFile("D1", T0(0), 1, leqs));
        day[0].calibration.actualLevel = 160;
        day[0].calibration.wavFileLevel = 0;
        FakeUserDialogs dialogs;
        TEnergyTimeForm form(nullptr, messages, dialogs);
        form.setInput(periodLevelsInput(day, {TTimeRange(T0(0), T0(86400)), TMedium::Water, {}}, weighting));
        bool checked = false;
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QVERIFY(settled(form));
            QCOMPARE(form.exposure().size(), leqs.size());
            QVERIFY(controls(form).srLevels->dataCount() <= int(2 * thinnedLineBuckets));
            QVERIFY(controls(form).srCumulative->dataCount() <= int(2 * thinnedLineBuckets));
            double highest = -1e9;
            for (const QCPGraphData& p : *controls(form).srLevels->data())
                highest = std::max(highest, p.value);
            QCOMPARE(highest, form.exposure().highest);
            QCOMPARE(controls(form).srLevels->pen().widthF(), 1.0);
            QVERIFY(saveLaidOutScreenshot(form, "bandwindows_exposure_day.png"));
            checked = true;
        }));
        form.execute();
        QVERIFY(checked);
    }

private:
    // Gives a band window the project's levels over the selection, as the
    // "Bands" and "Exposure" commands do before they open one.
    template <class Form>
    void showSelection(Form& form, TMedium medium = TMedium::Water, const TFormatSettings& format = {})
    {
        form.setInput(periodLevelsInput(project, {selection, medium, format}, weighting));
    }

    RecordingMessageBox messages; // what the windows show
    THydrophones project;
    TTimeRange selection;
    TWeighting weighting;
};

QTEST_MAIN(TestBandWindows)
#include "tst_bandwindows.moc"
