// The calibration dialog: the formula tabs' files, the reference-signal tab
// on a generated reference, its load/clear states, the hint, and the frame's
// Calibrate command.

#include "AppTestServices.h"
#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "HostileNumbers.h"
#include "Screenshot.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include "core/Settings.h"
#include "recordings/Calibration.h"
#include "recordings/CalibrationLevels.h"
#include "ui/dialogs/CalibrationForm.h"
#include "ui/kit/ChartHelper.h"
#include "ui/main/CommandBar.h"
#include "ui/main/MainFrame.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>
#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

using namespace snv;
using snv::test::ui;
using snv::test::saveScreenshot;
namespace fs = std::filesystem;

// Registers the setup callback type with Qt's meta-type system so that
// formulaTabsWriteTheirFiles_data can hold it in a QTest data column and QFETCH can copy it back
// out per row.
Q_DECLARE_METATYPE(std::function<void(TCalibrationForm&)>)

namespace {

using Setup = std::function<void(TCalibrationForm&)>;

// A sine of the given amplitude at 1 kHz, 48 kHz float samples: every 10 ms
// holds 10 whole cycles, so each period's Leq is 20 log10(amplitude / sqrt 2).
// With toneFrom and toneTo the tone sounds only between these times (s), over
// a faint hiss elsewhere.
std::string writeReference(const test::TempDir& dir, const std::string& name, double seconds, double amplitude,
                           double toneFrom = 0, double toneTo = 1e9)
{
    // At 48 kHz, a 10 ms period is 480 samples, and 1 kHz puts exactly 10 cycles in each period. A
    // 2 s file gives 96000 samples and 200 periods.
    const std::uint32_t fs = 48000;
    std::vector<float> samples(static_cast<std::size_t>(seconds * fs));
    // Fixed seed, so the hiss is the same on every run and the axis and level checks stay
    // repeatable.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / fs;
        // Linear congruential step on a 32-bit unsigned value. The wraparound is defined unsigned
        // arithmetic.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1). Centring it and scaling by 1e-3 keeps
        // the hiss within ±0.0005, far below the 0.1 tone, so the tone's plateau stands well clear
        // of it on the level chart.
        const double hiss = 1e-3 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
        // The tone interval is half-open, [toneFrom, toneTo). With the defaults 0 and 1e9, every
        // sample of any realistic file is tone and no hiss is written.
        samples[i] = static_cast<float>(t >= toneFrom && t < toneTo
                                            ? amplitude * std::sin(2 * std::numbers::pi * 1000.0 * t)
                                            : hiss);
    }
    test::WavFormat format;
    // Format tag 3 is the WAV code for IEEE float samples, and it must agree with the 32-bit float
    // payload from samplesFloat.
    format.formatTag = 3;
    format.bits = 32;
    format.fs = fs;
    const std::string file = dir.file(name);
    test::writeBytes(file, test::wavFile(format, test::samplesFloat(samples)));
    return file;
}

// Turns the recorded message texts into a QStringList, so QCOMPARE can print both sides when a
// test fails.
QStringList shown(const test::RecordingMessageBox& box)
{
    QStringList texts;
    for (const std::string& m : box.messages)
        texts << QString::fromStdString(m);
    return texts;
}

// Drags on the chart from one time to another (seconds), through its mouse handlers.
void drag(TCalibrationForm& form, double from, double to)
{
    // Pixels come from the chart's current axis range, so this only lands on the intended times
    // after a reference has been loaded and plotted. The move at the midpoint sits between press
    // and release, as a real drag would.
    form.chSamplesMouseDown(TChartHelper::valueToXPixel(*ui(form).chSamples, from));
    form.chSamplesMouseMove(TChartHelper::valueToXPixel(*ui(form).chSamples, (from + to) / 2));
    form.chSamplesMouseUp(TChartHelper::valueToXPixel(*ui(form).chSamples, to));
}

