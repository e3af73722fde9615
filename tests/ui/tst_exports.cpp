// The frame's export column: folding, enablement, and each command through
// the fake dialogs, with the written texts and files checked against levels
// worked out by hand.

#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "FrameTestWindow.h"
#include "Screenshot.h"
#include "ProjectFixture.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"
#include "support/WavBytes.h"

#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/LevFile.h"
#include "ui/dialogs/ChangePhoneName.h"
#include "ui/dialogs/SelectPhoneForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ExportsPanel.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/project/ExportCommands.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/RecorderCommands.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace snv;
using snv::test::ui;
using snv::test::saveScreenshot;
using snv::test::screenshotFolder;
using snv::test::TLevFileSpec;
using snv::test::WindowDelegate;

namespace {

// Sixty periods of one second each, since selectPeriods turns period indexes into whole seconds
// from the fixture's start.
constexpr int periods = 60;
// Sample rate of H1's recording; at 8000 frames per second a five-period excerpt holds 40000
// frames, or 80000 bytes of 16-bit samples.
constexpr int sampleRate = 8000;
// Band count of both level files; init limits H1's bands to index exportBandCount - 1 = 42 so that
// all of them are exported.
constexpr int exportBandCount = 43;

// H1 (stored, before the calibration of 170 dB): Leq -60 + 0.25 (i mod 40),
// Lpk 20 dB above, band b at -75 + 0.5 b.  H2: constant Leq -70, Lpk -50,
// bands -80.
TLevFileSpec h1Spec()
{
    // After init's 170 dB calibration, period i gives Leq 110 + 0.25 i and Lpk 130 + 0.25 i, and
    // band b gives 95 + 0.5 b, e.g. 95 and 95.5 for bands 0 and 1; the level lambdas repeat every
    // 40 periods.
    TLevFileSpec spec;
    spec.id = "H1";
    spec.periods = periods;
    spec.bandCount = exportBandCount;
    // Only H1 is given a calibration file name; the new level file written from it is expected to
    // carry a different one.
    spec.calFileName = "C:\\cal\\H1.cal";
    spec.leq = [](int i) { return -60 + 0.25 * (i % 40); };
    spec.lpk = [](int i) { return -40 + 0.25 * (i % 40); };
    spec.band = [](int b, int) { return -75 + 0.5 * b; };
    return spec;
}

TLevFileSpec h2Spec()
{
    // H2's levels never change, so after calibration every row of H2 reads Leq 100, Lpk 120 and 90
    // in each band, whatever periods are selected.
    TLevFileSpec spec;
    spec.id = "H2";
    spec.periods = periods;
    spec.bandCount = exportBandCount;
    spec.leq = [](int) { return -70.0; };
    spec.lpk = [](int) { return -50.0; };
    spec.band = [](int, int) { return -80.0; };
    return spec;
}

// The 16-bit samples of H1's recording: a ramp that tells every frame apart.
std::int16_t sampleAt(int frame)
{
    // Runs from -15000 up to 14999 and starts over every 30000 frames, so frame 16000 (the start
    // of period 2) holds 1000; an excerpt cut at the wrong frame would show different values.
    return static_cast<std::int16_t>(frame % 30000 - 15000);
}

std::vector<std::string> lines(const std::string& text)
{
    // Splits on CRLF only; the text after the last CRLF becomes the last element, so a text that
    // ends with "\r\n" yields a final empty string, and "a\r\n\r\n" yields "a", "" and "".
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        result.push_back(text.substr(start, end - start));
    result.push_back(text.substr(start));
    return result;
}

std::vector<std::string> fields(const std::string& line)
{
    // Splits on TAB; a trailing TAB adds no empty field, because getline fails at the end of the
    // stream, so "x\ty\t" gives two fields and an empty line gives none.
    std::vector<std::string> result;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        result.push_back(field);
    return result;
}

// H1's line of period i (i below 40), worked out by hand: levels
// plus 170 dB, rounded to one decimal with halves to even.
std::string h1PeriodLine(int i, const std::string& weightingLabel)
{
    // Writes a count of tenths as a decimal with the trailing ".0" left out: 1105 gives "110.5"
    // and 1100 gives "110".
    const auto tenths = [](int t) { return std::to_string(t / 10) + (t % 10 ? "." + std::to_string(t % 10) : ""); };
    // 10 x (110 + 0.25 i), halves to even.
    const int leqTenths = static_cast<int>(std::nearbyint(1100 + 2.5 * i));
    // Each field, including the last band, is followed by a TAB, so the expected line ends with
    // one; Lpk lies 200 tenths (20 dB) above Leq.
    std::string line = "2023/01/05 12:00:0" + std::to_string(i) + ":000\tH1\t" + weightingLabel + "\t" +
                       tenths(leqTenths) + "\t" + tenths(leqTenths + 200) + "\t";
    // Band b is 95 + 0.5 b dB, which is 950 + 5 b tenths, so band 0 prints "95" and band 1 prints
    // "95.5".
    for (int b = 0; b < exportBandCount; ++b)
        line += tenths(950 + 5 * b) + "\t";
    return line;
}

} // namespace

