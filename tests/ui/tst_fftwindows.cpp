// The FFT spectra statistics window and the FFT spectrogram window on a small
// generated project: drawing, superseded and cancelled calculations, the
// density switch, exports through the file dialog and the clearing of
// displays that have nothing to show.

#include "AnalysisWindowControls.h"
#include "FakeUserDialogs.h"
#include "HostileNumbers.h"
#include "Screenshot.h"
#include "recordings/RecorderFixtures.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include "analysis/FFTSelection.h"
#include "core/AtomicFile.h"
#include "ui/analysis/FFTForm.h"
#include "ui/analysis/FFTSpectrogramPaintBox.h"
#include "ui/analysis/SpectrogramEditNumber.h"
#include "ui/analysis/SpectrogramForm.h"

#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <thread>

using namespace snv;
using namespace snv::test;

namespace {

// Drives the FFT window and its linked spectrogram window through fake dialogs and a fake message
// box, on a temporary project of two recorders or on sample sources the test builds itself. Each
// test slot gives the FFT form its input, then hands its checks to answerWith, which queues them
// as the fake's answer to a modal window and opens the FFT window, so the checks run while that
// window is shown. A nested answerWith queues a second answer, which is used when the FFT window's
// Spectrogram button opens the spectrogram window. SlowSource keeps a calculation running long
// enough to supersede or cancel it, and it counts the sources that are still alive. Four seconds
// of 48 kHz audio per recorder.
constexpr std::uint32_t rate = 48000;
constexpr int seconds = 4;

// A tone of the given frequency and amplitude over white noise.
void writeToneInNoise(const std::string& fileName, double frequency, double amplitude, double noise,
                      unsigned seed)
{
    // A seeded generator, so each recorder's noise is the same on every run.
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, noise);
    std::vector<std::int16_t> samples;
    // The loop runs seconds * rate = 4 * 48000 = 192000 times, one sample each time.
    for (std::uint32_t i = 0; i < seconds * rate; ++i) {
        const double v = amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate) + gauss(random);
        // Clamping before the scale keeps the cast inside int16 when noise pushes past full scale:
        // for example v = 1.02 is written as 32767.
        samples.push_back(static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 32767));
    }
    // Only the sampling rate is set; the other format fields keep their defaults.
    WavFormat format;
    format.fs = rate;
    writeBytes(fileName, wavFile(format, samples16(samples)));
}

// One recorder "S1" whose samples the test builds for every calculation.
TFFTWindowInput oneRecorderInput(const TTimeRange& selection, TFFTTraceProvider traces,
                                 TMedium medium)
{
    TFFTWindowInput input;
    input.timeRange = selection;
    input.medium = medium;
    // The id matches the hydrophoneId that the test's trace providers put on their traces.
    input.recorderIds = {"S1"};
    input.analysedIds = {"S1"};
    // The provider is called again for each calculation, so a test can change what it returns
    // between runs.
    input.traces = std::move(traces);
    return input;
}

void addRecorder(THydrophones& project, const TempDir& dir, const std::string& id, double frequency,
                 double amplitude, unsigned seed)
{
    auto lev = constantFile(id, T0(0), 1, seconds, -20);
    lev->WAVFilename = dir.file(id + ".wav");
    lev->LVXFilename = dir.file(id + ".lvx");
    // The noise level is the same for every recorder; the seed differs, so the two noise signals
    // differ.
    writeToneInNoise(lev->WAVFilename, frequency, amplitude, 0.003, seed);
    THydrophone& phone = addCalibrated(project, std::move(lev));
    phone.calibration.actualLevel = 170; // levels in dB re 1 uPa
    phone.calibration.wavFileLevel = 0;
}

