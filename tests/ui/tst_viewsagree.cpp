// Two views, one answer: over a selection whose ends are not exact in binary,
// of 0.1 s periods of two recorders that overlap in time, under the linear
// and a frequency weighting, the band statistics window gives every band the
// statistics the frame's band chart and tables give it, and the exposure
// window's total exposure is the SEL of the frame's overview table.

#include "AnalysisWindowControls.h"
#include "Controls.h"
#include "FrameTestWindow.h"
#include "ProjectFixture.h"

#include "analysis/BandStatistics.h"
#include "analysis/SoundExposure.h"
#include "core/DateTime.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/Weighting.h"
#include "ui/analysis/BandsTimeForm.h"
#include "ui/analysis/EnergyTimeForm.h"
#include "ui/kit/Forms.h"
#include "ui/main/ChartButtons.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/SelectionStatistics.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using namespace snv;
using snv::test::controls;
using snv::test::TLevFileSpec;

namespace {

constexpr int agreeingBandCount = 40;
constexpr double agreeingCalibration = 170;
// The periods that start in the selection, [3.7 s, 251.3 s) from the first
// recorder's start: 37 ... 2512 of H1, and 34 ... 2509 of H2, which starts
// 0.3 s later.
constexpr std::size_t selectedPeriods = 2476;

// Five minutes of 0.1 s periods from start: levels and band levels that vary
// from period to period, so that one period more or less changes every
// energy average.
TLevFileSpec agreeingRecorderSpec(const std::string& id, TDateTime start, double phase)
{
    TLevFileSpec spec;
    spec.id = id;
    spec.start = start;
    spec.dt = 0.1;
    spec.periods = 3000;
    spec.bandCount = agreeingBandCount;
    spec.leq = [phase](int i) { return -60 + 5 * std::sin(i / 170.0 + phase) + 3 * std::sin(i / 13.7); };
    spec.lpk = [phase](int i) { return -45 + 5 * std::sin(i / 170.0 + phase) + 4 * std::sin(i / 5.1); };
    spec.band = [phase](int b, int i) {
        return -75 + 0.4 * b + 4 * std::sin(i / 90.0 + b / 4.0 + phase) + 2 * std::sin(i / 7.3 + b);
    };
    return spec;
}

template <class TForm>
bool agreeingSettled(TForm& form)
{
    return QTest::qWaitFor([&] { return !form.calculating(); }, 20000);
}

double exposureLevel(const TSoundExposure& exposure)
{
    return 10 * std::log10(exposure.totalExposure);
}

// The SEL the overview table shows for a recorder.
double overviewSEL(const TLevelsStatistics& s, const TWeighting& weighting)
{
    return s.overallExposure(weighting);
}

// Where the band statistics window and the frame's statistics of one
// recorder differ: the periods the window took, its statistics of every band
// against the frame's band percentiles, and its Leq against the band chart's
// Leq bar (every period here has band levels).  Empty when they agree.
QString bandDisagreement(const TLevelsStatistics& frame, const TBandStatistics& window, const THydrophone& phone,
                         const TWeighting& weighting)
{
    const auto bands = static_cast<std::size_t>(agreeingBandCount);
    const QString id = QString::fromStdString(phone.id());
    if (frame.bandPercentiles.size() < bands || window.bands.size() < bands || frame.average.spect.size() < bands)
        return id + ": band statistics missing";
    for (std::size_t b = 0; b < bands; ++b) {
        const QString band = id + QString(" band %1: ").arg(b);
        if (window.counts[b] != selectedPeriods)
            return band + QString("%1 periods").arg(window.counts[b]);
        const double gain = weighting.weighting(phone.bands.centreFreq(static_cast<int>(b)));
        const double bar = frame.average.spect[b] + gain;
        const double rms = window.bands[b][ord(TPercentile::Leq)];
        if (!(std::abs(bar - rms) < 1e-9))
            return band + QString("chart's Leq %1, window's %2").arg(bar, 0, 'f', 12).arg(rms, 0, 'f', 12);
        for (int p = 0; p < percentileCount; ++p) {
            const double inFrame = frame.bandPercentiles[b][std::size_t(p)] + gain;
            const double inWindow = window.bands[b][std::size_t(p)];
            if (!(std::abs(inFrame - inWindow) < 1e-9))
                return band + QString("statistic %1: frame %2, window %3")
                                  .arg(p)
                                  .arg(inFrame, 0, 'f', 12)
                                  .arg(inWindow, 0, 'f', 12);
        }
    }
    return {};
}

} // namespace