class TestExports : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

private slots:
    void init()
    {
        // Each test builds a fresh frame, so selections, queued dialog answers and recorded
        // messages never carry over from one test to the next.
        prepareFolders();
        createFrame();
        // The frame's clipboard is a recording fake whose text the clipboard tests read back and
        // preset.
        clipboard = &services->clipboard;
        clipboard->text.clear();
        // The forms get the window as their Qt parent, so dropFrame deletes them; cleanup nulls
        // these pointers before that.
        services->forms.ChangePhoneName = new TChangePhoneName(window.get());
        services->forms.SelectPhoneForm = new TSelectPhoneForm(window.get());
        QVERIFY(showFrame());

        THydrophones& phones = frame->state().hydrophones();
        auto h1 = test::makeLevFile(h1Spec());
        h1->LVXFilename = folder->file("H1.lvx");
        h1->WAVFilename = folder->file("H1.wav");
        test::writeBytes(h1->LVXFilename, "H1 level file");
        // One sample for each frame of the sixty periods, so every selection of the fixture lies
        // inside the recording.
        std::vector<std::int16_t> samples(periods * sampleRate);
        for (std::size_t f = 0; f < samples.size(); ++f)
            samples[f] = sampleAt(static_cast<int>(f));
        test::WavFormat format;
        format.fs = sampleRate;
        test::writeBytes(h1->WAVFilename, test::wavFile(format, test::samples16(samples)));
        // A null phone means the level file was not taken into the project; every later check
        // depends on it.
        THydrophone* phone = phones.addLevFile(h1, *messages);
        QVERIFY(phone);
        phone->bands.setMaxBandInd(exportBandCount - 1);
        // actualLevel 170 against wavFileLevel 0 lifts every stored level by 170 dB, which is the
        // offset the hand-worked values in this file add.
        phone->calibration.actualLevel = 170;
        phone->calibration.wavFileLevel = 0;
        // H2 has a level file but no WAV file; wavExcerpt relies on this for its refused export.
        test::addRecorderFile(phones, h2Spec(), 170);
        test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->setChecked(true);
        frame->projectCommands().loadLVXFiles({});
        QCoreApplication::processEvents();
        panel = &frame->exports();
        // The hand-worked levels apply no weighting correction, so they hold only while the
        // weighting is linear.
        QVERIFY(frame->weighting().linear);
    }

    void cleanup()
    {
        // These must be nulled before dropFrame deletes the window and its child forms, or the
        // service would keep pointers to deleted forms.
        services->forms.ChangePhoneName = nullptr;
        services->forms.SelectPhoneForm = nullptr;
        dropFrame();
        clipboard = nullptr;
    }

    // The column folds to its narrow width and opens to show the commands,
    // which are enabled only while a selection exists.
    void columnFoldsAndFollowsTheSelection()
    {
        // Folded, the column keeps only the btExport toggle; the command buttons stay hidden until
        // it is opened.
        QCOMPARE(panel->width(), TExportsPanel::foldedWidth);
        QVERIFY(!test::control<QWidget>(*panel, "lyExportButtons")->isVisible());
        QTest::mouseClick(test::control<QPushButton>(*panel, "btExport"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(panel->width(), panel->openWidth());
        QVERIFY(panel->width() >= 210);
        QVERIFY(test::control<QWidget>(*panel, "lyExportButtons")->isVisible());
        QVERIFY(test::control<QPushButton>(*panel, "btExport")->isChecked());
        // Without a time selection there is nothing to export, so the commands are disabled even
        // while they show.
        QVERIFY(!test::control<QPushButton>(*panel, "btLevelsToFile")->isEnabled());

        selectPeriods(2, 7);
        QVERIFY(test::control<QPushButton>(*panel, "btLevelsToFile")->isEnabled());
        // Clearing the selection disables the commands again; folding or opening the column plays
        // no part in this.
        frame->chartButtons().btClearTimeSelectionClick();
        QVERIFY(!test::control<QPushButton>(*panel, "btLevelsToFile")->isEnabled());

        QTest::mouseClick(test::control<QPushButton>(*panel, "btExport"), Qt::LeftButton);
        QCOMPARE(panel->width(), TExportsPanel::foldedWidth);
        QVERIFY(!test::control<QPushButton>(*panel, "btExport")->isChecked());
    }

    // Five periods of both recorders: the overall section, then each
    // recorder's lines; H1's period 5 and H2's levels match the hand-worked
    // values, and the overall Leq is the energy mean of the selection.
    void sampleLevelsToFile()
    {
        // Periods 2 to 6: five one-second periods of each recorder.
        selectPeriods(2, 7);
        const std::string name = folder->file("levels.txt");
        dialogs->fileAnswers.push_back(name);
        openAndClick(test::control<QPushButton>(*panel, "btLevelsToFile"));
        QVERIFY(messages->messages.empty());
        // The save dialog is asked to add "txt" and to confirm before overwriting, as recorded by
        // the fake dialogs.
        QCOMPARE(dialogs->fileSpecs.back().defaultExt, std::string("txt"));
        QVERIFY(dialogs->fileSpecs.back().overwritePrompt);

        const std::string text = test::readBytes(name);
        const std::string label = frame->weighting().weightingLabel;
        const std::vector<std::string> rows = lines(text);
        // Row 0 begins with an empty field, then the weighting, RMS and peak columns, one column
        // per band from 12.5 Hz, and the length column last.
        QVERIFY(rows[0].starts_with("\tAverage\tWeighting\tRMS dB\tLPeak dB\t12.5 Hz\t16 Hz\t"));
        QVERIFY(rows[0].ends_with("\tlength (s)"));
        const std::vector<std::string> h1Overall = fields(rows[1]);
        // Two leading fields, then weighting, RMS and Lpk (3), then 43 bands and the length: 49
        // fields in all.
        QCOMPARE(h1Overall.size(), std::size_t(2 + 3 + exportBandCount + 1));
        QCOMPARE(h1Overall[2], label);
        double energy = 0;
        // Energy mean of levels 110.5, 110.75, 111, 111.25 and 111.5 dB: each is turned into
        // power, divided by five and summed, and the result is taken back to dB and rounded to one
        // decimal.
        for (int i = 2; i < 7; ++i)
            energy += std::pow(10.0, (110 + 0.25 * i) / 10) / 5;
        const double leq = std::nearbyint(100 * std::log10(energy)) / 10;
        QCOMPARE(std::stod(h1Overall[3]), leq);
        // Band 0 of H1 is 95 in every period, so its overall value is also 95; the length is five
        // seconds.
        QCOMPARE(h1Overall[5], std::string("95"));
        QCOMPARE(h1Overall.back(), std::string("5"));
        // Row 2 is H2's overall line; its Leq is the calibrated constant 100.
        QCOMPARE(fields(rows[2])[3], std::string("100"));

        // Two empty lines separate the overall section from the per-period section, and then one
        // recorder from the next.
        QCOMPARE(rows[3], std::string());
        QCOMPARE(rows[4], std::string());
        QVERIFY(rows[5].starts_with("Time\tID\tWeighting\tRMS dB\t Lpk\t12.5 Hz\t"));
        // Period i of H1 is on row 4 + i, so periods 2 to 6 take rows 6 to 10.
        for (int i = 2; i < 7; ++i)
            QCOMPARE(rows[static_cast<std::size_t>(4 + i)], h1PeriodLine(i, label));
        QCOMPARE(rows[11], std::string());
        QCOMPARE(rows[12], std::string());
        QVERIFY(rows[13].starts_with("2023/01/05 12:00:02:000\tH2\t" + label + "\t100\t120\t90\t90\t"));
        // The last H2 period line is followed by two empty lines, as after H1's lines.
        QVERIFY(text.ends_with("\r\n\r\n\r\n"));

        // A level file of the project is never replaced by an export.
        dialogs->fileAnswers.push_back(folder->file("H1.lvx"));
        QTest::mouseClick(test::control<QPushButton>(*panel, "btLevelsToFile"), Qt::LeftButton);
        QCOMPARE(test::readBytes(folder->file("H1.lvx")), std::string("H1 level file"));
        QCOMPARE(messages->messages.size(), std::size_t(1));
    }

    // A drag that has not ended makes no selection, nor one that was
    // abandoned: the export's overall levels are of the selection made
    // before it, as the overview's.
    void sampleLevelsOfAnUnfinishedDrag()
    {
        selectPeriods(2, 7);
        const TDateTime start = test::fixtureStart();
        double energy = 0;
        for (int i = 2; i < 7; ++i)
            energy += std::pow(10.0, (110 + 0.25 * i) / 10) / 5;
        for (const bool abandoned : {false, true}) {
            // A drag from 10 s to 20 s, first left running and then abandoned; in neither case may
            // it replace the selection of periods 2 to 6.
            frame->state().dragSelection(TTimeRange(incMilliSecond(start, 10000), incMilliSecond(start, 20000)));
            if (abandoned)
                frame->state().abandonDrag();
            const std::string name = folder->file(abandoned ? "abandoned.txt" : "dragging.txt");
            dialogs->fileAnswers.push_back(name);
            openAndClick(test::control<QPushButton>(*panel, "btLevelsToFile"));
            // Row 1 is H1's overall line; its Leq and its five-second length must still come from
            // periods 2 to 6.
            const std::vector<std::string> h1Overall = fields(lines(test::readBytes(name))[1]);
            QCOMPARE(std::stod(h1Overall[3]), std::nearbyint(100 * std::log10(energy)) / 10);
            QCOMPARE(h1Overall.back(), std::string("5"));
            // The overview's cell (0, 3) also shows the five-second length, so the table and the
            // export agree.
            QCOMPARE(cellText(*test::control<QTableWidget>(frame->overview(), "sgLevelsOverall"), 0, 3), QString("5"));
        }
    }

    // The same text goes to the clipboard; above the set size it is refused
    // with a message and the clipboard keeps what it held.
    void sampleLevelsToClipboard()
    {
        selectPeriods(2, 7);
        openAndClick(test::control<QPushButton>(*panel, "btLevelsToClipboard"));
        QVERIFY(messages->messages.empty());
        const std::vector<std::string> rows = lines(clipboard->text);
        // Row 8 is H1's period 4 (4 + i), which shows the clipboard text has the same layout as
        // the file.
        QCOMPARE(rows[8], h1PeriodLine(4, frame->weighting().weightingLabel));

        clipboard->text = "kept";
        // Ten H1 period lines of 43 bands each already exceed 1000 characters, so this limit makes
        // the export too large and it must be refused.
        frame->exportCommands().clipboardLimit = 1000;
        QTest::mouseClick(test::control<QPushButton>(*panel, "btLevelsToClipboard"), Qt::LeftButton);
        // A refused copy leaves the clipboard's earlier text in place instead of emptying it.
        QCOMPARE(clipboard->text, std::string("kept"));
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].find("too large for the clipboard") != std::string::npos);
    }

    // Two recorders: three lines, each the legend row, TAB, the overview row.
    void overviewAndBandTableCopies()
    {
        selectPeriods(2, 7);
        openAndClick(test::control<QPushButton>(*panel, "btOverviewTabletoClipboard"));
        const std::vector<std::string> rows = lines(clipboard->text);
        // One header row and one row for each of the two recorders.
        QCOMPARE(rows.size(), std::size_t(3));
        const QTableWidget& legend = *test::control<QTableWidget>(frame->overview(), "sgLegend");
        const QTableWidget& overall = *test::control<QTableWidget>(frame->overview(), "sgLevelsOverall");
        const std::vector<std::string> h2 = fields(rows[2]);
        QVERIFY(h2.size() > static_cast<std::size_t>(legend.columnCount() + 5));
        // Each row joins a legend row and an overview row with one TAB, so the TAB count is
        // (legend columns - 1) + 1 + (overview columns - 1).
        QCOMPARE(std::count(rows[0].begin(), rows[0].end(), '\t'),
                 std::ptrdiff_t(legend.columnCount() + overall.columnCount() - 1));
        QCOMPARE(h2[3], std::string("H2"));
        // Field 7 of the legend part is the "Export as Wav" cell; wavExcerpt presses that column
        // for H2.
        QCOMPARE(h2[7], std::string("Export as Wav"));
        QCOMPARE(h2[static_cast<std::size_t>(legend.columnCount()) + 5], std::string("100")); // H2's Leq
        // The very texts the tables show.
        QCOMPARE(clipboard->text, overviewClipboardText(str(TStringGridHelper::asText(legend)),
                                                        str(TStringGridHelper::asText(overall))));

        QTest::mouseClick(test::control<QPushButton>(*panel, "btTabletoClipboard"), Qt::LeftButton);
        const std::vector<std::string> bandRows = lines(clipboard->text);
        // A header row and 22 rows, 11 for each of the two recorders, as the band grid holds them.
        QCOMPARE(bandRows.size(), std::size_t(1 + 2 * 11));
        const std::vector<std::string> h1Rms = fields(bandRows[1]);
        QCOMPARE(h1Rms[0], std::string("H1"));
        // Field 3 is band 0 of H1 (95 dB) and field 4 is band 1 (95.5 dB).
        QCOMPARE(h1Rms[3], std::string("95"));
        QCOMPARE(h1Rms[4], std::string("95.5"));
        QCOMPARE(clipboard->text,
                 str(TStringGridHelper::asText(*test::control<QTableWidget>(frame->bandTable(), "sgBands"))));
        // The time-period table (its tab is hidden) copies the same way.
        QTableWidget& periodsGrid = *test::control<QTableWidget>(frame->timePeriods(), "sgSetTimePeriod");
        // The period grid is given a single row with "H1" in its first cell so that the copied
        // text holds something to find after the header row.
        periodsGrid.setRowCount(1);
        setCellText(periodsGrid, 0, 0, QStringLiteral("H1"));
        frame->timePeriods().btTabletoClipboard_TPClick();
        QCOMPARE(clipboard->text, str(TStringGridHelper::asText(periodsGrid)));
        QVERIFY(clipboard->text.find("\r\nH1\t") != std::string::npos);
    }

    // The band chart with its three title lines as a JPEG; the title is
    // hidden again afterwards.
    void chartImage()
    {
        selectPeriods(2, 7);
        TBandChartPanel& bands = frame->bandChart();
        // Title lines: analysis name, parameter with weighting, and the selection's start and end,
        // formatted with the invariant settings.
        QCOMPARE(chartImageTitle(str(bands.chosenParameterText()), frame->weighting(), frame->state().selection(),
                                 TFormatSettings::invariant()),
                 "Third Octave Band Analysis\nRMS - " + frame->weighting().weightingLabel +
                     " weighting\n2023/01/05 12:00:02 - 2023/01/05 12:00:07");
        // Here the chart tab is made current before saving; chartImageWhileAnotherTabShows covers
        // saving while another tab shows.
        frame->tabs().setCurrentWidget(&frame->bandChart());
        QCoreApplication::processEvents();
        const std::string name = folder->file("bands.jpg");
        dialogs->fileAnswers.push_back(name);
        openAndClick(test::control<QPushButton>(*panel, "btSaveChartImage"));
        QVERIFY(messages->messages.empty());
        QCOMPARE(dialogs->fileSpecs.back().filter, std::string("jpg images|*.jpg|All files|*.*"));
        QImage image;
        QVERIFY(image.load(QString::fromStdString(name), "JPG"));
        // The image has the plot widget's own size, which shows the chart was rendered at the size
        // it shows.
        QCOMPARE(image.size(), test::control<QCustomPlot>(bands, "chSpectrumBands")->size());
        // The title is shown only while the image is rendered and is hidden again afterwards.
        QVERIFY(!test::control<QCPTextElement>(bands, "title")->visible());
        if (!screenshotFolder().isEmpty())
            QVERIFY(image.save(screenshotFolder() + "/exports_chart_image.png"));
    }

    // Saved while another tab shows, the chart image is the chart as its tab
    // would show it now, bars and all: before the Chart tab was ever shown,
    // and after the window was resized while another tab showed.
    void chartImageWhileAnotherTabShows()
    {
        selectPeriods(2, 7);
        // Opening the column narrows the tab area, so the size the chart last had (or never had)
        // is no longer its current one.
        QTest::mouseClick(test::control<QPushButton>(*panel, "btExport"),
                          Qt::LeftButton); // the column opens and the tabs narrow
        QCoreApplication::processEvents();
        TBandChartPanel& bands = frame->bandChart();
        QTabWidget& tabs = frame->tabs();
        QVERIFY(tabs.currentWidget() != &bands);
        // Saved before the chart tab has ever been current, so the chart's layout must be brought
        // up to date for the export.
        const QImage unseen = savedChartImage("unseen.jpg");
        tabs.setCurrentWidget(&bands);
        QCoreApplication::processEvents();
        const QSize shownSize = test::control<QCustomPlot>(bands, "chSpectrumBands")->size();
        QVERIFY(shownSize.width() > 300 && shownSize.height() > 150);
        QCOMPARE(unseen.size(), shownSize);
        QCOMPARE(savedChartImage("shown.jpg").size(), shownSize);
        // More than 1000 pixels in H1's colour means the bars were drawn, not just an empty frame
        // and axes.
        QVERIFY(barPixels(unseen) > 1000);

        tabs.setCurrentWidget(&frame->overview());
        // Narrower by 200 and taller by 60 while the overview shows; the image must follow the
        // chart's new size, not the one it last showed.
        window->resize(window->width() - 200, window->height() + 60);
        frame->resize(window->size());
        QCoreApplication::processEvents();
        const QImage resized = savedChartImage("resized.jpg");
        tabs.setCurrentWidget(&bands);
        QCoreApplication::processEvents();
        QVERIFY(test::control<QCustomPlot>(bands, "chSpectrumBands")->size() != shownSize);
        QCOMPARE(resized.size(), test::control<QCustomPlot>(bands, "chSpectrumBands")->size());
        QVERIFY(barPixels(resized) > 1000);
        QVERIFY(!test::control<QCPTextElement>(bands, "title")->visible());
        if (!screenshotFolder().isEmpty())
            QVERIFY(unseen.save(screenshotFolder() + "/exports_chart_image_other_tab.png"));
    }

    // A new level file of H1 renamed "NEW": one record per period of the
    // selection from its first period's time, calibrated, not in the project.
    void newLevelFile()
    {
        selectPeriods(2, 7);
        const std::string name = folder->file("new.lvx");
        // Queues the name dialog's answer (H1 renamed NEW) before the file dialog's answer, in the
        // order the command asks for them.
        answerNewLevFile("H1", "NEW", name);
        openAndClick(test::control<QPushButton>(*panel, "btLevelsToNewLVX"));
        QVERIFY2(messages->messages.empty(), messages->messages.empty() ? "" : messages->messages[0].c_str());
        QCOMPARE(dialogs->shownDialogs.back(), std::string("Set new phone name"));

        TTagList tags;
        const std::unique_ptr<TLevFile> back = TLevFile::createFromXML(name, tags, *messages);
        QVERIFY(back);
        QCOMPARE(back->hydrophoneID, std::string("NEW"));
        // The new file names no calibration file, since its levels are written already calibrated.
        QCOMPARE(back->CALFileName, std::string("\\Calibrated"));
        QCOMPARE(back->dataLength(), 5);
        // The new file starts at period 2, which is 2000 ms after the fixture's start.
        QCOMPARE(dateTimeToMillis(back->startTime), dateTimeToMillis(incMilliSecond(test::fixtureStart(), 2000)));
        for (int p = 0; p < 5; ++p) {
            // Calibrated values of periods 2 to 6: Leq 110.5 up to 111.5, and Lpk 20 dB higher.
            QCOMPARE(back->data[static_cast<std::size_t>(p)].Leq, 110 + 0.25 * (p + 2));
            QCOMPARE(back->data[static_cast<std::size_t>(p)].Lpk, 130 + 0.25 * (p + 2));
        }
        QCOMPARE(back->bandRowCount(), std::size_t(exportBandCount));
        // Band 2 is 95 + 0.5 x 2 = 96 dB in every period.
        QCOMPARE(back->bandRow(2)[0], 96.0);
        // H1 still has only its one level file; the new file is not added to the project.
        QCOMPARE(frame->state().hydrophones()[0].count(), std::size_t(1));
    }

    // The name question can be cancelled, with its button or with Escape:
    // no file is asked for and none is written.
    void newLevelFileCancelled()
    {
        selectPeriods(2, 7);
        // Each handler closes the name dialog without accepting it and returns the dialog's result
        // to the fake dialogs.
        const std::function<int(QDialog&)> cancels[] = {
            [](QDialog& d) {
                ui(static_cast<TChangePhoneName&>(d)).btCancel->click();
                return d.result();
            },
            [](QDialog& d) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return d.result();
            }};
        for (const auto& cancel : cancels) {
            dialogs->modalAnswers.push_back(cancel);
            openAndClick(test::control<QPushButton>(*panel, "btLevelsToNewLVX"));
            QCOMPARE(dialogs->shownDialogs.back(), std::string("Set new phone name"));
            // The file dialog is never shown, so no file spec is recorded in either pass.
            QVERIFY(dialogs->fileSpecs.empty());
            QVERIFY(messages->messages.empty());
        }
    }

    // Replacing an existing file asks first (No keeps it, Yes replaces it);
    // a file the project has open and an empty id are refused.
    void newLevelFileQuestionsAndRefusals()
    {
        selectPeriods(2, 7);
        const std::string existing = folder->file("existing.lvx");
        test::writeBytes(existing, "old");
        // At this point the overwrite question is answered No, so the old bytes must stay.
        answerNewLevFile("H1", "NEW", existing);
        openAndClick(test::control<QPushButton>(*panel, "btLevelsToNewLVX"));
        QCOMPARE(messages->questions.size(), std::size_t(1));
        QCOMPARE(test::readBytes(existing), std::string("old"));
        // With the answer set to true the next question replaces the file, which then holds the
        // new export.
        messages->answer = true;
        answerNewLevFile("H1", "NEW", existing);
        QTest::mouseClick(test::control<QPushButton>(*panel, "btLevelsToNewLVX"), Qt::LeftButton);
        QCOMPARE(messages->questions.size(), std::size_t(2));
        QVERIFY(test::readBytes(existing) != "old");
        QVERIFY(messages->messages.empty());

        answerNewLevFile("H1", "NEW", folder->file("H1.lvx"));
        QTest::mouseClick(test::control<QPushButton>(*panel, "btLevelsToNewLVX"), Qt::LeftButton);
        // The project's own level file is refused with a message and no overwrite question is
        // asked, so the question count stays at 2.
        QCOMPARE(messages->questions.size(), std::size_t(2));
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QCOMPARE(test::readBytes(folder->file("H1.lvx")), std::string("H1 level file"));

        const std::size_t fileDialogs = dialogs->fileSpecs.size();
        // A blank id is refused as empty, so the whitespace is evidently trimmed first.
        answerNewLevFile("H1", "  ", folder->file("blank.lvx"));
        QTest::mouseClick(test::control<QPushButton>(*panel, "btLevelsToNewLVX"), Qt::LeftButton);
        QCOMPARE(dialogs->fileSpecs.size(), fileDialogs); // refused before the file is chosen
        QCOMPARE(messages->messages.size(), std::size_t(2));
        QVERIFY(messages->messages[1].find("cannot be empty") != std::string::npos);
        // The queued file answer was never used; it is dropped so that no later dialog can take
        // it.
        dialogs->fileAnswers.clear();
    }

    // H1's excerpt holds exactly the selection's frames of its recording; H2
    // has no recording, and its excerpt says so and writes nothing.
    void wavExcerpt()
    {
        selectPeriods(2, 7);
        const std::string name = folder->file("cut.wav");
        // The hydrophone dialog picks index 0 (H1) and is then accepted.
        dialogs->modalAnswers.push_back(test::acceptAfter(
            [](QDialog& d) { ui(static_cast<TSelectPhoneForm&>(d)).cbHydrophones->setCurrentIndex(0); }));
        dialogs->fileAnswers.push_back(name);
        openAndClick(test::control<QPushButton>(*panel, "btExportWavFile"));
        QVERIFY2(messages->messages.empty(), messages->messages.empty() ? "" : messages->messages[0].c_str());
        QCOMPARE(dialogs->shownDialogs.back(), std::string("Export as Wav File"));
        const std::string bytes = test::readBytes(name);
        const std::size_t data = bytes.find("data");
        QVERIFY(data != std::string::npos);
        // A "data" chunk id is followed by its four-byte size, so the samples begin eight bytes
        // after the id.
        const std::size_t first = data + 8;
        QCOMPARE(bytes.size() - first, std::size_t(5 * sampleRate * 2));
        // Checks every 997th frame: frame f of the excerpt must be recording frame 16000 + f
        // (period 2 at 8000 frames per second), read as little-endian 16 bits.
        for (int f = 0; f < 5 * sampleRate; f += 997) {
            const auto lo = static_cast<unsigned char>(bytes[first + 2 * static_cast<std::size_t>(f)]);
            const auto hi = static_cast<unsigned char>(bytes[first + 2 * static_cast<std::size_t>(f) + 1]);
            QCOMPARE(static_cast<std::int16_t>(lo | hi << 8), sampleAt(2 * sampleRate + f));
        }

        const std::string failed = folder->file("h2.wav");
        dialogs->fileAnswers.push_back(failed);
        // Row 1 is H2 and column 7 is the legend's export column; H2 has no WAV file, so the
        // export must fail.
        frame->recorderCommands().legendPressed(1, 7); // the legend's "Export as Wav" of H2
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].find("H2") != std::string::npos);
        // The failure is reported as an error: the errors list holds the same text as the messages
        // list.
        QCOMPARE(messages->errors, messages->messages);
        QVERIFY(!QFile::exists(QString::fromStdString(failed)));

        // The recording itself is never the target.
        dialogs->fileAnswers.push_back(folder->file("H1.wav"));
        // Row 0 is H1, and the queued target is H1's own recording; it is refused with a second
        // message.
        frame->recorderCommands().legendPressed(0, 7);
        QCOMPARE(messages->messages.size(), std::size_t(2));
    }

    void screenshot()
    {
        // Periods 10 to 29, a wider span so the screenshots show a clear selection.
        selectPeriods(10, 30);
        if (!panel->isOpen())
            QTest::mouseClick(test::control<QPushButton>(*panel, "btExport"), Qt::LeftButton);
        QCoreApplication::processEvents();
        saveScreenshot(*window, "frame_exports_open.png");
        QTest::mouseClick(test::control<QPushButton>(*panel, "btExport"), Qt::LeftButton);
        QCoreApplication::processEvents();
        saveScreenshot(*window, "frame_exports_folded.png");
    }