// Samples handed out slowly, so a calculation is still running when the test
// acts; counts the sources alive.
class SlowSource final : public IFFTSampleSource {
public:
    // The constructor raises the shared counter and the destructor lowers it, so alive == 1 means
    // exactly one source exists and 0 means every source has been destroyed.
    explicit SlowSource(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
    ~SlowSource() override { --alive_; }
    // 120 s at 48000 is 5,760,000 samples, far more than the 4 s selection, so a calculation on it
    // does not end while the test acts.
    std::int64_t length() const override { return std::int64_t(120) * rate; }
    void readNext(std::span<float> out) override
    {
        // The 1 ms pause on each read slows the worker. next_ carries the sine's phase from one
        // call to the next.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (float& v : out)
            v = static_cast<float>(0.1 * std::sin(double(next_++) * 0.13));
    }

private:
    // A reference to the test's counter, so the counter must outlive every source.
    std::atomic<int>& alive_;
    std::int64_t next_ = 0;
};

// The frequency of the highest point of a series.
double peakFrequency(const QCPGraph& graph)
{
    // The start value is far below any level, so the first point is always taken. An empty graph
    // gives 0.
    double best = -1e300;
    double at = 0;
    for (auto it = graph.data()->constBegin(); it != graph.data()->constEnd(); ++it)
        if (it->value > best) {
            best = it->value;
            at = it->key;
        }
    return at;
}

// Returns the file up to, but not including, the CRLF that ends line number count. For example,
// count 2 on "Spectrogram\r\nID:\tH1\r\n" finds 11 and then 19, and returns
// "Spectrogram\r\nID:\tH1". An empty line counts as a line. If the file has fewer lines, find
// gives npos and the whole file comes back.
std::string firstLines(const std::string& file, int count)
{
    const std::string bytes = readFileBytes(file);
    std::size_t end = 0;
    for (int i = 0; i < count && end != std::string::npos; ++i)
        end = bytes.find("\r\n", end == 0 ? 0 : end + 2);
    return bytes.substr(0, end);
}

} // namespace

// QtTest runs each private slot in turn, with init before it and cleanup after it, so every test
// starts from a fresh project and fresh windows.
class TestFFTWindows : public QObject {
    Q_OBJECT

private slots:
    // H1 carries a loud 1000 Hz tone and H2 a quiet 3000 Hz tone, and each test checks the peak it
    // finds against these. The spectrogram form is linked to the FFT form so that the FFT form's
    // Spectrogram button can open it.
    void init()
    {
        dir = std::make_unique<TempDir>();
        project = std::make_unique<THydrophones>();
        addRecorder(*project, *dir, "H1", 1000, 0.3, 1);
        addRecorder(*project, *dir, "H2", 3000, 0.05, 2);
        selection = TTimeRange(T0(0), T0(seconds));
        messages = std::make_unique<RecordingMessageBox>(true);
        dialogs = std::make_unique<FakeUserDialogs>();
        spectrogram = std::make_unique<TSpectrogramForm>(nullptr, *messages, *dialogs);
        form = std::make_unique<TFFTForm>(nullptr, *messages, *dialogs);
        form->setSpectrogramForm(spectrogram.get());
    }

    // The forms are destroyed first because they hold references to the message box and the
    // dialogs given to their constructors. The project goes before its temporary folder.
    void cleanup()
    {
        form.reset();
        spectrogram.reset();
        dialogs.reset();
        messages.reset();
        project.reset();
        dir.reset();
    }

