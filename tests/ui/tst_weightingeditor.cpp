// The weighting editor: its curves and table texts, opening on new, preset
// and unweighted weightings, the formula and table pages, saving, importing,
// and screenshots.

#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "HostileNumbers.h"
#include "Screenshot.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/EventLog.h"
#include "core/Settings.h"
#include "dsp/WeightingFile.h"
#include "dsp/WeightingList.h"
#include "ui/dialogs/FrequencyChart.h"
#include "ui/dialogs/UserWeightingsForm.h"
#include "ui/dialogs/WeightingCurves.h"
#include "ui/dialogs/WeightingTableText.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace snv;
using snv::test::ui;

namespace {

// Row 19 is nineteen third-octave steps above 12.5 Hz: 12.5 * 10^(19/10) ≈ 992, whose nominal band
// is 1000 Hz.
constexpr int waterThousandHzRow = 19; // band 0 in the water table (12.5 Hz first)
// Likewise 6.3 * 10^(12/10) ≈ 100 Hz in air.
constexpr int airHundredHzRow = 12;    // band -10 in the air table (6.3 Hz first)

// Loads the built-in list for the medium and returns a copy of the first weighting with that
// label. A label that is not built in throws, so the test fails at once instead of editing a
// default weighting.
TWeighting preset(const std::string& label, TMedium medium)
{
    TWeightingList list;
    list.loadDefault(medium);
    for (const auto& w : list.items())
        if (w->weightingLabel == label)
            return *w;
    throw std::runtime_error("no built-in weighting " + label);
}

// The marine-mammal gain by its closed form, f in Hz, corners in kHz.
double marineMammalGain(double f, double a, double b, double f1, double f2, double C)
{
    // The corners are in kHz, so f is converted first. For f = 1000, a = b = 1, f1 = 1, f2 = 10, C
    // = 0: x = 1 and r = 1 / (2 * 1.01), which gives about -3.0535 dB.
    const double x = f / 1000;
    const double r = std::pow(x / f1, 2 * a) / (std::pow(1 + std::pow(x / f1, 2), a) * std::pow(1 + std::pow(x / f2, 2), b));
    return C + 10 * std::log10(r);
}

// Column 0 of the table holds the band frequency, column 1 the gain text.
QString cell(const TUserWeightingsForm& form, int row, int column)
{
    return ui(form).sgTabularDef->item(row, column)->text();
}

// Types a gain into the table as the user would: the edit ends in itemChanged.
void typeGain(TUserWeightingsForm& form, int row, const QString& text)
{
    // Setting the item's text emits itemChanged, so the editor's handler runs just as it would
    // after a user's edit.
    ui(form).sgTabularDef->item(row, 1)->setText(text);
}

// What listing the weightings folder showed; unlike the test's message box
// it leaves the installed one alone.
class ListingMessages final : public IMessageBox {
public:
    // Records each message so cleanup can require that none was shown. Any question is answered
    // no.
    void showMessage(const std::string& text) override { shown.push_back(text); }
    bool askYesNo(const std::string&) override { return false; }
    std::vector<std::string> shown;
};

} // namespace

class TestWeightingEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> folder;
    test::RecordingMessageBox messages; // handed to the editor
    test::FakeUserDialogs dialogs; // the editor's, fresh for each test
    std::unique_ptr<TUserWeightingsForm> form;
    // Counts weightingListChanged signals, i.e. each time the editor asks the weightings panel to
    // rebuild.
    int rebuilds = 0;
    // What the weightings panel would list after each rebuild.
    std::vector<std::string> listed;
    // A saved weighting must list without a message.
    ListingMessages listingMessages;

    // Save writes here: the Weightings folder, the label as file name, and the .snvw extension.
    std::string weightingFile(const std::string& label) const
    {
        return (folder->path() / "Weightings" / (label + ".snvw")).string();
    }

    // The editor's message boxes with nothing shown or asked yet, answering
    // questions with answer.
    test::RecordingMessageBox& freshMessages(bool answer = false)
    {
        // Clears what earlier steps recorded so a test's counts cover only what follows. The
        // answer to every later question is set here.
        messages.messages.clear();
        messages.questions.clear();
        messages.answer = answer;
        return messages;
    }

    // Hiding and showing again runs the form's show handling even when it is already visible, as
    // opening a second weighting in the same session would.
    void open(const TWeighting& weighting, TMedium medium)
    {
        form->setWeighting(weighting, medium);
        form->hide();
        form->show();
    }