class TestViewsAgree : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

private slots:
    void init()
    {
        prepareFolders();
        createFrame();
        bandsForm = new TBandsTimeForm(window.get(), *messages, *dialogs);
        services->forms.BandsTimeForm = bandsForm;
        exposureForm = new TEnergyTimeForm(window.get(), *messages, *dialogs);
        services->forms.EnergyTimeForm = exposureForm;
        QVERIFY(showFrame());
        THydrophones& phones = frame->state().hydrophones();
        const TDateTime start = test::fixtureStart();
        test::addRecorderFile(phones, agreeingRecorderSpec("H1", start, 0), agreeingCalibration);
        test::addRecorderFile(phones, agreeingRecorderSpec("H2", incMilliSecond(start, 300), 1.3), agreeingCalibration);
        frame->projectCommands().loadLVXFiles({});
        QCoreApplication::processEvents();
        // 12:00:03.7 to 12:04:11.3: neither end is a binary fraction of a day.
        frame->state().setSelection(TTimeRange(incMilliSecond(start, 3700), incMilliSecond(start, 251300)));
    }

    void cleanup()
    {
        services->forms.BandsTimeForm = nullptr;
        services->forms.EnergyTimeForm = nullptr;
        dropFrame();
    }

    void bandStatisticsAndExposureAgreeWithTheFrame_data()
    {
        QTest::addColumn<bool>("weighted");
        QTest::newRow("linear") << false;
        QTest::newRow("weighted") << true;
    }

    void bandStatisticsAndExposureAgreeWithTheFrame()
    {
        QFETCH(bool, weighted);
        if (weighted) {
            std::size_t index = 0;
            while (frame->state().weightingList()[index].linear)
                ++index;
            frame->state().selectWeighting(index);
        }
        const TWeighting& weighting = frame->state().weighting();
        QCOMPARE(weighting.linear, !weighted);
        const std::vector<TLevelsStatistics> frameStats = frame->statistics().current();
        QCOMPARE(frameStats.size(), std::size_t(2));

        QString bandsDisagree = "not shown";
        dialogs->modalAnswers.push_back([&](QDialog&) {
            bandsDisagree.clear();
            for (int recorder = 0; recorder < 2 && bandsDisagree.isEmpty(); ++recorder) {
                controls(*bandsForm).cbHydrophones->setCurrentIndex(recorder);
                const auto r = static_cast<std::size_t>(recorder);
                bandsDisagree = agreeingSettled(*bandsForm)
                                    ? bandDisagreement(frameStats[r], bandsForm->statistics(),
                                                       frame->state().hydrophones()[r], weighting)
                                    : "still calculating";
            }
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btBandsTimeView"), Qt::LeftButton);
        QVERIFY2(bandsDisagree.isEmpty(), qPrintable(bandsDisagree));

        bool exposureChecked = false;
        dialogs->modalAnswers.push_back([&](QDialog&) {
            for (int recorder = 0; recorder < 2; ++recorder) {
                controls(*exposureForm).cbHydrophones->setCurrentIndex(recorder);
                if (!agreeingSettled(*exposureForm))
                    return int(QDialog::Rejected);
                const double inFrame = overviewSEL(frameStats[std::size_t(recorder)], weighting);
                const double inWindow = exposureLevel(exposureForm->exposure());
                if (!(std::abs(inFrame - inWindow) < 1e-9)) {
                    qWarning("recorder %d SEL: frame %.12f, exposure window %.12f", recorder, inFrame, inWindow);
                    return int(QDialog::Rejected);
                }
            }
            exposureChecked = true;
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(test::control<QPushButton>(frame->chartButtons(), "btEnergyVsTime"), Qt::LeftButton);
        QVERIFY(exposureChecked);
    }

private:
    TBandsTimeForm* bandsForm = nullptr;
    TEnergyTimeForm* exposureForm = nullptr;
};

QTEST_MAIN(TestViewsAgree)
#include "tst_viewsagree.moc"