    // Each recorder's spectra peak at its tone, over a density map with its
    // colour bar; the axes carry frequency and the level unit.
    void opensOnTheProjectAndDrawsEachRecorder()
    {
        open();
        // Both recorders of the project are listed, in the order H1 then H2.
        const TFFTSelection found = fftSelection(*project, selection, nullptr);
        QCOMPARE(found.recorderIds, (std::vector<std::string>{"H1", "H2"}));
        QVERIFY(form->canShowAndInit());
        answerWith([&] {
            waitForCalculation();
            QCOMPARE(form->windowTitle(), QString("FFT"));
            QCOMPARE(controls(*form).lbWeighting->text(), QString("Linear weighting"));
            QVERIFY(form->heldResults());
            QCOMPARE(form->heldResults()->settings.N, 4096);
            // Six percentile curves. Index 2 is the 50% curve, which the tests use as the median.
            QCOMPARE(controls(*form).chSpectrum->graphCount(), 6);
            QCOMPARE(controls(*form).chSpectrum->graph(2)->name(), QString("50%")); // in water
            // 4096 lines at 48 kHz, groups of 10 lines: a point every 117 Hz.
            QVERIFY(std::abs(peakFrequency(*controls(*form).chSpectrum->graph(2)) - 1000) < 120);
            QVERIFY(form->shownDensity());
            QCOMPARE(form->shownDensity()->hydrophoneId, std::string("H1"));
            QVERIFY(controls(*form).colourBar->visible());
            QVERIFY(!controls(*form).chSpectrum->axisRect()->background().isNull());
            QVERIFY(controls(*form).chSpectrum->yAxis->label().contains("dB re 1 µPa²/Hz"));
            QCOMPARE(controls(*form).chSpectrum->xAxis->label(), QString("Frequency (Hz)"));
            QVERIFY(test::screenshotWritten(*form, "fft_form.png"));

            controls(*form).cbLogFreq->setChecked(true);
            waitForCalculation();
            // After the wait, the check confirms that the axis has switched to a logarithmic
            // scale.
            QCOMPARE(controls(*form).chSpectrum->xAxis->scaleType(), QCPAxis::stLogarithmic);
            QVERIFY(test::screenshotWritten(*form, "fft_form_log.png"));

            // Index 1 is H2. Its 3000 Hz peak is checked to within 5%, which is 150 Hz, more than
            // the spacing of about 117 Hz between points.
            controls(*form).cbHydrophones->setCurrentIndex(1);
            waitForCalculation();
            QCOMPARE(form->shownDensity()->hydrophoneId, std::string("H2"));
            QVERIFY(std::abs(peakFrequency(*controls(*form).chSpectrum->graph(2)) - 3000) / 3000 < 0.05);

            form->resize(700, 460); // smaller than the default: still usable
            QTest::qWait(50);
            QVERIFY(test::screenshotWritten(*form, "fft_form_small.png"));
            // Logarithmic frequency is switched off again before the window closes.
            controls(*form).cbLogFreq->setChecked(false);
            waitForCalculation();
        });
        // Any message fails the test, and QVERIFY2 prints the first one.
        QVERIFY2(messages->messages.empty(), messages->messages.empty() ? "" : messages->messages[0].c_str());
    }

    // A new window length while a calculation runs cancels it: only the new
    // one's results arrive.  Closing waits for the running calculation.
    void newLengthSupersedesAndClosingWaits()
    {
        // alive counts the SlowSource objects that exist. provided counts calls to the provider,
        // one for each calculation started.
        std::atomic<int> alive = 0;
        std::atomic<int> provided = 0;
        form->setInput(oneRecorderInput(selection, [&] {
            ++provided;
            std::vector<TFFTTraceInput> traces(1);
            traces[0].hydrophoneId = "S1";
            traces[0].fs = rate;
            traces[0].calibrationFactor = 100;
            traces[0].timeRange = selection;
            traces[0].samples = std::make_unique<SlowSource>(alive);
            return traces;
        }, TMedium::Air));
        // Counts calculationCompleted signals. Neither run may complete, because both are
        // cancelled.
        int completed = 0;
        connect(form.get(), &TFFTForm::calculationCompleted, this, [&] { ++completed; });
        answerWith([&] {
            // Waits until the worker has taken its source.
            QTRY_VERIFY(alive == 1);
            QVERIFY(form->calculating());
            QTest::qWait(100); // progress of the first run queued
            // The new length starts a second calculation. provided reaching 2 and alive coming
            // back to 1 show that the first run's source was released.
            controls(*form).cbLength->setCurrentText("512");
            QTRY_COMPARE(provided.load(), 2);
            QTRY_VERIFY(alive == 1);
            QVERIFY(form->calculating());
            // While the calculation runs, no results are held, so the export stays disabled.
            QVERIFY(!controls(*form).btLevelsToFile->isEnabled());
            QCOMPARE(completed, 0);
            // reject blocks until the worker ends, so alive must already be 0 without a QTRY wait.
            form->reject();
            QCOMPARE(alive.load(), 0); // the worker has ended
            QVERIFY(!form->calculating());
            // The pause lets any signals queued by the cancelled runs arrive before the count is
            // checked again.
            QTest::qWait(50);
            QCOMPARE(completed, 0); // nothing of the cancelled runs arrives
            QVERIFY(!form->heldResults());
        });
    }