private slots:
    // The temporary folder has a Weightings folder for Save and a Desktop folder for Import. Each
    // rebuild signal reloads the built-in weightings plus the folder, as the panel would, and
    // records the labels in listed. Messages from that loading go to listingMessages, never to the
    // editor's box.
    void init()
    {
        folder = std::make_unique<test::TempDir>();
        std::filesystem::create_directories(folder->path() / "Weightings");
        std::filesystem::create_directories(folder->path() / "Desktop");
        dialogs.clear();
        form = std::make_unique<TUserWeightingsForm>(nullptr, messages, dialogs);
        TFileLocations locations;
        locations.WeightingsPath = (folder->path() / "Weightings").string();
        locations.userDesktop = (folder->path() / "Desktop").string();
        form->setFileLocations(locations);
        rebuilds = 0;
        listed.clear();
        listingMessages.shown.clear();
        connect(form.get(), &TUserWeightingsForm::weightingListChanged, this, [this] {
            ++rebuilds;
            TWeightingList list;
            list.loadDefault(form->medium());
            TEventLog log;
            list.loadFromFolder(form->medium(), form->fileLocations().WeightingsPath, log, listingMessages);
            listed.clear();
            for (const auto& w : list.items())
                listed.push_back(w->weightingLabel);
        });
    }
    void cleanup()
    {
        // The form goes before its folder. The check then requires that every file saved during
        // the test listed without a message.
        form.reset();
        folder.reset();
        QCOMPARE(listingMessages.shown, std::vector<std::string>{});
    }

    // Computations without widgets ------------------------------------------

    void gainAndFrequencyTexts()
    {
        // Gains show one decimal with the given separator: -3.0535 shows as "-3.1" and 179.19 as
        // "179,2". A small negative such as -0.04 shows as "0.0", without a minus sign.
        QCOMPARE(gainText(-3.0535, '.'), std::string("-3.1"));
        QCOMPARE(gainText(0, '.'), std::string("0.0"));
        QCOMPARE(gainText(-0.04, '.'), std::string("0.0"));
        QCOMPARE(gainText(179.19, ','), std::string("179,2"));
        // Fractional band frequencies keep their decimal, with the locale separator. Whole ones,
        // up to 200000, show no decimals.
        QCOMPARE(bandFrequencyText(12.5, ','), std::string("12,5"));
        QCOMPARE(bandFrequencyText(1000, '.'), std::string("1000"));
        QCOMPARE(bandFrequencyText(200000, '.'), std::string("200000"));
    }

    // Blanks around the number, a leading plus and an exponent are accepted, and only the given
    // separator counts as decimal. Text after the number, a second sign, a bare sign, NaN,
    // infinity and a value overflowing to infinity such as 1e999 are refused.
    void parseGain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("negative") << "-3.5" << QChar('.') << true << -3.5;
        QTest::newRow("blanks") << " 2 " << QChar('.') << true << 2.0;
        QTest::newRow("plus") << "+1.5" << QChar('.') << true << 1.5;
        QTest::newRow("exponent") << "1e2" << QChar('.') << true << 100.0;
        QTest::newRow("comma locale") << "-1,5" << QChar(',') << true << -1.5;
        QTest::newRow("point in comma locale") << "1.5" << QChar(',') << false << 0.0;
        QTest::newRow("empty") << "" << QChar('.') << false << 0.0;
        QTest::newRow("text") << "abc" << QChar('.') << false << 0.0;
        QTest::newRow("trailing text") << "3 dB" << QChar('.') << false << 0.0;
        QTest::newRow("nan") << "nan" << QChar('.') << false << 0.0;
        QTest::newRow("infinite") << "-inf" << QChar('.') << false << 0.0;
        QTest::newRow("too large") << "1e999" << QChar('.') << false << 0.0;
        QTest::newRow("two signs") << "+-1" << QChar('.') << false << 0.0;
        QTest::newRow("sign only") << "-" << QChar('.') << false << 0.0;
    }
    void parseGain()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(bool, reads);
        QFETCH(double, value);
        // The separator reaches the parser as a single char, so only one-byte separators are
        // exercised.
        const auto gain = parseGainText(text.toStdString(), static_cast<char>(separator.unicode()));
        QCOMPARE(gain.has_value(), reads);
        // A refused text has no value, so the value is compared only when reads is true.
        if (reads)
            QCOMPARE(*gain, value);
    }

    // Texts that do not read, including empty ones, give no point instead of a zero. Five texts
    // give three points, at bands 0, 2 and 4. Air band 0 is 22 third-octave steps below 1 kHz,
    // 1000 * 10^(-2.2) ≈ 6.31 Hz.
    void tableFromTexts()
    {
        TThirdOctaveBands bands;
        bands.init(TMedium::Air);
        const std::vector<std::string> texts = {"-10", "x", "2.5", "", "7"};
        const TFreqAttenList table = tableFromGainTexts(texts, bands, '.');
        QCOMPARE(table.size(), std::size_t(3));
        QCOMPARE(table[0].freq, bands.centreFreq(0));
        QVERIFY(std::abs(table[0].freq - 1000 * std::pow(10.0, -22 / 10.0)) < 1e-9);
        QCOMPARE(table[0].atten, -10.0);
        QCOMPARE(table[1].freq, bands.centreFreq(2));
        QCOMPARE(table[2].atten, 7.0);
        // Texts beyond the band set give no point.
        const std::vector<std::string> many(43, "1");
        // Air has 36 bands, so only 36 of 43 texts are used.
        QCOMPARE(tableFromGainTexts(many, bands, '.').size(), std::size_t(36));
    }

    // A new water weighting is the formula with a = b = 1, f1 = 1, f2 = 10, C = 0, over 43 bands.
    // Every band's gain matches the closed form, and at 1 kHz the exposure curve is the gain
    // negated.
    void curvesOfTheNewWeighting()
    {
        TThirdOctaveBands bands;
        bands.init(TMedium::Water);
        TWeighting w;
        w.init("UserWeighting", TMedium::Water);
        const TWeightingCurves curves = weightingCurves(w, bands);
        QVERIFY(curves.computable);
        QCOMPARE(curves.freqs.size(), std::size_t(43));
        QCOMPARE(curves.freqs[waterThousandHzRow], 1000.0);
        const double expected = 10 * std::log10(1 / (2 * 1.01)); // a = b = 1, f1 = 1, f2 = 10 at 1 kHz
        QVERIFY(std::abs(curves.gains[waterThousandHzRow] - expected) < 1e-12);
        // This value is what the table shows as -3.1.
        QVERIFY(std::abs(expected - -3.0535) < 5e-5);
        QVERIFY(std::abs(curves.exposures[waterThousandHzRow] + expected) < 1e-12);
        for (std::size_t i = 0; i < curves.freqs.size(); ++i)
            QVERIFY(std::abs(curves.gains[i] - marineMammalGain(curves.freqs[i], 1, 1, 1, 10, 0)) < 1e-9);
    }

    // f1 or f2 of zero divides by zero. A negative f1 is harmless with a = 1, since (x/f1)^2 stays
    // positive, but with a = 0.5 the ratio has power 1 and the log's argument turns negative. a =
    // 400 with f1 = 0.001 puts 1000^800 at 1 kHz, beyond a double.
    void formulaComputability_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("f1");
        QTest::addColumn<double>("f2");
        QTest::addColumn<bool>("computable");
        QTest::newRow("new weighting") << 1.0 << 1.0 << 10.0 << true;
        QTest::newRow("f2 zero") << 1.0 << 1.0 << 0.0 << false;
        QTest::newRow("f1 zero") << 1.0 << 0.0 << 10.0 << false;
        QTest::newRow("negative f1, whole power") << 1.0 << -1.0 << 10.0 << true;
        QTest::newRow("negative f1, odd power: log of a negative") << 0.5 << -1.0 << 10.0 << false;
        QTest::newRow("overflow") << 400.0 << 0.001 << 10.0 << false;
    }
    void formulaComputability()
    {
        QFETCH(double, a);
        QFETCH(double, f1);
        QFETCH(double, f2);
        QFETCH(bool, computable);
        TThirdOctaveBands bands;
        bands.init(TMedium::Water);
        TWeighting w;
        w.init("UserWeighting", TMedium::Water);
        w.a = a;
        w.f1 = f1;
        w.f2 = f2;
        QCOMPARE(formulaComputable(w, bands), computable);
    }

    // All-zero gains get a ±3 dB axis. NaN is skipped, and gains from -100 to 0 gain 5 dB on each
    // side. Only non-finite gains fall back to ±10. The frequency axis reaches a sixth of an
    // octave, a factor 2^(1/6) ≈ 1.12, beyond each end band.
    void axisRanges()
    {
        const std::vector<double> flat = {0, 0, 0};
        QCOMPARE(gainAxisRange(flat), std::make_pair(-3.0, 3.0));
        const std::vector<double> wide = {-100, std::nan(""), 0};
        QCOMPARE(gainAxisRange(wide), std::make_pair(-105.0, 5.0));
        QCOMPARE(gainAxisRange(std::vector<double>{INFINITY}), std::make_pair(-10.0, 10.0));
        const std::vector<double> freqs = {100, 1000};
        const auto [low, high] = frequencyAxisRange(freqs);
        QVERIFY(std::abs(low - 100 / std::pow(2.0, 1 / 6.0)) < 1e-9);
        QVERIFY(std::abs(high - 1000 * std::pow(2.0, 1 / 6.0)) < 1e-9);
    }

    // A name is refused when empty, ".", "..", or containing a slash. Leading dots inside a longer
    // name and a lone blank are accepted.
    void weightingNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("slash") << "/" << true;
        QTest::newRow("dot") << "." << true;
        QTest::newRow("dot dot") << ".." << true;
        QTest::newRow("in a folder") << "a/b" << true;
        QTest::newRow("plain") << "Test" << false;
        QTest::newRow("dots inside a name") << "..x" << false;
        QTest::newRow("blank") << " " << false;
    }
    void weightingNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QCOMPARE(weightingNameProblem(name.toStdString()).has_value(), refused);
    }

    // Opening -----------------------------------------------------------------

    void addInWaterShowsTheFormulaDefaults()
    {
        // The answer runs while the dialog is modal. The checks sit in an immediately called inner
        // lambda because a failing QCOMPARE returns from the function it is in: it leaves only the
        // inner lambda, and the dialog is still rejected. checked turns true only if every check
        // passed.
        bool checked = false;
        dialogs.modalAnswers.push_back([&](QDialog&) -> int {
            [&] {
                QCOMPARE(ui(*form).tcInputMethod->currentIndex(), int(TUserWeightingsForm::formulaPage));
                QVERIFY(ui(*form).tcInputMethod->isTabEnabled(TUserWeightingsForm::formulaPage));
                QVERIFY(ui(*form).lyNOAAEqu->isVisible());
                QCOMPARE(ui(*form).nbParam_a->value(), 1.0);
                QCOMPARE(ui(*form).nbParam_b->value(), 1.0);
                QCOMPARE(ui(*form).nbParam_f1->value(), 1.0);
                QCOMPARE(ui(*form).nbParam_f2->value(), 10.0);
                QCOMPARE(ui(*form).nbParam_C->value(), 0.0);
                QCOMPARE(ui(*form).edWeightLabel->text(), QString("UserWeighting"));
                QCOMPARE(ui(*form).edCategory->text(), QString("User-defined"));
                QCOMPARE(ui(*form).edUnitName->text(), QString("dB"));
                QCOMPARE(cell(*form, waterThousandHzRow, 0), QString("1000"));
                QCOMPARE(cell(*form, waterThousandHzRow, 1), QString("-3.1"));
                QCOMPARE(cell(*form, 0, 0), QString("12.5"));
                QCOMPARE(cell(*form, 42, 0), QString("200000"));
                // A new weighting has nothing saved under its name, so only Save As is offered.
                QVERIFY(!ui(*form).btSave->isEnabled());
                QVERIFY(ui(*form).btSaveAs->isEnabled());
                QVERIFY(!ui(*form).lbCalcWarning->isVisible());
                QCOMPARE(ui(*form).psAudWeight->dataCount(), 43);
                QCOMPARE(ui(*form).psAudWeight->scatterStyle().size(), 4.0);
                QCOMPARE(ui(*form).chAttenPlotFormula->xAxis->scaleType(), QCPAxis::stLogarithmic);
                QCOMPARE(ui(*form).chAttenPlotFormula->xAxis->label(), QString("Frequency (Hz)"));
                QCOMPARE(ui(*form).chAttenPlotFormula->yAxis->label(), QString("Amplitude (dB)"));
                checked = true;
            }();
            return QDialog::Rejected;
        });
        // addWeighting reports false when the dialog is rejected and nothing was saved, so no
        // rebuild is requested.
        QVERIFY(!form->addWeighting(TMedium::Water));
        QVERIFY(checked);
        QCOMPARE(dialogs.shownDialogs, std::vector<std::string>{"Create New User Defined Weighting"});
        QCOMPARE(rebuilds, 0);
    }

    // Filling the boxes runs no change handler: the weighting keeps its own
    // parameters even though the boxes held another weighting's before.
    void openingKeepsTheWeightingsOwnValues()
    {
        // Opening a new weighting first leaves the formula boxes holding the defaults. The checks
        // then show that NOAA-LF's parameters, not those leftovers, end up in the weighting.
        form->addWeighting(TMedium::Water);
        const TWeighting lf = preset("NOAA-LF", TMedium::Water);
        dialogs.modalAnswers.push_back([&](QDialog&) -> int {
            [&] {
                TWeighting expected = lf;
                expected.freqAttenList = form->weighting().freqAttenList; // a copied formula keeps its own table
                QVERIFY(form->weighting() == expected);
                QVERIFY(!ui(*form).btSave->isEnabled());
                QCOMPARE(ui(*form).nbParam_f1->value(), 0.2);
                QCOMPARE(ui(*form).nbParam_f2->value(), 19.0);
                QCOMPARE(ui(*form).nbParam_C->value(), 0.13);
                QCOMPARE(ui(*form).nbParam_K->value(), 179.0);
                QCOMPARE(ui(*form).edCategory->text(), QString("Preset"));
            }();
            return QDialog::Rejected;
        });
        QVERIFY(!form->editWeighting(lf, TMedium::Water));
        QCOMPARE(dialogs.shownDialogs.back(), std::string("Edit Existing User Defined Weighting"));
        QVERIFY(preset("NOAA-LF", TMedium::Water) == lf); // the panel's weighting is not touched
    }

    // With f2 = 0 the formula cannot be computed. The warning appears, the weighting takes the 0,
    // and the chart keeps the last computable curve. Save is offered but refused with one message
    // and no file.
    void incomputableParametersWarn()
    {
        test::RecordingMessageBox& box = freshMessages();
        open(preset("NOAA-HF", TMedium::Water), TMedium::Water);
        const double before = ui(*form).psAudWeight->data()->at(waterThousandHzRow)->value;
        ui(*form).nbParam_f2->setValue(0);
        QVERIFY(ui(*form).lbCalcWarning->isVisible());
        QCOMPARE(form->weighting().f2, 0.0);                                       // the box's value is kept
        QCOMPARE(ui(*form).psAudWeight->data()->at(waterThousandHzRow)->value, before); // the chart is not
        QVERIFY(ui(*form).btSave->isEnabled());
        // Such a weighting would give no gains: it is not saved.
        ui(*form).edCategory->setText("Mine");
        ui(*form).btSave->click();
        QCOMPARE(box.messages.size(), std::size_t(1));
        QVERIFY(!std::filesystem::exists(weightingFile("NOAA-HF")));

        // Back to a computable f2 = 50, the chart follows the closed form with the preset's a =
        // 1.8, b = 2, f1 = 12, C = 1.36. The exposure at 1 kHz equals 152 minus the gain with C
        // taken out.
        ui(*form).nbParam_f2->setValue(50);
        QVERIFY(!ui(*form).lbCalcWarning->isVisible());
        const double gain = ui(*form).psAudWeight->data()->at(waterThousandHzRow)->value;
        QVERIFY(std::abs(gain - marineMammalGain(1000, 1.8, 2, 12, 50, 1.36)) < 1e-9);
        QVERIFY(std::abs(ui(*form).psExposure->data()->at(waterThousandHzRow)->value
                         - (152 - (gain - 1.36))) < 1e-9);
    }

    // Whatever is typed into the formula's boxes, each holds a number in its
    // range, and Save writes a weighting of numbers or refuses with a message.
    void formulaBoxesTakeNoHostileNumber_data() { test::addHostileNumberRows(); }
    // Each formula box, in the row's locale, must end up holding a number in range, whatever text
    // was typed. Pasting the text into all boxes and saving must then either be refused with
    // exactly one message, or write parameters and band gains that are all finite.
    void formulaBoxesTakeNoHostileNumber()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        open(preset("NOAA-HF", TMedium::Water), TMedium::Water);
        const std::pair<const char*, QDoubleSpinBox*> boxes[] = {
            {"nbParam_a", ui(*form).nbParam_a},   {"nbParam_b", ui(*form).nbParam_b}, {"nbParam_f1", ui(*form).nbParam_f1},
            {"nbParam_f2", ui(*form).nbParam_f2}, {"nbParam_C", ui(*form).nbParam_C}, {"nbExpGain", ui(*form).nbExpGain}};
        for (const auto& [name, box] : boxes) {
            box->setLocale(locale);
            test::checkDoubleBox(*box, name, text, meaning);
            test::checkDoubleBoxLimits(*box, name);
            // The helpers' failures do not return from this function, so it stops itself before
            // later boxes pile up more failures.
            if (QTest::currentTestFailed())
                return;
        }
        open(preset("NOAA-HF", TMedium::Water), TMedium::Water);
        for (const auto& [name, box] : boxes)
            test::pasteInto(*box, text);
        ui(*form).edCategory->setText("Mine");
        test::RecordingMessageBox& box = freshMessages();
        ui(*form).btSave->click();
        if (!std::filesystem::exists(weightingFile("NOAA-HF"))) {
            QCOMPARE(box.messages.size(), std::size_t(1));
            return;
        }
        TWeighting saved;
        QVERIFY(saved.loadFromFile(weightingFile("NOAA-HF")));
        for (const double parameter : {saved.a, saved.b, saved.f1, saved.f2, saved.C, saved.K})
            QVERIFY(std::isfinite(parameter));
        TThirdOctaveBands bands;
        bands.init(TMedium::Water);
        for (int band = 0; band < bands.bandsLength(); ++band)
            QVERIFY(std::isfinite(saved.weighting(bands.centreFreq(band))));
    }

    // A gain cell that does not read as a number gives no point: the table
    // saved holds numbers only.
    void tableCellsTakeNoHostileNumber_data() { test::addHostileNumberRows(); }
    // The table is parsed with the row locale's decimal separator. The hostile text goes into the
    // 100 Hz gain of the A weighting's table. A text whose meaning is finite and below 1e300 in
    // size keeps all 36 points; any other drops that band, leaving 35.
    void tableCellsTakeNoHostileNumber()
    {
        QFETCH(QString, text);
        QFETCH(QLocale, locale);
        QFETCH(double, meaning);
        TFormatSettings format = form->format();
        format.decimalSeparator = static_cast<char>(locale.decimalPoint().at(0).unicode());
        form->setFormat(format);
        open(preset("A", TMedium::Air), TMedium::Air);
        typeGain(*form, airHundredHzRow, text);
        ui(*form).edWeightLabel->setText("Hostile");
        ui(*form).edCategory->setText("Mine");
        freshMessages();
        ui(*form).btSave->click();
        TWeighting saved;
        QVERIFY(saved.loadFromFile(weightingFile("Hostile")));
        for (const TFreqAtten& point : saved.freqAttenList)
            QVERIFY(std::isfinite(point.freq) && std::isfinite(point.atten));
        const bool reads = std::isfinite(meaning) && std::abs(meaning) < 1e300;
        QCOMPARE(saved.freqAttenList.size(), std::size_t(reads ? 36 : 35));
        if (reads)
            QCOMPARE(saved.weighting(100), meaning);
    }

    // Switching NOAA-LF to the table turns each gain into its one-decimal text: -0.0644 becomes
    // -0.1, stored as exactly -0.1. The threshold becomes K + C = 179 + 0.13 = 179.13, so
    // exposure(1000) = 179.13 - (-0.1) = 179.23.
    void switchingToTheTableAndBack()
    {
        open(preset("NOAA-LF", TMedium::Water), TMedium::Water);
        ui(*form).tcInputMethod->setCurrentIndex(TUserWeightingsForm::tablePage);
        const double gain1k = marineMammalGain(1000, 1, 2, 0.2, 19, 0.13); // -0.0644
        QCOMPARE(cell(*form, waterThousandHzRow, 1), QString("-0.1"));
        QVERIFY(!form->weighting().isFormula);
        QCOMPARE(form->weighting().freqAttenList.size(), std::size_t(43));
        QCOMPARE(form->weighting().freqAttenList[waterThousandHzRow].atten, -0.1);
        QVERIFY(std::abs(gain1k - -0.0644) < 5e-5);
        QCOMPARE(ui(*form).nbExpGain->value(), 179.13);                          // K + C
        QCOMPARE(form->weighting().weightedThreshold, 179.13);
        QVERIFY(std::abs(form->weighting().exposure(1000) - (179.13 + 0.1)) < 1e-9);

        // A typed gain changes the weighting and the table's chart at once, and makes Save
        // available.
        typeGain(*form, waterThousandHzRow, "-12.5");
        QCOMPARE(form->weighting().weighting(1000), -12.5);
        QCOMPARE(ui(*form).psAttenPlotTabular->data()->at(waterThousandHzRow)->value, -12.5);
        QVERIFY(ui(*form).btSave->isEnabled());

        {
            // Answering no keeps the table page, the typed gain and the table weighting.
            test::RecordingMessageBox& no = freshMessages(false);
            ui(*form).tcInputMethod->setCurrentIndex(TUserWeightingsForm::formulaPage);
            QCOMPARE(no.questions,
                     std::vector<std::string>{"Changes to table will be lost. Okay to switch to formula definition?"});
            QCOMPARE(ui(*form).tcInputMethod->currentIndex(), int(TUserWeightingsForm::tablePage));
            QCOMPARE(cell(*form, waterThousandHzRow, 1), QString("-12.5"));
            QVERIFY(!form->weighting().isFormula);
            QCOMPARE(form->weighting().weighting(1000), -12.5);
        }
        // Answering yes restores the formula, so the 1 kHz gain is the exact closed form again,
        // not the rounded -0.1.
        test::RecordingMessageBox& yes = freshMessages(true);
        ui(*form).tcInputMethod->setCurrentIndex(TUserWeightingsForm::formulaPage);
        QCOMPARE(yes.questions.size(), std::size_t(1));
        QVERIFY(form->weighting().isFormula);
        QVERIFY(std::abs(form->weighting().weighting(1000) - gain1k) < 1e-12);
    }

    // The unweighted preset opens as a zero table with the formula tab disabled and its linear
    // flag cleared. Table rows past the medium's band count stay empty, and air's points are drawn
    // larger (7) than water's (4).
    void unweightedOpensAsAnEditableTable_data()
    {
        QTest::addColumn<int>("medium");
        QTest::addColumn<int>("bands");
        QTest::newRow("water") << int(TMedium::Water) << 43;
        QTest::newRow("air") << int(TMedium::Air) << 36;
    }
    void unweightedOpensAsAnEditableTable()
    {
        QFETCH(int, medium);
        QFETCH(int, bands);
        const auto m = static_cast<TMedium>(medium);
        open(preset("Unweighted", m), m);
        QCOMPARE(ui(*form).tcInputMethod->currentIndex(), int(TUserWeightingsForm::tablePage));
        QVERIFY(!ui(*form).tcInputMethod->isTabEnabled(TUserWeightingsForm::formulaPage));
        QVERIFY(!form->weighting().linear);
        QVERIFY(!form->weighting().isFormula);
        QCOMPARE(form->weighting().freqAttenList.size(), std::size_t(bands));
        for (int row = 0; row < TUserWeightingsForm::tableRows; ++row)
            QCOMPARE(cell(*form, row, 1), row < bands ? QString("0.0") : QString());
        QCOMPARE(ui(*form).psAttenPlotTabular->dataCount(), bands);
        QCOMPARE(ui(*form).psAttenPlotTabular->scatterStyle().size(), m == TMedium::Air ? 7.0 : 4.0);

        // A row below the last band, and the frequency column, hold no gain.
        QVERIFY(!(ui(*form).sgTabularDef->item(3, 0)->flags() & Qt::ItemIsEditable));
        // Only when the table has spare rows: text typed into one is cleared and adds no point.
        if (bands < TUserWeightingsForm::tableRows) {
            typeGain(*form, bands + 2, "5");
            QCOMPARE(cell(*form, bands + 2, 1), QString());
            QCOMPARE(form->weighting().freqAttenList.size(), std::size_t(bands));
        }

        // Saved under its own category (" Linear") it is a table weighting.
        test::RecordingMessageBox& box = freshMessages();
        ui(*form).edWeightLabel->setText("Flat");
        ui(*form).btSave->click();
        QVERIFY(box.messages.empty());
        TWeighting saved;
        QVERIFY(saved.loadFromFile(weightingFile("Flat")));
        QVERIFY(!saved.linear);
        QVERIFY(!saved.isFormula);
        QCOMPARE(saved.category, std::string(" Linear"));
        QCOMPARE(saved.medium, m);
        QCOMPARE(saved.freqAttenList.size(), std::size_t(bands));
    }

    // Saving ------------------------------------------------------------------

    void presetIsSavedOnlyUnderAnotherCategory()
    {
        // Inside the dialog, Save and then Save As with category "Preset" are each refused with
        // one message, Save As before any file dialog. After the category changes to "Marine",
        // Save succeeds. That save is why editWeighting reports true despite the rejection, and
        // why NOAA-LF is listed twice: built in and from the file.
        test::RecordingMessageBox& box = freshMessages();
        dialogs.modalAnswers.push_back([&](QDialog&) -> int {
            [&] {
                ui(*form).mmDescription->setPlainText("my copy");
                ui(*form).btSave->click();
                ui(*form).btSaveAs->click();
                ui(*form).edCategory->setText("Marine");
                ui(*form).btSave->click();
            }();
            return QDialog::Rejected;
        });
        QVERIFY(form->editWeighting(preset("NOAA-LF", TMedium::Water), TMedium::Water));
        QCOMPARE(box.messages, (std::vector<std::string>{"Category cannot be \"Preset\"", "Category cannot be \"Preset\""}));
        QVERIFY(dialogs.fileSpecs.empty()); // Save As refused before its dialog
        QCOMPARE(rebuilds, 1);
        TWeighting saved;
        QVERIFY(saved.loadFromFile(weightingFile("NOAA-LF")));
        TWeighting expected = preset("NOAA-LF", TMedium::Water);
        expected.category = "Marine";
        expected.fullName = "my copy";
        expected.freqAttenList = saved.freqAttenList; // a formula's table is not its gain
        QVERIFY(saved == expected);
        QVERIFY(std::find(listed.begin(), listed.end(), "NOAA-LF") != listed.end());
        QCOMPARE(std::count(listed.begin(), listed.end(), std::string("NOAA-LF")), 2L);
    }

    // The first Save asks nothing, since no file exists yet, and disables Save until the next
    // change. The file ends in "}\r\n". The next Save asks before overwriting: no leaves the file
    // and the rebuild count as they were; yes replaces the file, so the label is still listed
    // once.
    void saveAsksBeforeOverwriting()
    {
        TWeighting w;
        w.init("Test", TMedium::Water);
        open(w, TMedium::Water);
        ui(*form).mmDescription->setPlainText("first");
        QVERIFY(ui(*form).btSave->isEnabled());
        {
            test::RecordingMessageBox& box = freshMessages();
            ui(*form).btSave->click();
            QVERIFY(box.questions.empty());
        }
        QVERIFY(!ui(*form).btSave->isEnabled());
        QCOMPARE(rebuilds, 1);
        QCOMPARE(listed.back(), std::string("Test"));
        const std::string first = test::readBytes(weightingFile("Test"));
        QVERIFY(first.ends_with("}\r\n"));

        ui(*form).mmDescription->setPlainText("second");
        {
            test::RecordingMessageBox& no = freshMessages(false);
            ui(*form).btSave->click();
            QCOMPARE(no.questions, std::vector<std::string>{"Weighting File already exists. Do you want to overwrite?"});
        }
        QCOMPARE(test::readBytes(weightingFile("Test")), first);
        QCOMPARE(rebuilds, 1);
        freshMessages(true);
        ui(*form).btSave->click();
        QCOMPARE(rebuilds, 2);
        TWeighting saved;
        QVERIFY(saved.loadFromFile(weightingFile("Test")));
        QCOMPARE(saved.fullName, std::string("second"));
        QCOMPARE(std::count(listed.begin(), listed.end(), std::string("Test")), 1L);
    }

    void namesThatAreNoFileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("slash") << "/";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("folder") << "../escape";
    }
    // Save and Save As both refuse such a name, and the first message is exactly
    // weightingNameProblem's text. No file dialog opens, the Weightings folder stays empty, and
    // "../escape" writes nothing in the folder above.
    void namesThatAreNoFileNamesAreRefused()
    {
        QFETCH(QString, name);
        test::RecordingMessageBox& box = freshMessages();
        TWeighting w;
        w.init("x", TMedium::Water);
        open(w, TMedium::Water);
        ui(*form).edWeightLabel->setText(name);
        ui(*form).btSave->click();
        ui(*form).btSaveAs->click();
        QCOMPARE(box.messages.size(), std::size_t(2));
        QVERIFY(box.messages[0] == *weightingNameProblem(name.toStdString()));
        QVERIFY(dialogs.fileSpecs.empty());
        QCOMPARE(rebuilds, 0);
        QVERIFY(std::filesystem::is_empty(folder->path() / "Weightings"));
        QVERIFY(!std::filesystem::exists(folder->path() / "escape.snvw"));
    }

    // Save As opens at the Weightings folder with the label as file name, asks before overwriting,
    // and writes wherever the user chose. The rebuild is requested even for a file outside that
    // folder. The second click has no answer queued, so the dialog is cancelled.
    void saveAsWritesTheChosenFile()
    {
        TWeighting w;
        w.init("Seal", TMedium::Water);
        open(w, TMedium::Water);
        const std::string chosen = folder->file("elsewhere.snvw");
        dialogs.fileAnswers.push_back(chosen);
        ui(*form).btSaveAs->click();
        QCOMPARE(dialogs.fileSpecs.size(), std::size_t(1));
        const TFileDialogSpec& spec = dialogs.fileSpecs[0];
        QCOMPARE(spec.filter, std::string("Sonivel weighting (*.snvw)|*.snvw"));
        QCOMPARE(spec.defaultExt, std::string("snvw"));
        QCOMPARE(spec.initialDir, form->fileLocations().WeightingsPath);
        QCOMPARE(spec.fileName, std::string("Seal"));
        QVERIFY(spec.overwritePrompt);
        TWeighting saved;
        QVERIFY(saved.loadFromFile(chosen));
        QCOMPARE(saved.weightingLabel, std::string("Seal"));
        QCOMPARE(rebuilds, 1);
        QVERIFY(!ui(*form).btSave->isEnabled());
        // Cancelled: nothing written, nothing rebuilt.
        ui(*form).btSaveAs->click();
        QCOMPARE(rebuilds, 1);
    }

    // The Weightings path names a folder that was never created, so writing fails. The failure is
    // reported, Save stays enabled for another try, and no rebuild is requested.
    void aFailedSaveSaysSo()
    {
        test::RecordingMessageBox& box = freshMessages();
        TFileLocations locations = form->fileLocations();
        locations.WeightingsPath = (folder->path() / "removed").string();
        form->setFileLocations(locations);
        TWeighting w;
        w.init("Lost", TMedium::Water);
        open(w, TMedium::Water);
        ui(*form).mmDescription->setPlainText("changed");
        ui(*form).btSave->click();
        QCOMPARE(box.messages.size(), std::size_t(1));
        QVERIFY(box.messages[0].starts_with("The weighting could not be saved."));
        QVERIFY(ui(*form).btSave->isEnabled());
        QCOMPARE(rebuilds, 0);
    }

    // In air -------------------------------------------------------------------

    void airWeightingIsEditedAndSavedAsATable()
    {
        // A new air weighting can only be a table. A gain of -20 at 100 Hz is typed, the other
        // bands keep 0, and it is saved as "Traffic". addWeighting reports true because something
        // was saved.
        dialogs.modalAnswers.push_back([&](QDialog&) -> int {
            [&] {
                QCOMPARE(ui(*form).tcInputMethod->currentIndex(), int(TUserWeightingsForm::tablePage));
                QVERIFY(!ui(*form).tcInputMethod->isTabEnabled(TUserWeightingsForm::formulaPage));
                QVERIFY(!ui(*form).lyNOAAEqu->isVisible());
                QVERIFY(!form->weighting().isFormula);
                QVERIFY(!ui(*form).btSave->isEnabled());
                typeGain(*form, airHundredHzRow, "-20");
                ui(*form).edWeightLabel->setText("Traffic");
                ui(*form).btSave->click();
            }();
            return QDialog::Rejected;
        });
        QVERIFY(form->addWeighting(TMedium::Air));
        TWeighting saved;
        QVERIFY(saved.loadFromFile(weightingFile("Traffic")));
        QCOMPARE(saved.medium, TMedium::Air);
        QVERIFY(!saved.isFormula);
        QCOMPARE(saved.weighting(100), -20.0);
        QCOMPARE(saved.weighting(1000), 0.0);
        QVERIFY(std::find(listed.begin(), listed.end(), "Traffic") != listed.end());
    }

    // The A preset becomes its table rounded to one decimal. Row 36 is past air's 36 bands (rows 0
    // to 35) and stays empty.
    void airPresetBecomesItsTable()
    {
        open(preset("A", TMedium::Air), TMedium::Air);
        QVERIFY(!form->weighting().isFormula);
        QCOMPARE(cell(*form, airHundredHzRow, 0), QString("100"));
        QCOMPARE(cell(*form, airHundredHzRow, 1), QString("-19.1")); // A(100 Hz) = -19.1450
        QCOMPARE(form->weighting().weighting(100), -19.1);
        QCOMPARE(form->weighting().weighting(10000), -2.5);           // A(10 kHz) = -2.4881
        QCOMPARE(cell(*form, 36, 1), QString());
    }

    // The threshold of a table weighting is its own, not the box's last value.
    void tableWeightingKeepsItsThreshold()
    {
        // NOAA-MF switched to the table shows K + C, 178.2, as its threshold. A table weighting
        // opened next shows its own 100. With -10 at 1 kHz its exposure there is 100 - (-10) =
        // 110.
        open(preset("NOAA-MF", TMedium::Water), TMedium::Water);
        ui(*form).tcInputMethod->setCurrentIndex(TUserWeightingsForm::tablePage);
        QCOMPARE(ui(*form).nbExpGain->value(), 178.2);

        TWeighting table;
        table.init("Table", TMedium::Water);
        table.isFormula = false;
        table.weightedThreshold = 100;
        open(table, TMedium::Water);
        QCOMPARE(ui(*form).nbExpGain->value(), 100.0);
        typeGain(*form, waterThousandHzRow, "-10");
        QCOMPARE(form->weighting().weightedThreshold, 100.0);
        QCOMPARE(form->weighting().exposure(1000), 110.0);
    }

    // Importing -----------------------------------------------------------------

    void importRefreshesTheEditor()
    {
        // Import starts at the user's desktop and replaces the whole weighting with the file's, so
        // every field equals the imported one. The table shows -7.25 as "-7.3" while the chart
        // keeps -7.25. Import requests one rebuild. Save stays offered because the weighting is
        // not yet in the Weightings folder.
        test::RecordingMessageBox& box = freshMessages();
        open(preset("NOAA-LF", TMedium::Water), TMedium::Water);

        TWeighting imported;
        imported.init("Imported", TMedium::Water);
        imported.isFormula = false;
        imported.freqAttenList[waterThousandHzRow].atten = -7.25;
        imported.fullName = "from a colleague";
        imported.weightedThreshold = 150;
        const std::string file = (folder->path() / "Desktop" / "Imported.snvw").string();
        imported.saveToFile(file);
        dialogs.fileAnswers.push_back(file);
        ui(*form).btImport->click();

        QCOMPARE(dialogs.fileSpecs.back().initialDir, form->fileLocations().userDesktop);
        QCOMPARE(dialogs.fileSpecs.back().filter, std::string("Sonivel weighting (*.snvw)|*.snvw"));
        QVERIFY(form->weighting() == imported);
        QCOMPARE(ui(*form).edWeightLabel->text(), QString("Imported"));
        QCOMPARE(ui(*form).mmDescription->toPlainText(), QString("from a colleague"));
        QCOMPARE(ui(*form).tcInputMethod->currentIndex(), int(TUserWeightingsForm::tablePage));
        QCOMPARE(cell(*form, waterThousandHzRow, 1), QString("-7.3"));
        QCOMPARE(ui(*form).nbExpGain->value(), 150.0);
        QCOMPARE(ui(*form).psAttenPlotTabular->data()->at(waterThousandHzRow)->value, -7.25);
        QCOMPARE(rebuilds, 1);
        QVERIFY(ui(*form).btSave->isEnabled()); // not in the weightings folder yet
        QVERIFY(box.messages.empty());
        ui(*form).btSave->click();
        QVERIFY(std::filesystem::exists(weightingFile("Imported")));
    }

    // Two imports: a file that is not JSON, then an air weighting into a water editor. Each is
    // refused with its own message, starting "Error reading <path>" and naming Air. The open
    // weighting, its label and the rebuild count are left unchanged.
    void importOfABadFileChangesNothing()
    {
        test::RecordingMessageBox& box = freshMessages();
        open(preset("NOAA-LF", TMedium::Water), TMedium::Water);
        const TWeighting before = form->weighting();

        const std::string broken = folder->file("broken.snvw");
        test::writeBytes(broken, "{not json");
        TWeighting air;
        air.init("AirOne", TMedium::Air);
        const std::string airFile = folder->file("air.snvw");
        air.saveToFile(airFile);
        dialogs.fileAnswers.push_back(broken);
        dialogs.fileAnswers.push_back(airFile);
        ui(*form).btImport->click();
        ui(*form).btImport->click();
        QCOMPARE(box.messages.size(), std::size_t(2));
        QVERIFY(box.messages[0].starts_with("Error reading " + broken));
        QVERIFY(box.messages[1].find("Air") != std::string::npos);
        QVERIFY(form->weighting() == before);
        QCOMPARE(ui(*form).edWeightLabel->text(), QString("NOAA-LF"));
        QCOMPARE(rebuilds, 0);
    }

    // The hint appears on Enter and disappears on Leave. It sits at the unit box's bottom edge,
    // mapped into the form's coordinates.
    void unitHintFollowsTheMouse()
    {
        TWeighting w;
        w.init("x", TMedium::Water);
        open(w, TMedium::Water);
        QVERIFY(!ui(*form).cpUnitNameHint->isVisible());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(ui(*form).edUnitName, &enter);
        QVERIFY(ui(*form).cpUnitNameHint->isVisible());
        QCOMPARE(ui(*form).cpUnitNameHint->text(), QString("Unit Name (eg dBM)"));
        QCOMPARE(ui(*form).cpUnitNameHint->y(), ui(*form).edUnitName->mapTo(form.get(), QPoint(0, ui(*form).edUnitName->height())).y());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(ui(*form).edUnitName, &leave);
        QVERIFY(!ui(*form).cpUnitNameHint->isVisible());
    }

    // Screenshots for a person to look at ------------------------------------------

    void screenshots()
    {
        // The title is set by hand because opening this way sets none. A test helper writes each
        // picture of the formula page, the table page and the air table.
        open(preset("NOAA-LF", TMedium::Water), TMedium::Water);
        form->setWindowTitle("Edit Existing User Defined Weighting");
        QVERIFY(test::screenshotWritten(*form, "weighting_editor_water_formula.png"));
        ui(*form).tcInputMethod->setCurrentIndex(TUserWeightingsForm::tablePage);
        QVERIFY(test::screenshotWritten(*form, "weighting_editor_water_table.png"));
        open(preset("A", TMedium::Air), TMedium::Air);
        QVERIFY(test::screenshotWritten(*form, "weighting_editor_air_table.png"));
    }
};

QTEST_MAIN(TestWeightingEditor)
#include "tst_weightingeditor.moc"