private:
    // Selects periods first to last - 1 of the fixture.
    void selectPeriods(int first, int end)
    {
        const TDateTime start = test::fixtureStart();
        // end is exclusive: selectPeriods(2, 7) covers 2000 ms to 7000 ms after the start, which
        // is periods 2 to 6.
        frame->state().setSelection(TTimeRange(incMilliSecond(start, 1000 * first), incMilliSecond(start, 1000 * end)));
        // Processing events lets the panels and the export column react to the new selection
        // before the test checks them.
        QCoreApplication::processEvents();
    }

    // The chart image saved through the export column to a file of the folder.
    QImage savedChartImage(const std::string& name)
    {
        const std::string file = folder->file(name);
        dialogs->fileAnswers.push_back(file);
        openAndClick(test::control<QPushButton>(*panel, "btSaveChartImage"));
        QImage image;
        // A failed load only warns here and returns a null image; the callers' size and bar checks
        // then fail.
        if (!image.load(QString::fromStdString(file), "JPG"))
            qWarning("the chart image was not written");
        return image;
    }

    // Pixels of the image in H1's colour (within the blur of JPEG).
    int barPixels(const QImage& image) const
    {
        const TAlphaColorF c = frame->state().hydrophones()[0].color;
        const QColor bar = QColor::fromRgbF(c.r, c.g, c.b);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // JPEG compression shifts colours, so each channel may differ from the bar colour
                // by up to 23 and still count.
                if (std::abs(p.red() - bar.red()) < 24 && std::abs(p.green() - bar.green()) < 24 &&
                    std::abs(p.blue() - bar.blue()) < 24)
                    ++count;
            }
        return count;
    }

    void openAndClick(QPushButton* command)
    {
        // The command buttons are hidden while the column is folded, so it is opened first; if it
        // is already open, clicking btExport would fold it instead.
        if (!panel->isOpen())
            QTest::mouseClick(test::control<QPushButton>(*panel, "btExport"), Qt::LeftButton);
        // A disabled command would ignore the click, so the check makes a missing selection fail
        // here instead of in a later comparison.
        QVERIFY(command->isEnabled());
        QTest::mouseClick(command, Qt::LeftButton);
    }

    void answerNewLevFile(const std::string& id, const std::string& newId, const std::string& fileName)
    {
        // The modal answer picks the recorder and types the new id, and acceptAfter then accepts
        // the dialog; the file answer is queued after it because the file is asked for second.
        dialogs->modalAnswers.push_back(test::acceptAfter([id, newId](QDialog& d) {
            auto& form = static_cast<TChangePhoneName&>(d);
            ui(form).cbHydrophones->setCurrentText(QString::fromStdString(id));
            ui(form).edNewName->setText(QString::fromStdString(newId));
        }));
        dialogs->fileAnswers.push_back(fileName);
    }

    // Set in init and reset in cleanup; it belongs to the frame's services, not to the test.
    test::RecordingClipboard* clipboard = nullptr; // the frame's
    TExportsPanel* panel = nullptr;
};

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