    // Switching the density off leaves the spectra and removes the map and
    // its colour bar; on again brings them back.
    void densityToggles()
    {
        open();
        answerWith([&] {
            waitForCalculation();
            // The density box is the last legend box, after the percentile boxes.
            QCheckBox* density = controls(*form).legendBoxes.back();
            QCOMPARE(density->text(), QString("Sample Density"));
            density->setChecked(false);
            waitForCalculation();
            QCOMPARE(controls(*form).chSpectrum->graphCount(), 6);
            QVERIFY(!controls(*form).colourBar->visible());
            QVERIFY(controls(*form).chSpectrum->axisRect()->background().isNull());
            density->setChecked(true);
            waitForCalculation();
            QVERIFY(controls(*form).colourBar->visible());
            QVERIFY(!controls(*form).chSpectrum->axisRect()->background().isNull());
            // A click on a curve names it; leaving the chart hides the name.
            for (int i : {0, 1, 3, 4, 5}) // the others hidden: they lie within a few pixels
                controls(*form).legendBoxes[static_cast<std::size_t>(i)]->setChecked(false);
            QCPGraph* median = controls(*form).chSpectrum->graph(2);
            // The middle point of the median curve, turned into pixels so that the click lands on
            // the curve.
            const auto point = median->data()->at(median->dataCount() / 2);
            const QPointF at = median->coordsToPixels(point->key, point->value);
            QTest::mouseClick(controls(*form).chSpectrum, Qt::LeftButton, {}, at.toPoint());
            QVERIFY(controls(*form).lbInfoText->isVisibleTo(form.get()));
            QCOMPARE(controls(*form).lbInfoText->text(), QString("50%"));
            // A Leave event sent straight to the chart stands for the mouse leaving it.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(controls(*form).chSpectrum, &leave);
            QVERIFY(!controls(*form).lbInfoText->isVisibleTo(form.get()));
            for (QCheckBox* box : controls(*form).legendBoxes)
                box->setChecked(true);
            waitForCalculation();
            // A percentile's box only hides its curve.
            controls(*form).legendBoxes[0]->setChecked(false);
            QVERIFY(!controls(*form).chSpectrum->graph(0)->visible());
            // Unlike the density box, a percentile box starts no new calculation.
            QVERIFY(!form->calculating());
        });
    }

    // The export writes the shown recorder through the file dialog; a
    // cancelled dialog writes nothing.
    void exportsThroughTheFileDialog()
    {
        open();
        const std::string file = dir->file("densities.txt");
        answerWith([&] {
            waitForCalculation();
            // No file answer is queued yet, so the dialog is cancelled and the file must not
            // appear.
            QTest::mouseClick(controls(*form).btLevelsToFile, Qt::LeftButton); // cancelled
            QVERIFY(!std::filesystem::exists(file));
            // Queued file answers are used one per dialog, in order.
            dialogs->fileAnswers.push_back(file);
            QTest::mouseClick(controls(*form).btLevelsToFile, Qt::LeftButton);
            // fileSpecs records what each file dialog asked for; back() is the latest.
            QCOMPARE(dialogs->fileSpecs.back().defaultExt, std::string("txt"));
            // The eight header lines include the empty second line, and they give the recorder,
            // weighting and FFT settings of the shown results.
            QCOMPARE(firstLines(file, 8), std::string("Spectral Probability Densities\r\n\r\nID:\tH1\r\n"
                                                      "Weighting:\tLinear weighting\r\nSampling Rate:\t48000\r\n"
                                                      "FFT Length:\t4096\r\nFFT Time Window:\tBlackman-Harris\r\n"
                                                      "FFT Window Overlap (%):\t50%"));
            const std::string image = dir->file("fft.jpg");
            dialogs->fileAnswers.push_back(image);
            QTest::mouseClick(controls(*form).btSaveImage, Qt::LeftButton);
            // Loading the file back as a QImage proves that a readable image was written.
            QVERIFY(!QImage(QString::fromStdString(image)).isNull());
            QCOMPARE(dialogs->fileSpecs.back().filter, std::string("jpg images|*.jpg|All files|*.*"));
        });
    }

