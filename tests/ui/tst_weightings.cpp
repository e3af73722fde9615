// The frame's weightings column: choosing a weighting in the tree and what
// it recomputes, the weighting editor's Add and Edit, the user options and
// analysis set-up dialogs as the frame runs them, the controls that need a
// selection, and a screenshot of the open column.

#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "FrameTestWindow.h"
#include "Screenshot.h"
#include "ProjectFixture.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/Settings.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/ToolsForm.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/dialogs/UserWeightingsForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/ButtonHints.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/CommandBar.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/PlaybackPanel.h"
#include "ui/main/SideToggleButton.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/WeightingsPanel.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/SettingsCommands.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace snv;
using snv::test::ui;
using snv::test::saveScreenshot;
using snv::test::TLevFileSpec;
using snv::test::WindowDelegate;

namespace {

// Every period holds all 43 bands, indices 0 to 42; with the centre frequency used in noaaGain
// these run from about 12.6 Hz (b = 0) to about 200 kHz (b = 42).
constexpr int weightedPeriods = 1200; // twenty minutes of 1 s periods
constexpr int weightedBandCount = 43;
// Passed to addRecorderFile for each recorder and added again by weightedLevel and unweightedMean,
// so the expected values and the frame's results share one calibration; a stored band of -70 is
// expected at 100 dB.
constexpr double weightedCalibration = 170;

// Band b's stored level: falling 1 dB per band from topBand, the same in
// every period.
double bandLevel(double topBand, int b)
{
    // Example: bandLevel(-70, 0) is -70 and bandLevel(-70, 42) is -112, so H1's bands span 100
    // down to 58 dB once calibrated.
    return topBand - 1.0 * b;
}

// Builds the level file of one recorder: its Leq swings 4 dB around mean with a period of about
// 628 periods, its Lpk runs 15 dB above the Leq, and its bands fall 1 dB per band from topBand.
TLevFileSpec weightedRecorderSpec(const std::string& id, double mean, double topBand)
{
    TLevFileSpec spec;
    spec.id = id;
    spec.periods = weightedPeriods;
    spec.bandCount = weightedBandCount;
    spec.leq = [mean](int i) { return mean + 4 * std::sin(i / 100.0); };
    spec.lpk = [mean](int i) { return mean + 15 + 4 * std::sin(i / 100.0); };
    // The period index is ignored, so every period has the same spectrum; this is why every chart
    // point of a weighted series equals one weightedLevel value.
    spec.band = [topBand](int b, int) { return bandLevel(topBand, b); };
    return spec;
}

// The NMFS 2018 auditory weighting in closed form, at the water band b's
// exact centre frequency 1000 * 10^((b - 19) / 10) Hz.
double noaaGain(int b, double a, double bExp, double f1kHz, double f2kHz, double C)
{
    // The multiplication and the division by 1000 cancel, leaving f = 10^((b - 19) / 10) kHz: b =
    // 19 gives 1 kHz, b = 29 gives 10 kHz.
    const double f = 1000 * std::pow(10.0, (b - 19) / 10.0) / 1000; // kHz
    const double r1 = f / f1kHz;
    const double r2 = f / f2kHz;
    // Computes C + 10 log10(r1^(2a) / ((1 + r1²)^a (1 + r2²)^bExp)), the gain in dB that
    // weightedLevel adds to band b.
    return C + 10 * std::log10(std::pow(r1, 2 * a) / (std::pow(1 + r1 * r1, a) * std::pow(1 + r2 * r2, bExp)));
}

// A recorder's weighted level of one period: the energy sum of its
// calibrated band levels plus the gains.
double weightedLevel(double topBand, const std::function<double(int)>& gain)
{
    // Sums linear energies, not dB, so the result is dominated by the loudest weighted bands.
    double energy = 0;
    for (int b = 0; b < weightedBandCount; ++b)
        energy += std::pow(10.0, (bandLevel(topBand, b) + weightedCalibration + gain(b)) / 10);
    // Example without gains: one band at 100 dB gives energy 10^10 and a result of 100 dB; two
    // equal bands would give about 103 dB.
    return 10 * std::log10(energy);
}

// Passes a = 1.8, bExp = 2, f1kHz = 12, f2kHz = 140 and C = 1.36 to noaaGain; these are the gains
// the tests expect the frame to apply for "NOAA-HF".
double hfGain(int b)
{
    return noaaGain(b, 1.8, 2, 12, 140, 1.36);
}

// Searches the whole tree, categories and weightings alike, for an exact text match; returns the
// first hit or nullptr, which clickNode then reports as a failure.
QTreeWidgetItem* nodeWithText(QTreeWidget& tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

QStringList selectedTexts(QTreeWidget& tree)
{
    // Lists the text of column 0 for each selected item, so the tests can check that the highlight
    // sits on one node only.
    QStringList texts;
    for (QTreeWidgetItem* item : tree.selectedItems())
        texts << item->text(0);
    return texts;
}

void clickNode(QTreeWidget& tree, QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton)
{
    // A failed QVERIFY here returns from this helper only; the failure is still recorded for the
    // running test.
    QVERIFY(node);
    // Clicks 30 px right of the item's left edge, at its vertical centre, so the click lands on
    // the item's text rather than on the indentation or the expand arrow.
    const QRect rect = tree.visualItemRect(node);
    QTest::mouseClick(tree.viewport(), button, Qt::NoModifier, QPoint(rect.left() + 30, rect.center().y()));
}

// Finds a column by the start of its header, so a header with a unit or suffix after "RMS" or
// "Peak" still matches; columns without a header item are skipped, and -1 means none matched.
int overviewColumn(const QTableWidget& grid, const QString& headerStart)
{
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.horizontalHeaderItem(c) && grid.horizontalHeaderItem(c)->text().startsWith(headerStart))
            return c;
    return -1;
}

// The mean of the RMS series of recorder id on the level chart.
double chartMean(TMainFrame& frame, const std::string& id)
{
    // The series is looked up by the key "<id>:Leq"; the tests rely on this one series carrying
    // the weighted level while a weighting other than the linear one is current.
    QCustomPlot& chart = *test::control<QCustomPlot>(frame.levelChart(), "chLev");
    QCPGraph* graph = chart.graph(frame.levelChart().seriesIndex(id + ":Leq").value());
    double sum = 0;
    int n = 0;
    // NaN points are gaps in the series and are left out of the mean; with no points at all the
    // result is NaN, and any tolerance check against it fails.
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        if (!std::isnan(it->value)) {
            sum += it->value;
            ++n;
        }
    return n > 0 ? sum / n : std::nan("");
}

// The chart keeps its levels as floats: 1e-5 dB near 100 dB.
constexpr double chartTolerance = 1e-4;

} // namespace

