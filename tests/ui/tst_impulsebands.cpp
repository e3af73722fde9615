// A recording of identical impulses, computed into levels as the program
// does, shown in the frame's spectrogram and the band spectrogram window:
// every impulse shows alike, wherever it falls on the blocks of the
// computation.
#include "AnalysisWindowControls.h"
#include "FakeUserDialogs.h"
#include "Screenshot.h"
#include "recordings/LevelSignals.h"
#include "recordings/RecorderFixtures.h"
#include "analysis/BandSpectrogram.h"
#include "core/ColourMap.h"
#include "recordings/SpectrogramImage.h"
#include "ui/analysis/AnalysisInput.h"
#include "ui/analysis/BandSpectrogramBox.h"
#include "ui/analysis/Spectrogram2Form.h"
#include "ui/main/SpectrogramView.h"

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <memory>
#include <random>

using namespace snv;
using namespace snv::test;

namespace {

constexpr std::uint32_t impulseFs = 48000;
constexpr double impulseEvery = 2.37; // s: the impulses fall at ever other places on the blocks
constexpr int impulseCount = 25;

// 60 s of faint noise with a 5 ms burst at 8 kHz every 2.37 s from 1 s on.
std::vector<float> impulses()
{
    std::mt19937 rng(4);
    std::normal_distribution<double> noise(0, 0.0005);
    std::vector<float> x(60 * impulseFs);
    for (float& v : x)
        v = static_cast<float>(noise(rng));
    for (int k = 0; k < impulseCount; ++k) {
        const auto start = static_cast<std::size_t>((1 + k * impulseEvery) * impulseFs);
        for (std::size_t i = 0; i < impulseFs / 200; ++i)
            x[start + i] += static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 8000 * i / impulseFs));
    }
    return x;
}

std::unique_ptr<THydrophones> impulseProject(const TempDir& dir)
{
    LevelRun run;
    run.dt = 0.1;
    run.highF = 10;
    auto lev = computeLevels(writeFloatWav(dir, "H1_20230105_123000.wav", impulseFs, impulses()), run);
    auto phones = std::make_unique<THydrophones>();
    if (lev) {
        // A hydrophone's: full scale is 170 dB re 1 uPa.
        THydrophone& phone = addCalibrated(*phones, std::move(lev));
        phone.calibration.actualLevel = 170;
        phone.calibration.wavFileLevel = 0;
    }
    return phones;
}

std::function<int(QDialog&)> answer(std::function<void(QDialog&)> checks)
{
    return [checks = std::move(checks)](QDialog& dialog) {
        checks(dialog);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestImpulseBands : public QObject {
    Q_OBJECT

private slots:
    // The levels behind both pictures: each impulse's loudest period in the
    // 8 kHz band within 3.5 dB of every other's (the energy of a burst near a
    // period boundary is shared by two periods), its energy summed over the
    // periods around it within 0.5 dB.
    void everyImpulseHasTheSameBandLevels()
    {
        TempDir dir;
        auto phones = impulseProject(dir);
        QCOMPARE(phones->count(), std::size_t(1));
        const TLevFile& lev = (*phones)[0].levFile(0);
        QCOMPARE(lev.dataLength(), 600);
        const int band = bandIndexOf(lev.bands, 8000);
        double loudestLow = 1e9, loudestHigh = -1e9, energyLow = 1e300, energyHigh = 0;
        for (int k = 0; k < impulseCount; ++k) {
            const auto p0 = static_cast<std::size_t>((1 + k * impulseEvery) / 0.1);
            double loudest = -1e9, energy = 0;
            for (std::size_t p = p0 - 2; p <= p0 + 2; ++p) {
                const double level = lev.spectrum[static_cast<std::size_t>(band)][p];
                loudest = std::max(loudest, level);
                energy += std::pow(10.0, level / 10);
            }
            loudestLow = std::min(loudestLow, loudest);
            loudestHigh = std::max(loudestHigh, loudest);
            energyLow = std::min(energyLow, energy);
            energyHigh = std::max(energyHigh, energy);
        }
        QVERIFY2(loudestHigh - loudestLow < 3.5, qPrintable(QString::number(loudestHigh - loudestLow)));
        QVERIFY2(10 * std::log10(energyHigh / energyLow) < 0.5,
                 qPrintable(QString::number(10 * std::log10(energyHigh / energyLow))));
    }

    void frameSpectrogramShowsEveryImpulse()
    {
        TempDir dir;
        auto phones = impulseProject(dir);
        const TColourMaps maps = TColourMap::defaultColourMaps();
        TSpectrogramView view;
        view.resize(1000, 320);
        view.setColourMap(maps.find("ROYGBIV"));
        view.setRecorders(phones.get());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.loadSpectrogram(phones->phoneMatchingId("H1"), nullptr);
        view.setDisplayTimeRange(TTimeRange(phones->startTime(), (*phones)[0].levFile(0).endTime()));
        view.drawSpectrogram();
        QCoreApplication::processEvents();
        QVERIFY(screenshotWritten(view, "impulsebands_frame_spectrogram.png"));
    }

    void bandSpectrogramWindowShowsEveryImpulse()
    {
        TempDir dir;
        auto phones = impulseProject(dir);
        RecordingMessageBox messages;
        FakeUserDialogs dialogs;
        TWeighting linear = unweighted();
        const TTimeRange all(phones->startTime(), (*phones)[0].levFile(0).endTime());
        TSpectrogram2Form form(nullptr, messages, dialogs);
        form.setInput(periodLevelsInput(*phones, {all, TMedium::Water, {}}, linear));
        bool checked = false;
        dialogs.modalAnswers.push_back(answer([&](QDialog&) {
            QDeadlineTimer deadline(20000);
            while (form.calculating() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QVERIFY(!form.calculating());
            QVERIFY(!controls(form).pb->picture().isNull());
            QCoreApplication::processEvents();
            QVERIFY(screenshotWritten(form, "impulsebands_band_spectrogram.png"));
            checked = true;
        }));
        form.execute();
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestImpulseBands)
#include "tst_impulsebands.moc"