    // A recorder without samples (its recording not found) clears the
    // curves and the map instead of leaving the previous recorder's.
    void recorderWithNothingToShowClearsTheDisplays()
    {
        TFFTSelection found = fftSelection(*project, selection, nullptr);
        // H3 is listed but has no recorder in the project, so no trace is built for it.
        found.recorderIds.push_back("H3"); // listed, no samples
        form->setInput(fftWindowInput({selection, TMedium::Water, TFormatSettings::invariant()}, std::move(found)));
        answerWith([&] {
            waitForCalculation();
            QCOMPARE(controls(*form).chSpectrum->graphCount(), 6);
            controls(*form).cbHydrophones->setCurrentText("H3");
            waitForCalculation();
            // With H3 chosen there are no curves at all, not the six left over from H1.
            QCOMPARE(controls(*form).chSpectrum->graphCount(), 0);
            QVERIFY(!form->shownDensity());
            QVERIFY(!controls(*form).colourBar->visible());
            QVERIFY(controls(*form).chSpectrum->axisRect()->background().isNull());
            // The size before the click. If it is unchanged afterwards, no file dialog was opened.
            const std::size_t asked = dialogs->fileSpecs.size();
            QTest::mouseClick(controls(*form).btLevelsToFile, Qt::LeftButton);
            QCOMPARE(dialogs->fileSpecs.size(), asked); // nothing to export

            // The spectrogram of H3 is white, H1's is drawn.
            answerWith([&] {
                // The list includes H3, so it has three entries.
                QCOMPARE(controls(*spectrogram).cbHydrophones->count(), 3);
                QVERIFY(spectrogram->drawnTrace());
                controls(*spectrogram).cbHydrophones->setCurrentText("H3");
                QVERIFY(!spectrogram->drawnTrace());
                QVERIFY(controls(*spectrogram).pb->picture().isNull());
            });
            // This click shows the spectrogram window, and the queued checks run while it is
            // shown.
            QTest::mouseClick(controls(*form).btSpectrogram, Qt::LeftButton);
        });
    }

    // The spectrogram window draws the held results, follows its limits and
    // exports the chosen recorder through the file dialog.
    void spectrogramWindowDrawsAndExports()
    {
        open();
        const std::string file = dir->file("spectrogram.txt");
        answerWith([&] {
            waitForCalculation();
            answerWith([&] {
                QCOMPARE(spectrogram->windowTitle(), QString("Spectrogram"));
                QVERIFY(spectrogram->drawnTrace());
                QCOMPARE(spectrogram->drawnTrace()->hydrophoneId, std::string("H1"));
                QCOMPARE(controls(*spectrogram).edMinF->text(), QString("20"));
                // The upper limit, 24000, is the Nyquist frequency of the 48 kHz recording.
                QCOMPARE(controls(*spectrogram).edMaxF->text(), QString("24000"));
                QVERIFY(!controls(*spectrogram).edMinLev->text().isEmpty());
                QVERIFY(!controls(*spectrogram).pb->picture().isNull());
                // The picture is drawn at the paint box's own size.
                QCOMPARE(controls(*spectrogram).pb->picture().size(), controls(*spectrogram).pb->size());
                QVERIFY(test::screenshotWritten(*spectrogram, "fft_spectrogram.png"));
                controls(*spectrogram).cbLogFreq->setChecked(false);
                QVERIFY(test::screenshotWritten(*spectrogram, "fft_spectrogram_linear.png"));

                // Equal level limits cannot be drawn: the picture is cleared.
                controls(*spectrogram).edMaxLev->setText(controls(*spectrogram).edMinLev->text());
                QVERIFY(!spectrogram->drawnTrace());
                QVERIFY(controls(*spectrogram).pb->picture().isNull());
                controls(*spectrogram).edMaxLev->setText("");
                controls(*spectrogram).edMinLev->setText("");
                QVERIFY(spectrogram->drawnTrace()); // the recorder's own range

                // The answer for the spectrogram export's file dialog.
                dialogs->fileAnswers.push_back(file);
                QTest::mouseClick(controls(*spectrogram).btLevelsToFile, Qt::LeftButton);
                QCOMPARE(firstLines(file, 2), std::string("Spectrogram\r\nID:\tH1"));

                spectrogram->resize(640, 400);
                QTest::qWait(50);
                // After the resize, the picture is drawn again at the new size.
                QCOMPARE(controls(*spectrogram).pb->picture().size(), controls(*spectrogram).pb->size());
                QVERIFY(test::screenshotWritten(*spectrogram, "fft_spectrogram_small.png"));
            });
            QTest::mouseClick(controls(*form).btSpectrogram, Qt::LeftButton);
            // shownDialogs lists the titles of the windows shown modally, in order.
            QCOMPARE(dialogs->shownDialogs, (std::vector<std::string>{"FFT", "Spectrogram"}));
            QVERIFY(messages->questions.empty()); // the results match the settings
        });
    }