// Each slot runs against a fresh frame built in init and dropped in cleanup; the fakes from
// FrameTestWindow (dialogs, messages, services) carry queued answers and recorded output between
// the test and the frame.
class TestWeightings : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

private slots:
    void init()
    {
        // The weightings folder is created so the editor's Save As has somewhere to write
        // "Quiet.snvw".
        prepareFolders();
        std::filesystem::create_directories(programSettings.fileLocations.WeightingsPath);
        createFrame(1200, 760);
        QVERIFY(showFrame());
        // Both pointers point into the frame, so they are valid only until dropFrame in cleanup.
        panel = &frame->weightings();
        tree = test::control<QTreeWidget>(frame->weightings(), "tvWeightings");
    }

    void cleanup()
    {
        // Tests register forms that live on their own stack; resetting the registry here keeps
        // their addresses out of the next test.
        services->forms = TForms{};
        dropFrame();
    }

    // The column opens to its list width and closes to a strip; the handle
    // at its left edge widens it.
    void columnOpensClosesAndWidens()
    {
        // The column starts closed: only the vertical toggle strip shows and the list panel is
        // hidden.
        QCOMPARE(panel->width(), TWeightingsPanel::closedWidth);
        QVERIFY(test::control<snv::TSideToggleButton>(*panel, "btWeightings")->isVertical());
        QVERIFY(!test::control<QWidget>(frame->weightings(), "pnWeightings")->isVisible());
        QTest::mouseClick(test::control<snv::TSideToggleButton>(*panel, "btWeightings"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(test::control<QWidget>(frame->weightings(), "pnWeightings")->isVisible());
        QVERIFY(test::control<QWidget>(*panel, "spTagsWeightings")->isVisible());
        QVERIFY(test::control<snv::TSideToggleButton>(*panel, "btWeightings")->isChecked());
        // Open width is the list's 140 px plus the width of the drag handle.
        QCOMPARE(panel->width(), 140 + test::control<QWidget>(*panel, "spTagsWeightings")->width());

        QWidget* handle = test::control<QWidget>(*panel, "spTagsWeightings");
        // Dragging from x = 2 to x = -58 moves the handle 60 px to the left, widening the list
        // from 140 to 200 px.
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(2, 50));
        QTest::mouseMove(handle, QPoint(-58, 50));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(-58, 50));
        QCOMPARE(panel->openListWidth(), 200);

        // Closing and reopening must restore the dragged width of 200, not the default 140.
        QTest::mouseClick(test::control<snv::TSideToggleButton>(*panel, "btWeightings"), Qt::LeftButton);
        QCOMPARE(panel->width(), TWeightingsPanel::closedWidth);
        QVERIFY(test::control<QWidget>(frame->weightings(), "pnWeightings")->isHidden());
        QTest::mouseClick(test::control<snv::TSideToggleButton>(*panel, "btWeightings"), Qt::LeftButton);
        QCOMPARE(panel->width(),
                 200 + test::control<QWidget>(*panel, "spTagsWeightings")->width()); // the width is kept
    }

    // Choosing a weighting recomputes the overview table and the level
    // chart with it; the spectrogram is recoloured, its cache not reloaded.
    void choosingAWeightingRecomputesTablesAndChart()
    {
        addRecorders();
        openColumn();
        // Shows the spectrogram as well, so the view type covers both charts and a weighting
        // change has to reach the spectrogram too.
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QCOMPARE(frame->viewType(), TViewType::kLevelsSpectrogram);
        std::vector<std::string> loads;
        // Records each spectrogramLoaded signal; an empty list at the end proves a weighting
        // change recolours from the existing data instead of loading again.
        connect(&frame->spectrogram(), &TSpectrogramView::spectrogramLoaded, frame,
                [&loads](const QString& id) { loads.push_back(id.isEmpty() ? "none" : id.toStdString()); });
        // The top of the colour scale before any weighting, compared later to show the spectrogram
        // was recoloured.
        const double linearTop = frame->spectrogram().spectrogramParams().maxWeightedLev;

        clickNode(*tree, nodeWithText(*tree, "NOAA-HF"));
        QCOMPARE(frame->weighting().weightingLabel, std::string("NOAA-HF"));
        QCOMPARE(selectedTexts(*tree), QStringList{"NOAA-HF"});

        // Expected weighted levels of H1 and H2 from their top bands of -70 and -85, using the
        // same gains as hfGain.
        const double h1 = weightedLevel(-70, hfGain);
        const double h2 = weightedLevel(-85, hfGain);
        QTableWidget& overall = *test::control<QTableWidget>(frame->overview(), "sgLevelsOverall");
        QCOMPARE(overall.rowCount(), 2);
        const int rms = overviewColumn(overall, "RMS");
        QVERIFY(rms >= 0);
        // The table shows one decimal, so the expected value is rounded the same way: for example
        // 101.26 becomes 1012.6, then 1013, then 101.3.
        QCOMPARE(cellText(overall, 0, rms).toDouble(), std::nearbyint(h1 * 10) / 10);
        QCOMPARE(cellText(overall, 1, rms).toDouble(), std::nearbyint(h2 * 10) / 10);
        // A weighted level has no peak, so the Peak column reads "N/A" while a weighting is
        // current.
        QCOMPARE(cellText(overall, 0, overviewColumn(overall, "Peak")), QString("N/A"));
        // Every period has the same bands, so every point of the chart is the
        // weighted level.
        QVERIFY(std::abs(chartMean(*frame, "H1") - h1) < chartTolerance);
        QVERIFY(std::abs(chartMean(*frame, "H2") - h2) < chartTolerance);

        QVERIFY(loads.empty());
        QVERIFY(frame->spectrogram().spectrogramParams().maxWeightedLev != linearTop);

        // Back to the unweighted level: the chart shows the Leq column again.
        clickNode(*tree, nodeWithText(*tree, QString::fromStdString(frame->state().weightingList()[0].weightingLabel)));
        QVERIFY(frame->weighting().linear);
        // Back to unweighted, the chart mean must equal the mean of the stored Leq plus
        // calibration, computed period by period in unweightedMean.
        QVERIFY(std::abs(chartMean(*frame, "H1") - unweightedMean(-62)) < chartTolerance);
        QVERIFY(loads.empty());
    }

    // Only the zoom commands change the shown span: choosing a weighting,
    // and going back to the unweighted level, keeps the span the user
    // zoomed to and the selection, on both charts.
    void choosingAWeightingKeepsTheShownSpanAndSelection()
    {
        addRecorders();
        openColumn();
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        const TDateTime start = test::fixtureStart();
        // Zooms to 2 to 10 minutes after the fixture's start; the selection set by addRecorders, 5
        // to 6 minutes, lies inside this span.
        const TTimeRange zoomed(incMilliSecond(start, 120000), incMilliSecond(start, 600000));
        frame->state().setDisplayTimeRange(zoomed);
        const TTimeRange selection = frame->state().selection();
        QVERIFY(selection.exists());

        // Two weightings in a row also cover switching from one weighting straight to another, not
        // only from the unweighted level.
        for (const char* weighting : {"NOAA-HF", "NOAA-MF"}) {
            clickNode(*tree, nodeWithText(*tree, weighting));
            QCOMPARE(frame->weighting().weightingLabel, std::string(weighting));
            checkSpanAndSelection(zoomed, selection);
        }
        clickNode(*tree, nodeWithText(*tree, QString::fromStdString(frame->state().weightingList()[0].weightingLabel)));
        QVERIFY(frame->weighting().linear);
        checkSpanAndSelection(zoomed, selection);
    }

    // The legend's Peak column reads "N/A" exactly while the current
    // weighting is not the linear one, whichever command made it current:
    // the tree, the weighting editor closing, the user options.
    void legendPeakColumnFollowsTheWeighting()
    {
        addRecorders();
        TUserWeightingsForm editor(nullptr, *messages, *dialogs);
        services->forms.UserWeightingsForm = &editor;
        TUserOptionsForm options(nullptr, *dialogs);
        services->forms.UserOptionsForm = &options;
        openColumn();
        // Reads the Peak cell (column 1) of the two legend rows, one row per recorder.
        const auto peakCells = [this] {
            return QStringList{cellText(*test::control<QTableWidget>(frame->overview(), "sgLegend"), 0, 1),
                               cellText(*test::control<QTableWidget>(frame->overview(), "sgLegend"), 1, 1)};
        };
        const QStringList unweighted = peakCells();
        QCOMPARE(unweighted, QStringList({"", ""}));
        const QStringList notApplicable{"N/A", "N/A"};

        // Each case is a command that ends with the unweighted level current; the loop first makes
        // "NOAA-HF" current so each command starts from a weighting.
        struct Case {
            const char* command;
            std::function<void()> run;
        };
        const std::string saved = (std::filesystem::path(programSettings.fileLocations.WeightingsPath) / "Quiet.snvw").string();
        const Case cases[] = {
            {"editor saves",
             [&] {
                 // The fake file dialog returns this path to the editor's Save As, and the queued
                 // modal answer plays the user: it names the weighting, saves it and closes the
                 // editor with Rejected.
                 dialogs->fileAnswers.push_back(saved);
                 dialogs->modalAnswers.push_back([&](QDialog&) {
                     ui(editor).edWeightLabel->setText("Quiet");
                     editor.btSaveAsClick();
                     return int(QDialog::Rejected);
                 });
                 QTest::mouseClick(test::control<QPushButton>(*panel, "btWeightingAdd"), Qt::LeftButton);
             }},
            {"editor edits",
             [&] { QTest::mouseClick(test::control<QPushButton>(*panel, "btWeightingsEdit"), Qt::LeftButton); }},
            {"options",
             [&] {
                 // acceptAfter closes the options dialog with OK, which rebuilds the list and
                 // makes its first weighting current.
                 dialogs->modalAnswers.push_back(test::acceptAfter());
                 frame->settingsCommands().userOptions();
             }},
        };
        for (const Case& c : cases) {
            // Checks "N/A" before running the command, so the later check of the empty cells shows
            // this command restored them.
            clickNode(*tree, nodeWithText(*tree, "NOAA-HF"));
            QVERIFY2(peakCells() == notApplicable, c.command);
            c.run();
            QVERIFY2(frame->weighting().linear, c.command);
            QVERIFY2(peakCells() == unweighted, c.command);
        }
    }

    // A category chooses its first weighting; a right click and a click
    // beside every node change nothing, and the highlight stays on the
    // current weighting.
    void treeClicks()
    {
        addRecorders();
        openColumn();
        QTreeWidgetItem* marine = nodeWithText(*tree, "Preset");
        QVERIFY(marine);
        // The category's first child is what a left click on the category must make current.
        const QString first = marine->child(0)->text(0);

        struct Case {
            const char* name;
            QTreeWidgetItem* node;
            Qt::MouseButton button;
            QString expected;
        };
        // Makes "NOAA-MF" current first, so the right click on "NOAA-HF" has a different current
        // weighting to leave unchanged.
        clickNode(*tree, nodeWithText(*tree, "NOAA-MF"));
        const Case cases[] = {
            {"right click", nodeWithText(*tree, "NOAA-HF"), Qt::RightButton, "NOAA-MF"},
            {"category", marine, Qt::LeftButton, first},
            {"right click on a category", marine, Qt::RightButton, first},
        };
        for (const Case& c : cases) {
            // Collapses the category before the left click and expands it before right clicks; the
            // right click that ends the loop must leave it expanded, as the check after the loop
            // shows.
            marine->setExpanded(c.button == Qt::RightButton);
            clickNode(*tree, c.node, c.button);
            QVERIFY2(QString::fromStdString(frame->weighting().weightingLabel) == c.expected, c.name);
            QVERIFY2(selectedTexts(*tree) == QStringList{c.expected}, c.name);
        }
        QVERIFY(marine->isExpanded());

        // Below the last node.
        const QRect last = tree->visualItemRect(marine->child(marine->childCount() - 1));
        // Clicks 40 px below the last child, in empty viewport space, which must neither choose
        // nor clear a weighting.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, last.bottom() + 40));
        QCOMPARE(QString::fromStdString(frame->weighting().weightingLabel), first);
        QCOMPARE(selectedTexts(*tree), QStringList{first});
    }

    // The weighting's full name hangs below the mouse, inside the frame even
    // at its right edge; over a category and after leaving it is hidden.
    void descriptionUnderTheMouse()
    {
        openColumn();
        QTreeWidgetItem* hf = nodeWithText(*tree, "NOAA-HF");
        const QRect rect = tree->visualItemRect(hf);
        // Hovering 20 px into the node's rect shows its description in the frame's callout panel.
        QTest::mouseMove(tree->viewport(), QPoint(rect.left() + 20, rect.center().y()));
        TMyCalloutPanel& desc = *test::control<snv::TMyCalloutPanel>(*frame, "weightingDesc");
        QVERIFY(desc.isVisible());
        QCOMPARE(desc.hintText->text(), QString("Hi Freq Cetaceans (NOAA 2018)"));
        // The callout must end before the frame's right edge, and it must be wider than half the
        // tree, so the full name fits.
        QVERIFY(desc.geometry().right() < frame->width());
        QVERIFY(desc.width() > tree->width() / 2);
        saveScreenshot(*window, "frame_weighting_description.png");

        // Moving onto a category hides the callout; moving back to the weighting shows it again
        // before the leave check.
        const QRect category = tree->visualItemRect(nodeWithText(*tree, "Preset"));
        QTest::mouseMove(tree->viewport(), QPoint(category.left() + 20, category.center().y()));
        QVERIFY(desc.isHidden());
        QTest::mouseMove(tree->viewport(), QPoint(rect.left() + 20, rect.center().y()));
        QVERIFY(desc.isVisible());
        // sendEvent delivers the Leave event at once, so the hidden state can be checked on the
        // next line.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tree->viewport(), &leave);
        QVERIFY(desc.isHidden());
    }

    // User options closed with OK rebuild the list, whose first weighting
    // becomes current: the tables and the level chart both follow it.
    // Closed otherwise, nothing changes and no settings are written.
    void optionsOkRecomputesTheChartLikeTheTables()
    {
        addRecorders();
        TUserOptionsForm options(nullptr, *dialogs);
        services->forms.UserOptionsForm = &options;
        openColumn();
        clickNode(*tree, nodeWithText(*tree, "NOAA-HF"));
        QVERIFY(std::abs(chartMean(*frame, "H1") - weightedLevel(-70, hfGain)) < chartTolerance);

        // Removing the settings file first lets the existence checks tell whether the dialog wrote
        // anything.
        const std::filesystem::path settings = std::filesystem::path(settingsFileName(programSettings.fileLocations));
        std::filesystem::remove(settings);
        // No modal answer is queued here, so the dialog does not close with OK; the current
        // weighting and the missing file must both survive.
        frame->settingsCommands().userOptions(); // cancelled
        QCOMPARE(frame->weighting().weightingLabel, std::string("NOAA-HF"));
        QVERIFY(!std::filesystem::exists(settings));

        dialogs->modalAnswers.push_back(test::acceptAfter());
        frame->settingsCommands().userOptions();
        QVERIFY(frame->weighting().linear);
        // After OK the highlight must move to the new current weighting, not stay on "NOAA-HF".
        QCOMPARE(selectedTexts(*tree), QStringList{QString::fromStdString(frame->weighting().weightingLabel)});
        QTableWidget& overall = *test::control<QTableWidget>(frame->overview(), "sgLevelsOverall");
        // Peak must show a value again, since the first weighting is the unweighted one.
        QCOMPARE(cellText(overall, 0, overviewColumn(overall, "Peak")) == "N/A", false);
        QVERIFY(std::abs(chartMean(*frame, "H1") - unweightedMean(-62)) < chartTolerance);
        QVERIFY(std::filesystem::exists(settings));
    }

    // In air the options dialog keeps the medium: the tree lists the air
    // weightings and the settings file still says air.
    void optionsKeepAir()
    {
        TUserOptionsForm options(nullptr, *dialogs);
        services->forms.UserOptionsForm = &options;
        // Switches to air and rebuilds the tree before opening the dialog, so the dialog starts in
        // air.
        programSettings.currentMedium = TMedium::Air;
        frame->weightings().updateWeightingList();
        dialogs->modalAnswers.push_back(test::acceptAfter());
        frame->settingsCommands().userOptions();
        QVERIFY(programSettings.currentMedium == TMedium::Air);
        QVERIFY(ui(options).cbMedium->isHidden());
        // The air list has three weightings; the loop below counts children over all categories so
        // the tree must show the same three.
        QCOMPARE(frame->state().weightingList().size(), std::size_t(3));
        int listed = 0;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            listed += tree->topLevelItem(i)->childCount();
        QCOMPARE(listed, 3);
        QCOMPARE(test::control<QLabel>(frame->commandBar(), "lbMedium")->text(), QString("Air"));
        std::ifstream file(settingsFileName(programSettings.fileLocations));
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The medium is checked only by finding the word "Air" anywhere in the saved settings
        // text.
        QVERIFY(text.find("Air") != std::string::npos);
        // Puts the medium back to water.
        programSettings.currentMedium = TMedium::Water;
    }

    // Add and Edit open the editor; a weighting it saves appears in the tree
    // while it is still open, and after it closes the list's first weighting
    // is current and the tables are recomputed.
    void editorAddAndEditRefreshTheTree()
    {
        addRecorders();
        TUserWeightingsForm editor(nullptr, *messages, *dialogs);
        services->forms.UserWeightingsForm = &editor;
        openColumn();
        clickNode(*tree, nodeWithText(*tree, "NOAA-HF"));
        // Confirms "NOAA-HF" is current before Add, so the later check shows closing the editor
        // went back to the unweighted level.
        QCOMPARE(cellText(*test::control<QTableWidget>(frame->overview(), "sgLevelsOverall"), 0,
                          overviewColumn(*test::control<QTableWidget>(frame->overview(), "sgLevelsOverall"), "Peak")),
                 QString("N/A"));

        const std::string saved = (std::filesystem::path(programSettings.fileLocations.WeightingsPath) / "Quiet.snvw").string();
        bool listedWhileOpen = false;
        dialogs->fileAnswers.push_back(saved);
        dialogs->modalAnswers.push_back([&](QDialog&) {
            ui(editor).edWeightLabel->setText("Quiet");
            editor.btSaveAsClick();
            // Looks in the tree while the editor is still open, to prove the save refreshes the
            // list at once rather than on close.
            listedWhileOpen = nodeWithText(*tree, "Quiet") != nullptr;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(test::control<QPushButton>(*panel, "btWeightingAdd"), Qt::LeftButton);
        // The fake dialog service records the title of each dialog it shows; Add must open the
        // editor as "Create New User Defined Weighting".
        QCOMPARE(dialogs->shownDialogs.back(), std::string("Create New User Defined Weighting"));
        QVERIFY(std::filesystem::exists(saved));
        QVERIFY(listedWhileOpen);
        QVERIFY(nodeWithText(*tree, "Quiet"));
        QVERIFY(frame->weighting().linear);
        QCOMPARE(selectedTexts(*tree), QStringList{QString::fromStdString(frame->weighting().weightingLabel)});
        QVERIFY(cellText(*test::control<QTableWidget>(frame->overview(), "sgLevelsOverall"), 0,
                         overviewColumn(*test::control<QTableWidget>(frame->overview(), "sgLevelsOverall"), "Peak")) !=
                QString("N/A"));

        // Edit works on a copy of the current weighting; closing unsaved still
        // rebuilds the list and makes the first weighting current.
        clickNode(*tree, nodeWithText(*tree, "NOAA-MF"));
        std::string edited;
        dialogs->modalAnswers.push_back([&](QDialog&) {
            // Reads the editor's weighting while it is open, to check that Edit loaded the current
            // weighting, "NOAA-MF".
            edited = editor.weighting().weightingLabel;
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(test::control<QPushButton>(*panel, "btWeightingsEdit"), Qt::LeftButton);
        QCOMPARE(dialogs->shownDialogs.back(), std::string("Edit Existing User Defined Weighting"));
        QCOMPARE(edited, std::string("NOAA-MF"));
        QVERIFY(frame->weighting().linear);
        QCOMPARE(selectedTexts(*tree), QStringList{QString::fromStdString(frame->weighting().weightingLabel)});

        // The editor no longer refreshes this frame once closed.
        const TWeighting* current = &frame->weighting();
        emit editor.weightingListChanged();
        QCOMPARE(&frame->weighting(), current);
    }

    // The controls that work on a selection, without and with one.
    void selectionControls()
    {
        // With exists true, all five selection buttons must be enabled, the overall table, the
        // legend's column 7 and the playback panel shown; with false, all the opposite.
        // isVisibleTo checks against the frame alone.
        const auto check = [this](bool exists) {
            TChartButtons& buttons = frame->chartButtons();
            for (QPushButton* b :
                 {test::control<QPushButton>(buttons, "btFFT"), test::control<QPushButton>(buttons, "btBandsTimeView"),
                  test::control<QPushButton>(buttons, "btEnergyVsTime"),
                  test::control<QPushButton>(frame->playback(), "btPlay"),
                  test::control<QPushButton>(frame->playback(), "btLoop")})
                QCOMPARE(b->isEnabled(), exists);
            QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->isVisibleTo(frame), exists);
            QCOMPARE(!test::control<QTableWidget>(frame->overview(), "sgLegend")->isColumnHidden(7), exists);
            QCOMPARE(frame->playback().isVisibleTo(frame), exists);
        };
        // Without recorders there is no selection; addRecorders then sets a one-minute selection.
        check(false); // no recorders
        addRecorders();
        check(true);
        // Clearing through the chart button and setting through the state both have to update the
        // controls.
        frame->chartButtons().btClearTimeSelectionClick();
        check(false);
        frame->state().setSelection(oneMinute());
        check(true);
    }

    // The set-up dialog: OK keeps and saves the new options, Cancel changes
    // nothing; either way the selection's controls are brought up to date.
    void analysisSetUp()
    {
        TAnalysisOptionsForm setUp;
        services->forms.AnalysisOptionsForm = &setUp;
        // Without a queued answer the set-up dialog is not accepted, so the options must stay
        // equal to this copy and no settings file appears.
        const TAnalysisOptions before = frame->state().analysisOptions();
        const std::filesystem::path settings = std::filesystem::path(settingsFileName(programSettings.fileLocations));
        std::filesystem::remove(settings);
        frame->settingsCommands().analysisSetUp();
        QCOMPARE(frame->state().analysisOptions(), before);
        QVERIFY(!std::filesystem::exists(settings));

        addRecorders();
        // Clears the selection in the state only, so the FFT button turns disabled only if the
        // set-up command refreshes the controls itself.
        frame->state().clearSelection(); // the controls are not told
        dialogs->modalAnswers.push_back(test::acceptAfter([](QDialog& dialog) {
            // Sets the period field to 2 before OK; both the frame's options and the program's
            // defaults must take it.
            ui(dynamic_cast<TAnalysisOptionsForm&>(dialog)).nbPeriod->setValue(2);
        }));
        frame->settingsCommands().analysisSetUp();
        QCOMPARE(frame->state().analysisOptions().timePeriod, 2.0);
        QCOMPARE(programSettings.defaultAnalysisOptions.timePeriod, 2.0);
        QVERIFY(std::filesystem::exists(settings));
        QVERIFY(!test::control<QPushButton>(frame->chartButtons(), "btFFT")->isEnabled());
    }

    // A settings file that cannot be written (a folder stands where it goes)
    // is reported; the new options apply all the same.
    void settingsThatCannotBeSavedAreReported()
    {
        TAnalysisOptionsForm setUp;
        services->forms.AnalysisOptionsForm = &setUp;
        const std::filesystem::path settings = std::filesystem::path(settingsFileName(programSettings.fileLocations));
        std::filesystem::remove(settings);
        // A folder at the settings file's path makes writing the settings file fail.
        std::filesystem::create_directory(settings);
        dialogs->modalAnswers.push_back(test::acceptAfter([](QDialog& dialog) {
            ui(dynamic_cast<TAnalysisOptionsForm&>(dialog)).nbPeriod->setValue(0.3);
        }));
        frame->settingsCommands().analysisSetUp();
        QCOMPARE(frame->state().analysisOptions().timePeriod, 0.3);
        QCOMPARE(programSettings.defaultAnalysisOptions.timePeriod, 0.3);
        // The failure is reported as exactly one message, while the new period 0.3 is applied to
        // the frame and the defaults anyway.
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].starts_with(
            "The settings could not be saved; they apply until Sonivel is closed.\r\n"));
        QVERIFY(std::filesystem::is_directory(settings));
        // Removes the folder after the check.
        std::filesystem::remove(settings);
    }

    // The callout below a button names what it does; near the frame's
    // right edge it ends at the button's right edge; with hints switched off
    // none is shown.
    void buttonHints()
    {
        // Indices 0 and 27 return the fallback text while 26 has its own.
        QCOMPARE(hintText(0), std::string("Hint not available"));
        QCOMPARE(hintText(26), std::string("Export data options"));
        QCOMPARE(hintText(27), std::string("Hint not available"));
        // Control at x 100, y 10, 20 high: the 80-wide hint starts at its left edge, just below it
        // at y 30.
        QCOMPARE(hintGeometry(QRect(100, 10, 50, 20), 80, 24, 1000), QRect(100, 30, 80, 24));
        // Control from x 950 to 989: an 120-wide hint from 950 would pass the frame width 1000, so
        // it ends at the control's right edge instead, left at 870, right() at 989.
        QCOMPARE(hintGeometry(QRect(950, 10, 40, 20), 120, 24, 1000), QRect(870, 30, 120, 24));

        openColumn();
        // Enter and Leave are sent straight to the control, so the hint shows and hides without
        // real mouse movement.
        const auto enter = [](QWidget* control) {
            QEvent event(QEvent::Enter);
            QCoreApplication::sendEvent(control, &event);
        };
        const auto leave = [](QWidget* control) {
            QEvent event(QEvent::Leave);
            QCoreApplication::sendEvent(control, &event);
        };
        struct Case {
            QWidget* control;
            const char* text;
        };
        const Case cases[] = {
            {test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"), "Process recordings into LVX files"},
            {test::control<QPushButton>(frame->commandBar(), "btAnalysisOptions"), "Define processing parameters"},
            {test::control<QPushButton>(frame->chartButtons(), "btSelectionZoom"), "Zoom to selection"},
            {test::control<QPushButton>(frame->playback(), "btPlay"), "Play/stop sound"},
            {test::control<QPushButton>(*panel, "btWeightingAdd"), "Create new Weighting"},
            {test::control<snv::TSideToggleButton>(*panel, "btWeightings"), "List available Weightings"},
            {test::control<QPushButton>(frame->commandBar(), "btBurger"), "User settings and information"},
        };
        programSettings.showHints = true;
        for (const Case& c : cases) {
            enter(c.control);
            QVERIFY2(test::control<QFrame>(*frame, "coHints")->isVisible(), c.text);
            QCOMPARE(test::control<QLabel>(*frame, "lbHints")->text(), QString(c.text));
            const QRect control(c.control->mapTo(frame, QPoint(0, 0)), c.control->size());
            const QRect box = test::control<QFrame>(*frame, "coHints")->geometry();
            // The hint sits just below the control: its top is the control's bottom() plus 1.
            QCOMPARE(box.top(), control.bottom() + 1);
            QVERIFY2(box.right() < frame->width(), qPrintable(QString("%1 %2 %3 %4").arg(c.text).arg(box.left()).arg(box.right()).arg(control.right())));
            // Either edge alignment is allowed, since controls near the right edge get the
            // right-aligned box.
            QVERIFY(box.left() == control.left() || box.right() == control.right());
            QVERIFY(box.width() >= 70);
            leave(c.control);
            QVERIFY(test::control<QFrame>(*frame, "coHints")->isHidden());
        }
        // The menu button lies at the frame's right edge, so its hint must end exactly at the
        // button's right edge.
        enter(test::control<QPushButton>(frame->commandBar(), "btBurger"));
        QCOMPARE(test::control<QFrame>(*frame, "coHints")->geometry().right(),
                 test::control<QPushButton>(frame->commandBar(), "btBurger")->mapTo(frame, QPoint(0, 0)).x() +
                     test::control<QPushButton>(frame->commandBar(), "btBurger")->width() - 1);
        saveScreenshot(*window, "frame_button_hint.png");
        leave(test::control<QPushButton>(frame->commandBar(), "btBurger"));

        // With hints switched off, entering a control must show no callout; the setting is
        // switched back on afterwards.
        programSettings.showHints = false;
        enter(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"));
        QVERIFY(test::control<QFrame>(*frame, "coHints")->isHidden());
        programSettings.showHints = true;
    }

    // The frame's menu: About, Notes and Options; Help and Tools stay hidden.
    void frameMenu()
    {
        frame->commandBar().btBurgerClick();
        QVERIFY(test::control<QMenu>(frame->commandBar(), "puBurger")->isVisible());
        QStringList shown;
        // Only visible actions are collected, so hidden entries such as Help and Tools stay out of
        // the list.
        for (QAction* item : test::control<QMenu>(frame->commandBar(), "puBurger")->actions())
            if (item->isVisible())
                shown << item->text();
        QCOMPARE(shown, (QStringList{"About", "Notes", "Options"}));
        // Hides the popup before About so the open menu does not stay on screen.
        test::control<QMenu>(frame->commandBar(), "puBurger")->hide();
        frame->commandBar().miAboutClick();
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages.back().find("Sonivel") != std::string::npos);
    }

    // "Tools" stays hidden, but its command shows the batch converter
    // modally.
    void toolsCommandShowsTheConverter()
    {
        // The action is hidden in the menu yet can still be triggered from code.
        QVERIFY(!test::control<QAction>(frame->commandBar(), "miTools")->isVisible());
        QCOMPARE(test::control<QAction>(frame->commandBar(), "miTools")->text(), QString("Tools"));
        TToolsForm tools(window.get(), *messages, *dialogs);
        services->forms.ToolsForm = &tools;
        bool modal = false;
        dialogs->modalAnswers.push_back([&](QDialog& d) {
            // The modal answer checks that the dialog shown is the tools form and that it is
            // visible while it runs.
            modal = &d == &tools && d.isVisible();
            return int(QDialog::Accepted);
        });
        test::control<QAction>(frame->commandBar(), "miTools")->trigger();
        QCOMPARE(dialogs->shownDialogs, std::vector<std::string>{"Tools"});
        QVERIFY(modal);
        // After the modal run the form is hidden again.
        QVERIFY(!tools.isVisible());
        QVERIFY(!test::control<QAction>(frame->commandBar(), "miTools")->isVisible());
    }

    void screenshot()
    {
        addRecorders();
        openColumn();
        clickNode(*tree, nodeWithText(*tree, "NOAA-LF"));
        // Replots and processes events so the "NOAA-LF" curve is drawn before the screenshot.
        test::control<QCustomPlot>(frame->levelChart(), "chLev")->replot();
        QCoreApplication::processEvents();
        saveScreenshot(*window, "frame_weightings.png");
        QTest::mouseClick(test::control<snv::TSideToggleButton>(*panel, "btWeightings"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::qWait(50);
        // The close may finish only after more events, so QTRY_COMPARE keeps polling the width
        // until it is the closed width or the default timeout runs out.
        QTRY_COMPARE(panel->width(), TWeightingsPanel::closedWidth);
        saveScreenshot(*window, "frame_weightings_closed.png");
    }

private:
    void addRecorders()
    {
        THydrophones& phones = frame->state().hydrophones();
        // H1 and H2 differ by 13 dB in mean and 15 dB in top band, so their rows and series cannot
        // be confused.
        test::addRecorderFile(phones, weightedRecorderSpec("H1", -62, -70), weightedCalibration);
        test::addRecorderFile(phones, weightedRecorderSpec("H2", -75, -85), weightedCalibration);
        test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->setChecked(true);
        // Loads with an empty list after the recorder files are added, then processes events so
        // tables and charts are up to date before the selection is set.
        frame->projectCommands().loadLVXFiles({});
        QCoreApplication::processEvents();
        // Every test that calls this starts with the 5 to 6 minute selection in place.
        frame->state().setSelection(oneMinute());
    }

    TTimeRange oneMinute() const
    {
        const TDateTime start = test::fixtureStart();
        // The selection from 5:00 to 6:00 after the fixture's start, 300000 to 360000 ms.
        return TTimeRange(incMilliSecond(start, 300000), incMilliSecond(start, 360000));
    }

    void checkSpanAndSelection(const TTimeRange& shown, const TTimeRange& selection)
    {
        QCOMPARE(frame->state().displayTimeRange().startTime, shown.startTime);
        QCOMPARE(frame->state().displayTimeRange().endTime, shown.endTime);
        // Replots first so the axis range checked next is the one the chart draws.
        test::control<QCustomPlot>(frame->levelChart(), "chLev")->replot();
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->xAxis->range().lower, shown.startTime);
        QCOMPARE(test::control<QCustomPlot>(frame->levelChart(), "chLev")->xAxis->range().upper, shown.endTime);
        QCOMPARE(frame->spectrogram().displayTimeRange().startTime, shown.startTime);
        QCOMPARE(frame->spectrogram().displayTimeRange().endTime, shown.endTime);
        // The selection must be unchanged, not only the shown span.
        QCOMPARE(frame->state().selection().startTime, selection.startTime);
        QCOMPARE(frame->state().selection().endTime, selection.endTime);
    }

    // The chart's mean of the unweighted series, computed from the fixture.
    static double unweightedMean(double mean)
    {
        double sum = 0;
        for (int i = 0; i < weightedPeriods; ++i)
            sum += mean + 4 * std::sin(i / 100.0) + weightedCalibration;
        return sum / weightedPeriods;
    }

    void openColumn()
    {
        // Clicks only when the list is hidden, so a second call does not close the column again.
        if (test::control<QWidget>(frame->weightings(), "pnWeightings")->isHidden())
            QTest::mouseClick(test::control<snv::TSideToggleButton>(*panel, "btWeightings"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    TWeightingsPanel* panel = nullptr;
    QTreeWidget* tree = nullptr;
};

QTEST_MAIN(TestWeightings)
#include "tst_weightings.moc"