// The RMS of a sine with amplitude 0.1 is 0.1 / √2 ≈ 0.07071. In dB that is 20 × (−1.1505) ≈
// −23.01, the level the Signal tab should measure for writeReference(..., 0.1).
const double referenceLevel = 20 * std::log10(0.1 / std::sqrt(2.0)); // -23.0103 dB

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh folder, fakes and dialog, so no queued file answer, recorded message
    // or written file leaks between tests. Waiting for exposure gives the chart real geometry
    // before drag turns times into pixels.
    void init()
    {
        folder = std::make_unique<test::TempDir>();
        dialogs = std::make_unique<test::FakeUserDialogs>();
        box = std::make_unique<test::RecordingMessageBox>();
        // The form is built on the fake message box and fake dialogs. Every file prompt is
        // answered from dialogs->fileAnswers, and every message lands in box->messages instead of
        // a modal window.
        form = std::make_unique<TCalibrationForm>(nullptr, *box, *dialogs);
        form->resize(760, 520);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup()
    {
        // The form goes first because it was built from box and dialogs. Releasing those first
        // would leave it referring to destroyed fakes.
        form.reset();
        box.reset();
        dialogs.reset();
        folder.reset();
    }

    void controlsAtShow()
    {
        QCOMPARE(form->windowTitle(), QString("Calibrate"));
        QStringList tabs;
        // Only visible tabs are collected, so a hidden tab, such as the explicit-values tab that
        // typedText later reveals, does not appear in the expected list.
        for (int i = 0; i < ui(*form).tcTabs->count(); ++i)
            if (ui(*form).tcTabs->isTabVisible(i))
                tabs << ui(*form).tcTabs->tabText(i);
        QCOMPARE(tabs, (QStringList{"Signal", "SoundTrap End-to-End", "System Specifications"}));
        QCOMPARE(ui(*form).tcTabs->currentWidget(), ui(*form).tiSignal);
        QCOMPARE(ui(*form).btLoadFile->text(), QString("Load reference signal"));
        // Before any reference is loaded, the inputs and the chart are disabled, and only the load
        // button can act on the Signal tab.
        QVERIFY(!ui(*form).lyInputs->isEnabled());
        QVERIFY(!ui(*form).chSamples->isEnabled());
        QVERIFY(!ui(*form).btCancel->isVisible());
        QVERIFY(!ui(*form).nbCalibrationFreq->isVisible());
        QCOMPARE(ui(*form).nbLevel->value(), 94.0);
        QCOMPARE(ui(*form).nbADCZeroToPeakVolt->value(), 1.414);
        QCOMPARE(ui(*form).chSamples->xAxis->label(), QString("Time (s)"));
        QCOMPARE(ui(*form).chSamples->yAxis->label(), QString("Uncalibrated level (dB)"));
    }

    // Each formula tab writes the short form, read back here.
    void formulaTabsWriteTheirFiles_data()
    {
        QTest::addColumn<Setup>("setup");
        // The tab column indexes the button and info arrays in the test. Slot 0 is unused so that
        // these numbers match the arrays directly.
        QTest::addColumn<int>("tab"); // 1 explicit, 2 SoundTrap, 3 system
        QTest::addColumn<bool>("saveAnswered");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("actual");
        QTest::addColumn<double>("wav");

        // The expected numbers follow the form's level formula traced in the test code:
        // −sensitivity − gain + 20·log10(full-scale volts). The defaults give 0 − 0 +
        // 20·log10(1.414) = 3.00898.
        QTest::newRow("system defaults") << Setup([](TCalibrationForm&) {}) << 3 << true << "" << 3.00898 << 0.0;
        // 170 + 3.00898 = 173.00898.
        QTest::newRow("hydrophone -170 dB")
            << Setup([](TCalibrationForm& f) { ui(f).nbPhoneSensDB->setValue(-170); }) << 3 << true << ""
            << 173.00898 << 0.0;
        // 165.5 + 6 + 20·log10(2) = 171.5 + 6.02060 = 177.52060. A negative gain raises the
        // written level.
        QTest::newRow("negative gain") << Setup([](TCalibrationForm& f) {
            ui(f).nbPhoneSensDB->setValue(-165.5);
            ui(f).nbAmpGaindB->setValue(-6);
            ui(f).nbADCZeroToPeakVolt->setValue(2);
        }) << 3 << true << "" << 177.52060 << 0.0;
        // A zero full-scale voltage is refused before the save prompt appears, so no file spec is
        // recorded. The message is the only effect.
        QTest::newRow("voltage 0 refused")
            << Setup([](TCalibrationForm& f) { ui(f).nbADCZeroToPeakVolt->setValue(0); }) << 3 << false
            << fullScaleVoltageMessage << 0.0 << 0.0;
        // No answer is queued, so the fake save dialog behaves as cancelled. The prompt is still
        // recorded once, but nothing is written.
        QTest::newRow("system save cancelled") << Setup([](TCalibrationForm&) {}) << 3 << false << "" << 0.0 << 0.0;
        QTest::newRow("SoundTrap 176.2") << Setup([](TCalibrationForm& f) { ui(f).nbEndToEnd->setValue(176.2); }) << 2
                                         << true << "" << 176.2 << 0.0;
        QTest::newRow("SoundTrap save cancelled")
            << Setup([](TCalibrationForm& f) { ui(f).nbEndToEnd->setValue(176.2); }) << 2 << false << "" << 0.0 << 0.0;
        QTest::newRow("explicit values") << Setup([](TCalibrationForm& f) {
            ui(f).nbWavLevel->setValue(-20.5);
            ui(f).nbActualLevel->setValue(94);
        }) << 1 << true << "" << 94.0 << -20.5;
    }
    void formulaTabsWriteTheirFiles()
    {
        QFETCH(Setup, setup);
        QFETCH(int, tab);
        QFETCH(bool, saveAnswered);
        QFETCH(QString, message);
        QFETCH(double, actual);
        QFETCH(double, wav);

        const std::string target = folder->file("chain.cal");
        // The null at index 0 lets the tab number from the data row pick the button directly.
        QPushButton* button[] = {nullptr, ui(*form).btExplicitValues, ui(*form).btSoundTrapFullScale, ui(*form).btCreateCALSysSpec};
        QLabel* info[] = {nullptr, ui(*form).lbExplicitInfo, ui(*form).lbTrapInfo, ui(*form).lbSystemSpec};
        // An earlier success must not stay on show when this one fails.
        info[tab]->setText("Calibration file written: earlier.cal");
        setup(*form);
        if (saveAnswered)
            dialogs->fileAnswers.push_back(target);
        button[tab]->click();

        QCOMPARE(shown(*box), message.isEmpty() ? QStringList{} : QStringList{message});
        // Any row without a message reaches the save prompt, whether or not it is answered. A
        // refusal stops before the prompt.
        const bool asked = message.isEmpty();
        QCOMPARE(dialogs->fileSpecs.size(), std::size_t(asked ? 1 : 0));
        if (asked) {
            QCOMPARE(QString::fromStdString(dialogs->fileSpecs[0].filter), QString("Calibration files|*.cal|All files|*.*"));
            QCOMPARE(QString::fromStdString(dialogs->fileSpecs[0].defaultExt), QString("cal"));
            QCOMPARE(QString::fromStdString(dialogs->fileSpecs[0].title), QString("Save Calibration File"));
        }
        // Every message shown during these clicks must also be recorded as an error.
        QCOMPARE(box->errors, box->messages); // a refusal shows as an error
        if (!saveAnswered) {
            QVERIFY(!fs::exists(target));
            QCOMPARE(info[tab]->text(), QString());
            return;
        }
        QCOMPARE(info[tab]->text(), QString::fromStdString("Calibration file written: " + target));
        pugi::xml_document doc;
        QVERIFY(doc.load_file(target.c_str()));
        // The formula tabs write no wavFilename element. Only the Signal tab's full form names the
        // reference recording.
        QVERIFY(!doc.child("calibration").child("wavFilename")); // the short form
        QCOMPARE(QString(doc.child("calibration").child("version").text().get()), QString("2"));
        TCalibration read;
        QVERIFY(read.readFromCALFile(target, *box));
        // The tolerance of 5e-5 matches the five decimals of the expected values in the data rows.
        QVERIFY(std::fabs(read.actualLevel - actual) < 5e-5);
        QVERIFY(std::fabs(read.wavFileLevel - wav) < 5e-5);
    }

    // The tone's plateau lies inside the plot, under a labelled tick, and
    // so does the hiss before it: the level the calibration is about can be
    // read off the axis.
    void levelAxisLabelsAboveAndBelowTheTrace()
    {
        // The tone sounds from 0.3 to 1.7 s, with hiss before and after. The level trace therefore
        // has a high plateau and a low floor, and both must sit inside the axis.
        loadReference(writeReference(*folder, "ref.wav", 2.0, 0.1, 0.3, 1.7));
        QCPAxis& axis = *ui(*form).chSamples->yAxis;
        ui(*form).chSamples->replot();
        bool found = false;
        const QCPRange levels = ui(*form).srSamples->getValueRange(found);
        QVERIFY(found);
        const QCPRange shown = axis.range();
        // Strict inequalities: the trace must not touch either edge of the plot.
        QVERIFY(shown.lower < levels.lower);
        QVERIFY(shown.upper > levels.upper);
        const QVector<double> ticks = axis.tickVector();
        QVERIFY(!ticks.isEmpty());
        QVERIFY2(ticks.last() >= levels.upper, qPrintable(QString::number(ticks.last())));
        QVERIFY(ticks.first() <= levels.lower);
        // The outermost ticks coincide with the axis ends to within 1e-9, so the range is snapped
        // to labelled tick values and both the top and the bottom of the view carry a label.
        QVERIFY(std::fabs(ticks.last() - shown.upper) < 1e-9);
        QVERIFY(std::fabs(ticks.first() - shown.lower) < 1e-9);
    }

    void failedWriteLeavesNoSuccessText()
    {
        ui(*form).tcTabs->setCurrentWidget(ui(*form).tiSystem);
        ui(*form).lbSystemSpec->setText("Calibration file written: earlier.cal");
        // The folder does not exist, so the write fails after the save prompt is answered. Exactly
        // one message is expected, and the earlier success text must be cleared.
        dialogs->fileAnswers.push_back(folder->file("no such folder/chain.cal"));
        ui(*form).btCreateCALSysSpec->click();
        QCOMPARE(box->messages.size(), std::size_t(1));
        QCOMPARE(ui(*form).lbSystemSpec->text(), QString());
    }

    void signedSpecificationBoxes()
    {
        // These three boxes must accept negative values. −170.25 reads back unchanged, so the box
        // is neither clamped at zero nor rounded to fewer than two decimals.
        for (QDoubleSpinBox* signedBox : {ui(*form).nbPhoneSensDB, ui(*form).nbAmpGaindB, ui(*form).nbWavLevel}) {
            signedBox->setValue(-170.25);
            QCOMPARE(signedBox->value(), -170.25);
        }
    }

    // "1,5" typed key by key where '.' marks the decimals is no number: when
    // the edit ends, every box of the dialog holds the value it held before
    // the typing began, not the "1" typed on the way.  The measuring chain's
    // file then keeps a gain of 0: its level is 170 + 20 log10(1.414).
    void typedTextThatIsNoNumberKeepsTheValueBeforeTheEdit()
    {
        loadReference(writeReference(*folder, "ref.wav", 2.0, 0.1));
        // The explicit-values tab is hidden at show, as controlsAtShow checks. It is made visible
        // so that its boxes can be brought to the front and focused.
        ui(*form).tcTabs->setTabVisible(ui(*form).tcTabs->indexOf(ui(*form).tiVals), true);
        // Key-by-key typing needs an active window, or the keystrokes never reach the focused box.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const std::tuple<const char*, QDoubleSpinBox*, QWidget*> boxes[] = {
            {"nbLevel", ui(*form).nbLevel, ui(*form).tiSignal},
            {"nbWavLevel", ui(*form).nbWavLevel, ui(*form).tiVals},
            {"nbActualLevel", ui(*form).nbActualLevel, ui(*form).tiVals},
            {"nbEndToEnd", ui(*form).nbEndToEnd, ui(*form).tiSoundTrap},
            {"nbPhoneSensDB", ui(*form).nbPhoneSensDB, ui(*form).tiSystem},
            {"nbAmpGaindB", ui(*form).nbAmpGaindB, ui(*form).tiSystem},
            {"nbADCZeroToPeakVolt", ui(*form).nbADCZeroToPeakVolt, ui(*form).tiSystem}};
        for (const auto& [name, numberBox, tab] : boxes) {
            // Each box's tab is made current first, because a box on a hidden tab cannot take
            // focus.
            ui(*form).tcTabs->setCurrentWidget(tab);
            // Under the point locale, the comma in "1,5" is no decimal separator, so the typed
            // text is not a valid number once the edit ends.
            numberBox->setLocale(test::pointLocale());
            // The full-scale voltage box gets a different starting value from the other boxes. In
            // either case, after the typing the box must hold exactly that starting value, not the
            // "1" accepted along the way.
            const double before = numberBox == ui(*form).nbADCZeroToPeakVolt ? 2.5 : 7.5;
            numberBox->setValue(before);
            typeAndLeave(*numberBox, QStringLiteral("1,5"));
            QVERIFY2(numberBox->value() == before,
                     qPrintable(QString::fromLatin1(name) + " holds " + QString::number(numberBox->value())));
        }

        ui(*form).tcTabs->setCurrentWidget(ui(*form).tiSystem);
        ui(*form).nbPhoneSensDB->setValue(-170);
        ui(*form).nbAmpGaindB->setValue(0);
        ui(*form).nbADCZeroToPeakVolt->setValue(1.414);
        // The gain is first set to 0, and then the invalid text is typed over it. The written file
        // must show that the gain stayed 0, giving 170 + 20·log10(1.414) ≈ 173.00898.
        typeAndLeave(*ui(*form).nbAmpGaindB, QStringLiteral("1,5"));
        const std::string target = folder->file("chain.cal");
        dialogs->fileAnswers.push_back(target);
        // Messages from the loading and typing above are dropped, so the check that follows only
        // sees what the create click produced.
        box->messages.clear();
        QTest::mouseClick(ui(*form).btCreateCALSysSpec, Qt::LeftButton);
        QCOMPARE(shown(*box), QStringList{});
        TCalibration read;
        QVERIFY(read.readFromCALFile(target, *box));
        QVERIFY(std::abs(read.actualLevel - (170 + 20 * std::log10(1.414))) < 1e-9);
        QCOMPARE(read.wavFileLevel, 0.0);
    }

    // A number typed key by key and not yet ended (the focus stays in the
    // box while Create CAL File is clicked) is the number written.
    void typedNumberIsTakenByTheClickThatFollows()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        ui(*form).tcTabs->setCurrentWidget(ui(*form).tiSystem);
        ui(*form).nbPhoneSensDB->setLocale(test::pointLocale());
        ui(*form).nbPhoneSensDB->setFocus();
        // Focus may arrive asynchronously after setFocus, so QTRY_VERIFY polls instead of checking
        // once.
        QTRY_VERIFY(ui(*form).nbPhoneSensDB->hasFocus());
        ui(*form).nbPhoneSensDB->selectAll();
        QTest::keyClicks(ui(*form).nbPhoneSensDB, QStringLiteral("-165.5"));
        const std::string target = folder->file("typed.cal");
        dialogs->fileAnswers.push_back(target);
        QTest::mouseClick(ui(*form).btCreateCALSysSpec, Qt::LeftButton);
        // Focus is still in the box after the click, so the edit was never ended by a focus
        // change. The click itself must take the typed "-165.5", giving 165.5 + 3.00898.
        QVERIFY(ui(*form).nbPhoneSensDB->hasFocus());
        TCalibration read;
        QVERIFY(read.readFromCALFile(target, *box));
        QVERIFY(std::abs(read.actualLevel - (165.5 + 20 * std::log10(1.414))) < 1e-9);
    }

    // Whatever is typed or pasted into a formula tab's box, its button writes
    // a file of numbers or refuses with a message, and writes nothing else.
    void formulaBoxesTakeNoHostileNumber_data() { test::addHostileNumberRows(); }
    void formulaBoxesTakeNoHostileNumber()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        const std::tuple<const char*, QDoubleSpinBox*, QPushButton*> boxes[] = {
            {"nbWavLevel", ui(*form).nbWavLevel, ui(*form).btExplicitValues},
            {"nbActualLevel", ui(*form).nbActualLevel, ui(*form).btExplicitValues},
            {"nbEndToEnd", ui(*form).nbEndToEnd, ui(*form).btSoundTrapFullScale},
            {"nbPhoneSensDB", ui(*form).nbPhoneSensDB, ui(*form).btCreateCALSysSpec},
            {"nbAmpGaindB", ui(*form).nbAmpGaindB, ui(*form).btCreateCALSysSpec},
            {"nbADCZeroToPeakVolt", ui(*form).nbADCZeroToPeakVolt, ui(*form).btCreateCALSysSpec}};
        // For each box, the helper checks run first. The hostile text is then pasted in, and the
        // box's own button is clicked.
        for (const auto& [name, numberBox, button] : boxes) {
            numberBox->setLocale(locale);
            test::checkDoubleBox(*numberBox, name, text, meaning);
            test::checkDoubleBoxLimits(*numberBox, name);
            test::pasteInto(*numberBox, text);
            // Each box gets its own target file, so a file left by an earlier box cannot satisfy a
            // later box's read.
            const std::string target = folder->file(std::string(name) + ".cal");
            dialogs->fileAnswers.push_back(target);
            box->messages.clear();
            button->click();
            // A message can only be the full-scale voltage refusal, as with a box whose value was
            // pasted to zero. In that case no file may appear.
            if (!box->messages.empty()) {
                QCOMPARE(shown(*box), QStringList{fullScaleVoltageMessage});
                QVERIFY(!fs::exists(target));
                // On refusal the queued save answer was never consumed. Clearing it stops the next
                // box's click from taking it and writing to the wrong file name.
                dialogs->fileAnswers.clear();
                continue;
            }
            TCalibration read;
            QVERIFY2(read.readFromCALFile(target, *box), name);
            QVERIFY2(std::isfinite(read.actualLevel) && std::isfinite(read.wavFileLevel), name);
        }
    }

    // A box left empty or holding text that is no number, then a click on
    // Create CAL File: the click refuses with the message and writes nothing,
    // rather than writing the box's previous value behind the user's back.
    void createRefusesTextThatIsNoNumber_data() { test::addHostileNumberRows(); }
    void createRefusesTextThatIsNoNumber()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        // A reference and a valid window are needed so that the Signal tab's create button reaches
        // its level check instead of refusing for a missing selection.
        loadReference(writeReference(*folder, "ref.wav", 2.0, 0.1));
        drag(*form, 0.5, 1.5);
        const std::tuple<const char*, QDoubleSpinBox*, QPushButton*, QWidget*> boxes[] = {
            {"nbLevel", ui(*form).nbLevel, ui(*form).btCreateCALFile, ui(*form).tiSignal},
            {"nbEndToEnd", ui(*form).nbEndToEnd, ui(*form).btSoundTrapFullScale, ui(*form).tiSoundTrap},
            {"nbPhoneSensDB", ui(*form).nbPhoneSensDB, ui(*form).btCreateCALSysSpec, ui(*form).tiSystem},
            {"nbAmpGaindB", ui(*form).nbAmpGaindB, ui(*form).btCreateCALSysSpec, ui(*form).tiSystem},
            {"nbADCZeroToPeakVolt", ui(*form).nbADCZeroToPeakVolt, ui(*form).btCreateCALSysSpec, ui(*form).tiSystem}};
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        for (const auto& [name, numberBox, button, tab] : boxes) {
            ui(*form).tcTabs->setCurrentWidget(tab);
            numberBox->setLocale(locale);
            // A valid number is set first, so any refusal can only come from the inserted text,
            // not from a leftover value.
            numberBox->setValue(numberBox == ui(*form).nbADCZeroToPeakVolt ? 2.0 : 1.0);
            numberBox->setFocus();
            QTRY_VERIFY(numberBox->hasFocus());
            QLineEdit* edit = numberBox->findChild<QLineEdit*>();
            edit->selectAll();
            // Insertion through the line edit leaves the box's own text unparsed, as a user's
            // unfinished edit would. hasAcceptableInput then tells whether the click should
            // refuse.
            edit->insert(text);
            const bool number = numberBox->hasAcceptableInput();
            if (text.trimmed().isEmpty())
                QVERIFY(!number);
            // The Signal tab writes ref.cal beside ref.wav without a save prompt, so it takes no
            // queued answer. The formula tabs write chain.cal through the prompt.
            const std::string target = numberBox == ui(*form).nbLevel ? folder->file("ref.cal") : folder->file("chain.cal");
            // Removing the target first stops a file written by an earlier iteration from making
            // the no-file check pass or fail wrongly.
            fs::remove(target);
            if (numberBox != ui(*form).nbLevel)
                dialogs->fileAnswers = {target};
            box->messages.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            // Any answer left unused by a refusal is dropped, so it cannot carry over to the next
            // box.
            dialogs->fileAnswers.clear();
            if (!number) {
                QVERIFY2(shown(*box) == QStringList{unparsableLevelMessage}, name);
                QVERIFY2(!fs::exists(target), name);
                continue;
            }
            // The text parsed as a number, but it may still be a zero voltage, which is refused
            // with its own message.
            if (!box->messages.empty()) {
                QCOMPARE(shown(*box), QStringList{fullScaleVoltageMessage});
                continue;
            }
            TCalibration read;
            QVERIFY2(read.readFromCALFile(target, *box), name);
            QVERIFY(std::isfinite(read.actualLevel) && std::isfinite(read.wavFileLevel));
        }
    }

    // The reference level box on the Signal tab, with a reference and a window chosen.
    void inputSoundLevelTakesNoHostileNumber_data() { test::addHostileNumberRows(); }
    void inputSoundLevelTakesNoHostileNumber()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        // The window from 0.5 to 1.5 s lies inside the 2 s reference, so only the level box can
        // decide the outcome of the click.
        loadReference(writeReference(*folder, "ref.wav", 2.0, 0.1));
        drag(*form, 0.5, 1.5);
        ui(*form).nbLevel->setLocale(locale);
        test::checkDoubleBox(*ui(*form).nbLevel, "nbLevel", text, meaning);
        test::checkDoubleBoxLimits(*ui(*form).nbLevel, "nbLevel");
        test::pasteInto(*ui(*form).nbLevel, text);
        ui(*form).btCreateCALFile->click();
        QCOMPARE(shown(*box), QStringList{});
        TCalibration read;
        QVERIFY(read.readFromCALFile(folder->file("ref.cal"), *box));
        QVERIFY(std::isfinite(read.actualLevel) && std::isfinite(read.wavFileLevel));
        // Whatever value the box settled on after the paste is exactly what goes into the file.
        QCOMPARE(read.actualLevel, ui(*form).nbLevel->value());
    }

    // Signal tab --------------------------------------------------------------------

    void referenceSignalWritesTheFullFormBesideTheRecording()
    {
        const std::string wav = writeReference(*folder, "ref.wav", 2.0, 0.1);
        loadReference(wav);
        // After the load, the form holds the analysed reference, which the chart is drawn from.
        QVERIFY(form->reference());
        // Every sample is read: 96000 samples, 200 periods of 480.
        QCOMPARE(form->reference()->dataLength(), 200);
        // One plotted point per 10 ms period, so the series has the same 200 points as the
        // reference.
        QCOMPARE(ui(*form).srSamples->data()->size(), 200);
        // The x axis reaches at least 1.9 s, so the plot covers nearly the whole 2 s file.
        QVERIFY(ui(*form).chSamples->xAxis->range().upper > 1.9);

        drag(*form, 0.5, 1.5);
        // Pixel rounding in drag lets the selection land a little off the requested times, hence a
        // tolerance of 0.01 s.
        QVERIFY(std::fabs(form->selection().startTime - 0.5) < 0.01);
        QVERIFY(std::fabs(form->selection().endTime - 1.5) < 0.01);
        QVERIFY(ui(*form).selectionShade->visible());
        ui(*form).nbLevel->setValue(94);
        ui(*form).btCreateCALFile->click();

        QCOMPARE(shown(*box), QStringList{});
        // With no save prompt, the full-form file takes the recording's name with .cal in the same
        // folder.
        const std::string cal = folder->file("ref.cal");
        QCOMPARE(ui(*form).lbInfo->text(), QString::fromStdString("Calibration file written: " + cal));
        pugi::xml_document doc;
        QVERIFY(doc.load_file(cal.c_str()));
        QCOMPARE(QString(doc.child("calibration").child("wavFilename").text().get()), QString::fromStdString(wav));
        TCalibration read;
        QVERIFY(read.readFromCALFile(cal, *box));
        QCOMPARE(read.actualLevel, 94.0);
        // The measured level of the windowed tone must land within 0.02 dB of the −23.01 dB that
        // the sine's RMS predicts.
        QVERIFY2(std::fabs(read.wavFileLevel - referenceLevel) < 0.02, qPrintable(QString::number(read.wavFileLevel)));
    }

    void referenceSignalRefusals_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("message");
        // Press and release at the same time leave no selection. Dragging right to left, or past
        // the 2 s end of the reference, leaves a selection that is refused as bad.
        QTest::newRow("click without moving") << 1.0 << 1.0 << noSelectionMessage;
        QTest::newRow("right to left") << 1.2 << 1.0 << badSelectionMessage;
        QTest::newRow("past the end") << 1.5 << 2.5 << badSelectionMessage;
    }
    void referenceSignalRefusals()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, message);
        loadReference(writeReference(*folder, "ref.wav", 2.0, 0.1));
        drag(*form, from, to);
        // A stale success text is placed first, so the test can show that a refused click clears
        // it.
        ui(*form).lbInfo->setText("Calibration file written: earlier.cal");
        ui(*form).btCreateCALFile->click();
        QCOMPARE(shown(*box), QStringList{message});
        QVERIFY(!fs::exists(folder->file("ref.cal")));
        QCOMPARE(ui(*form).lbInfo->text(), QString());
    }

    void loadClearAndFailedLoadStates()
    {
        const std::string wav = writeReference(*folder, "ref.wav", 2.0, 0.1);
        loadReference(wav);
        QCOMPARE(ui(*form).btLoadFile->text(), QString("Clear reference signal"));
        QVERIFY(form->referenceLoaded());
        QVERIFY(ui(*form).lyInputs->isEnabled());
        QVERIFY(ui(*form).chSamples->isEnabled());
        drag(*form, 0.2, 0.4);

        // Clicking while a reference is loaded clears it instead of opening a file. The plotted
        // points go, but the reference object and the selection remain.
        ui(*form).btLoadFile->click(); // clear
        QCOMPARE(ui(*form).btLoadFile->text(), QString("Load reference signal"));
        QVERIFY(!ui(*form).lyInputs->isEnabled());
        QVERIFY(!ui(*form).chSamples->isEnabled());
        QCOMPARE(ui(*form).srSamples->data()->size(), 0);
        QVERIFY(form->reference()); // the series and the selection stay
        QVERIFY(form->selection().exists());

        // A file that is no recording: the reader's message, and no reference at all.
        const std::string notWav = folder->file("notes.wav");
        // A few ASCII bytes with a .wav name make the reader fail. Its one message is shown, and
        // the earlier reference and selection are dropped as well.
        test::writeBytes(notWav, "these are not samples");
        dialogs->fileAnswers.push_back(notWav);
        ui(*form).btLoadFile->click();
        QCOMPARE(box->messages.size(), std::size_t(1));
        QVERIFY(!form->reference());
        QVERIFY(!form->selection().exists());
        QVERIFY(!form->referenceLoaded());
        QCOMPARE(ui(*form).btLoadFile->text(), QString("Load reference signal"));
        QVERIFY(!ui(*form).lyInputs->isEnabled());
        QVERIFY(!ui(*form).chSamples->isEnabled());
        // A failed load keeps the dialog open and ready for another try. Only a cancelled prompt
        // closes it, as cancelledOpenDialogClosesTheDialog shows.
        QVERIFY(ui(*form).btLoadFile->isEnabled());
        QVERIFY(ui(*form).btOk->isEnabled());
        QVERIFY(form->isVisible());
    }

    void cancelledOpenDialogClosesTheDialog()
    {
        // With no answer queued, the fake open dialog returns as cancelled, and the form rejects
        // itself.
        ui(*form).btLoadFile->click(); // no answer queued: cancelled
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(!form->isVisible());
        QVERIFY(!form->reference());
    }

    void controlsAreDisabledWhileTheReferenceIsComputed()
    {
        // 20 s gives 960000 samples, 2000 periods of 480. This is long enough for the computation
        // to run through several event-loop passes while the probe watches.
        const std::string wav = writeReference(*folder, "long.wav", 20.0, 0.1);
        bool sawComputing = false;
        bool loadEnabled = true, tabsEnabled = true, okEnabled = true, panelShown = false;
        QTimer probe;
        // A zero-interval timer fires on each pass of the event loop. It therefore runs during the
        // computation only if the computation processes events.
        probe.setInterval(0);
        connect(&probe, &QTimer::timeout, this, [&] {
            // Only the first pass that sees the computation running takes a snapshot. Later passes
            // return at once.
            if (!form->computing() || sawComputing)
                return;
            sawComputing = true;
            loadEnabled = ui(*form).btLoadFile->isEnabled();
            tabsEnabled = ui(*form).tcTabs->tabBar()->isEnabled();
            okEnabled = ui(*form).btOk->isEnabled();
            panelShown = ui(*form).lyCalculating->isVisible();
            // A reject sent mid-computation must not close the dialog. The isVisible check after
            // the load proves that it was ignored.
            form->reject(); // ignored until the computation ends
        });
        probe.start();
        loadReference(wav);
        probe.stop();
        QVERIFY(sawComputing);
        QVERIFY(!loadEnabled);
        QVERIFY(!tabsEnabled);
        QVERIFY(!okEnabled);
        QVERIFY(panelShown);
        QVERIFY(form->isVisible());
        // Once the computation ends, the calculating panel hides and all three controls are
        // enabled again.
        QVERIFY(!ui(*form).lyCalculating->isVisible());
        QVERIFY(ui(*form).btLoadFile->isEnabled() && ui(*form).tcTabs->tabBar()->isEnabled() && ui(*form).btOk->isEnabled());
        QCOMPARE(form->reference()->dataLength(), 2000); // every sample, periods of 480
    }

    void showingAgainStartsWithoutAPlottedReference()
    {
        loadReference(writeReference(*folder, "ref.wav", 2.0, 0.1));
        drag(*form, 0.5, 1.0);
        // OK accepts the dialog and empties the plotted series. The reference and the selection
        // survive the close.
        ui(*form).btOk->click();
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(ui(*form).srSamples->data()->size(), 0);
        // Showing the dialog again resets the button and inputs to the unloaded state, even though
        // the earlier reference and selection are still held.
        form->show();
        QCOMPARE(ui(*form).btLoadFile->text(), QString("Load reference signal"));
        QVERIFY(!ui(*form).lyInputs->isEnabled());
        QVERIFY(form->reference());
        QVERIFY(form->selection().exists());
    }

    // Hint --------------------------------------------------------------------------

    void hintCalloutSizes_data()
    {
        QTest::addColumn<double>("textWidth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Traced through the rows: width is min(textWidth, 150) + 60, and height is 25 per line,
        // with ceil(textWidth / 150) lines and at least one. For example, 400 gives ceil(2.67) = 3
        // lines, so 75, and 151 already needs 2 lines, so 50.
        QTest::newRow("empty") << 0.0 << 60 << 25;
        QTest::newRow("short") << 100.0 << 160 << 25;
        QTest::newRow("one full line") << 150.0 << 210 << 25;
        QTest::newRow("just over a line") << 151.0 << 210 << 50;
        QTest::newRow("three lines") << 400.0 << 210 << 75;
    }
    void hintCalloutSizes()
    {
        QFETCH(double, textWidth);
        QFETCH(int, width);
        QFETCH(int, height);
        const TCalloutSize size = hintCalloutSize(textWidth);
        QCOMPARE(size.width, width);
        QCOMPARE(size.height, height);
    }

    void endToEndHintShowsOnEnterAndHidesOnLeave()
    {
        ui(*form).tcTabs->setCurrentWidget(ui(*form).tiSoundTrap);
        QEvent enter(QEvent::Enter);
        // Enter and Leave are sent straight to the box, so the hint is tested without moving the
        // real cursor.
        QCoreApplication::sendEvent(ui(*form).nbEndToEnd, &enter);
        QVERIFY(ui(*form).copHints->isVisible());
        QVERIFY(ui(*form).lbCallOutText->text().startsWith("For Ocean Instruments SoundTrap hydrophones"));
        // A width of 210 is the callout's one-full-line width from hintCalloutSizes, so the
        // SoundTrap hint text is at least one full line wide.
        QCOMPARE(ui(*form).copHints->width(), 210);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(ui(*form).nbEndToEnd, &leave);
        QVERIFY(!ui(*form).copHints->isVisible());
    }

    // Screenshots -------------------------------------------------------------------

    void screenshots()
    {
        // The same tone-and-hiss reference as the axis test, so the Signal screenshot shows both
        // the plateau and the floor.
        const std::string wav = writeReference(*folder, "ref_94dB.wav", 2.0, 0.1, 0.3, 1.7);
        loadReference(wav);
        drag(*form, 0.6, 1.4);
        ui(*form).btCreateCALFile->click();
        saveScreenshot(*form, "calibration_signal.png");

        ui(*form).tcTabs->setCurrentWidget(ui(*form).tiSoundTrap);
        ui(*form).nbEndToEnd->setValue(176.2);
        dialogs->fileAnswers.push_back(folder->file("soundtrap.cal"));
        ui(*form).btSoundTrapFullScale->click();
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(ui(*form).nbEndToEnd, &enter);
        saveScreenshot(*form, "calibration_soundtrap.png");
        // The shown callout must fit inside the dialog and not be clipped at its edge.
        QVERIFY(form->rect().contains(ui(*form).copHints->geometry()));

        ui(*form).tcTabs->setCurrentWidget(ui(*form).tiSystem);
        ui(*form).nbPhoneSensDB->setValue(-170);
        dialogs->fileAnswers.push_back(folder->file("system.cal"));
        ui(*form).btCreateCALSysSpec->click();
        saveScreenshot(*form, "calibration_system.png");
    }

    // The project frame ----------------------------------------------------------------

    void calibrateButtonShowsTheOneDialog()
    {
        // The test's own form is destroyed first, so the only TCalibrationForm that findChildren
        // can find is the frame's.
        form.reset();
        TProgramSettings settings;
        // The services are declared before the window, so they are destroyed after it and after
        // the frame that the window owns.
        test::AppTestServices services; // outlives the window and its frame
        QWidget window;
        window.resize(1000, 700);
        test::WindowDelegate delegate(window);
        // The frame is parented to the window, which deletes it when the window goes out of scope.
        auto* frame = new TMainFrame(&window, &delegate, services.services, settings);
        test::control<QPushButton>(frame->commandBar(), "btCalibrate")->click();
        test::control<QPushButton>(frame->commandBar(), "btCalibrate")->click();
        // Two clicks show the dialog twice, but only one form exists under the window, so the
        // frame reuses its single dialog rather than creating one per click.
        QCOMPARE(services.dialogs.shownDialogs, (std::vector<std::string>{"Calibrate", "Calibrate"}));
        QCOMPARE(window.findChildren<TCalibrationForm*>().size(), qsizetype(1));
    }

private:
    // Types text over the box's text, key by key, and leaves the box with Tab.
    void typeAndLeave(QDoubleSpinBox& numberBox, const QString& text)
    {
        // The box must hold focus before typing starts, or keyClicks would be lost.
        numberBox.setFocus();
        QTRY_VERIFY(numberBox.hasFocus());
        numberBox.selectAll();
        QTest::keyClicks(&numberBox, text);
        // Tab moves focus to the next control, which ends the edit and lets the box either accept
        // or reject the typed text.
        QTest::keyClick(&numberBox, Qt::Key_Tab);
        QVERIFY(!numberBox.hasFocus());
    }

    void loadReference(const std::string& wav)
    {
        // The answer is queued before the click, because the click opens the file prompt, which
        // consumes it. A failed load stops the calling test through QVERIFY2.
        dialogs->fileAnswers.push_back(wav);
        ui(*form).btLoadFile->click();
        QVERIFY2(form->reference(), "the reference did not load");
        // The open prompt's filter and title are checked on every load, using the last recorded
        // spec.
        QCOMPARE(QString::fromStdString(dialogs->fileSpecs.back().filter), QString("WAV files|*.wav|All files|*.*"));
        QCOMPARE(QString::fromStdString(dialogs->fileSpecs.back().title), QString("Load Reference Signal"));
    }

    // These four fields are created anew in init and released in cleanup, with the form first, so
    // each test starts from an empty folder and empty fakes.
    std::unique_ptr<test::TempDir> folder;
    std::unique_ptr<test::FakeUserDialogs> dialogs;
    std::unique_ptr<test::RecordingMessageBox> box;
    std::unique_ptr<TCalibrationForm> form;
};

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