    // Cancel and a recording shorter than one window both keep what was
    // shown, and "Spectrogram" then asks before showing the older results.
    void cancelAndTooShortKeepTheHeldResults()
    {
        std::atomic<int> alive = 0;
        // slow picks between a SlowSource and an in-memory trace of samples samples, read each
        // time the provider is called.
        bool slow = false;
        // 48000 samples is one second, which holds many windows of 4096.
        std::int64_t samples = 48000;
        form->setInput(oneRecorderInput(selection, [&] {
            std::vector<TFFTTraceInput> traces(1);
            traces[0].hydrophoneId = "S1";
            traces[0].fs = rate;
            traces[0].calibrationFactor = 100;
            traces[0].timeRange = selection;
            if (slow) {
                traces[0].samples = std::make_unique<SlowSource>(alive);
            } else {
                std::vector<float> v(static_cast<std::size_t>(samples));
                for (std::size_t i = 0; i < v.size(); ++i)
                    v[i] = static_cast<float>(0.2 * std::sin(0.3 * double(i)));
                traces[0].samples = std::make_unique<TFFTMemorySource>(std::move(v));
            }
            return traces;
        }, TMedium::Water));
        answerWith([&] {
            waitForCalculation();
            const TFFTResultSetPtr first = form->heldResults();
            QVERIFY(first);
            QCOMPARE(controls(*form).chSpectrum->graphCount(), 6);

            slow = true;
            // slow is set first, so the calculation this change starts gets a SlowSource and is
            // still running when Cancel is clicked.
            controls(*form).cbWindow->setCurrentText("Hamming");
            QTRY_VERIFY(alive == 1);
            QVERIFY(controls(*form).lyCalculating->isVisible());
            QTest::mouseClick(controls(*form).btCancel, Qt::LeftButton);
            waitForCalculation();
            QVERIFY(!controls(*form).lyCalculating->isVisible());
            // The same results object is still held as before the cancelled run.
            QCOMPARE(form->heldResults(), first);
            QCOMPARE(controls(*form).chSpectrum->graphCount(), 6);
            // The shown results no longer match the settings, so a new calculation can be started
            // and the warning is shown, while the export still works on the held results.
            QVERIFY(form->canRecalculate());
            QVERIFY(controls(*form).lbWarning->isVisibleTo(form.get()));
            QVERIFY(controls(*form).btLevelsToFile->isEnabled());

            slow = false;
            samples = 1000; // fewer than one window of 4096
            controls(*form).cbWindow->setCurrentText("Hanning");
            waitForCalculation();
            // Exactly one message: the earlier runs produced none.
            QCOMPARE(messages->messages, std::vector<std::string>{"Not enough data"});
            QCOMPARE(form->heldResults(), first);
            QVERIFY(form->canRecalculate());

            // The question is declined, so the spectrogram window is not shown and only the FFT
            // window is listed.
            messages->answer = false;
            QTest::mouseClick(controls(*form).btSpectrogram, Qt::LeftButton);
            QCOMPARE(messages->questions.size(), std::size_t(1));
            QCOMPARE(dialogs->shownDialogs, std::vector<std::string>{"FFT"}); // declined
        });
    }

    // Whatever is typed into the limits, the spectrogram draws a whole
    // picture or none, and draws again once the limits are numbers.
    void spectrogramLimitsTakeNoHostileNumber_data() { test::addHostileLimitRows(); }
    void spectrogramLimitsTakeNoHostileNumber()
    {
        QFETCH(QString, minText);
        QFETCH(QString, maxText);
        QFETCH(QLocale, locale);
        TFormatSettings format = TFormatSettings::invariant();
        // The decimal separator is the first character of the locale's decimal point, so the typed
        // limits are read the way that locale writes them.
        format.decimalSeparator = static_cast<char>(locale.decimalPoint().at(0).unicode());
        open(format);
        answerWith([&] {
            waitForCalculation();
            answerWith([&] {
                QVERIFY(spectrogram->drawnTrace());
                const QString minLev = controls(*spectrogram).edMinLev->text();
                const QString maxLev = controls(*spectrogram).edMaxLev->text();
                // The level limits and the frequency limits, each pair tried on both frequency
                // scales.
                const std::pair<QLineEdit*, QLineEdit*> limits[] = {{controls(*spectrogram).edMinLev, controls(*spectrogram).edMaxLev},
                                                                    {controls(*spectrogram).edMinF, controls(*spectrogram).edMaxF}};
                for (const auto& [low, high] : limits) {
                    const QString lowBefore = low->text();
                    const QString highBefore = high->text();
                    for (const bool logFreq : {true, false}) {
                        controls(*spectrogram).cbLogFreq->setChecked(logFreq);
                        low->setText(minText);
                        high->setText(maxText);
                        const QImage& picture = controls(*spectrogram).pb->picture();
                        // A picture must be either null or the whole box: never a partial picture.
                        QVERIFY(picture.isNull() || picture.size() == controls(*spectrogram).pb->size());
                        low->setText(lowBefore);
                        high->setText(highBefore);
                        // Once the earlier text is back, the recorder is drawn again.
                        QVERIFY(spectrogram->drawnTrace());
                    }
                }
                // After all the changes, the level edits show the text they had at the start.
                QCOMPARE(controls(*spectrogram).edMinLev->text(), minLev);
                QCOMPARE(controls(*spectrogram).edMaxLev->text(), maxLev);
            });
            QTest::mouseClick(controls(*form).btSpectrogram, Qt::LeftButton);
        });
    }

    void editNumbersFollowTheLocale()
    {
        // The separator passed in is the only one accepted. Spaces around the number are ignored,
        // and exponents, empty text and letters give no value.
        QVERIFY(spectrogramEditNumber("20", '.') == std::optional<double>(20));
        QVERIFY(spectrogramEditNumber(" 12.5 ", '.') == std::optional<double>(12.5));
        QVERIFY(spectrogramEditNumber("12,5", ',') == std::optional<double>(12.5));
        QVERIFY(spectrogramEditNumber("-3", ',') == std::optional<double>(-3));
        QVERIFY(spectrogramEditNumber("12.5", ',') == std::nullopt);
        QVERIFY(spectrogramEditNumber("", '.') == std::nullopt);
        QVERIFY(spectrogramEditNumber("1e3", '.') == std::nullopt);
        QVERIFY(spectrogramEditNumber("abc", '.') == std::nullopt);
    }

private:
    // Water medium. The format defaults to the invariant one.
    void open(const TFormatSettings& format = TFormatSettings::invariant())
    {
        form->setInput(fftWindowInput({selection, TMedium::Water, format},
                                      fftSelection(*project, selection, nullptr)));
    }

    // Shows the window modally (through the fake dialogs, as the FFT command
    // does) and runs the checks while it is shown.
    void answerWith(std::function<void()> checks)
    {
        // The fake calls this answer with the shown dialog. It runs the checks and returns
        // Accepted as the modal result.
        dialogs->modalAnswers.push_back([checks = std::move(checks)](QDialog&) {
            checks();
            return int(QDialog::Accepted);
        });
        // Only the first queued answer opens the FFT window. execute returns once that answer is
        // done, and answers queued inside it wait for the windows it opens.
        if (dialogs->modalAnswers.size() == 1 && !form->isVisible())
            form->execute();
    }

    void waitForCalculation()
    {
        // Waits up to 20 s for the calculation to end, then briefly lets queued events, such as
        // the redraw, run.
        QTRY_VERIFY_WITH_TIMEOUT(!form->calculating(), 20000);
        QTest::qWait(20);
    }

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<THydrophones> project;
    TTimeRange selection;
    std::unique_ptr<RecordingMessageBox> messages;
    std::unique_ptr<FakeUserDialogs> dialogs;
    std::unique_ptr<TSpectrogramForm> spectrogram;
    std::unique_ptr<TFFTForm> form;
};

// Builds a main that creates the application and runs every private slot of the class.
QTEST_MAIN(TestFFTWindows)
#include "tst_fftwindows.moc"
