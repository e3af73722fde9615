// The project frame's shell: its controls, the processing panel, long steps,
// and the set-up and options commands.

#include "AppTestServices.h"
#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/IniFile.h"
#include "core/Settings.h"
#include "dsp/WeightingFile.h"
#include "ui/dialogs/AnalysisOptionsForm.h"
#include "ui/dialogs/EvenSpinBox.h"
#include "ui/dialogs/UserOptionsForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/CommandBar.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/MainFrame.h"
#include "ui/main/NotesText.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TagsPanel.h"
#include "ui/main/TimePeriodPanel.h"
#include "ui/main/WeightingsPanel.h"
#include "ui/project/LongStep.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <memory>
#include <stdexcept>

using namespace snv;
using snv::test::ui;

namespace {

using snv::test::WindowDelegate;

// Collects, in tab order, the labels of the tabs that are not hidden. Hidden tabs are skipped but
// keep their index, so a tab can exist yet be left out of this list.
QStringList visibleTabs(const QTabWidget& tabs)
{
    QStringList names;
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.isTabVisible(i))
            names << tabs.tabText(i);
    return names;
}

// Reads the settings file back from disk, so a test checks what was written rather than what is in
// memory.
TStoredSettings storedSettings(const std::string& fileName)
{
    TStoredSettings stored;
    readSettings(TIniFile::fromFile(fileName), stored);
    return stored;
}

} // namespace

// init and cleanup run around every slot, so each test gets a new frame, a fresh temporary data
// folder and default settings.
class TestMainFrame : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        settings = TProgramSettings{};
        folder = std::make_unique<test::TempDir>();
        // The data path points into the temporary folder, so any settings file the frame writes
        // lands there. A fresh folder has no settings file until a command saves one.
        settings.fileLocations.SonivelDataPath = folder->path().string();
        settings.fileLocations.WeightingsPath = (folder->path() / "Weightings").string();
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        delegate = std::make_unique<WindowDelegate>(*window);
        // The frame gets the window as its parent, and cleanup resets only the window. The frame's
        // lifetime is therefore bound to the window, and the frame pointer is never deleted
        // directly.
        frame = new TMainFrame(window.get(), delegate.get(), services.services, settings);
        // The frame fills the 1000 by 700 window. The processing panel's size checks rely on this,
        // for example half the width is 500.
        frame->setGeometry(0, 0, 1000, 700);
        window->show();
        // The window must be exposed before FrameShow, so that visibility and geometry checks see
        // a laid-out, shown frame.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        frame->FrameShow();
    }

    void cleanup()
    {
        // The window goes first, so the frame, which uses the settings and delegate, is gone
        // before the folder is removed and the settings reset. The delegate is replaced only by
        // the next init.
        window.reset();
        folder.reset();
        settings = TProgramSettings{};
    }

    void delegateIsRequired()
    {
        // Building a frame without a delegate must throw std::invalid_argument with this exact
        // message. Reaching QFAIL means it did not throw.
        try {
            TMainFrame orphan(nullptr, nullptr, services.services, settings);
            QFAIL("created without a delegate");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString(e.what()), QString("Mainframe delegate cannot be null"));
        }
    }

    void controlsAtCreation()
    {
        QCOMPARE(frame->projectName(), std::string("New Project"));
        QCOMPARE(frame->delegate(), delegate.get());
        QCOMPARE(test::control<QPushButton>(frame->commandBar(), "btAnalysisOptions")->text(), QString("Set up"));
        QCOMPARE(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV")->text(), QString("Process"));
        QCOMPARE(test::control<QPushButton>(frame->commandBar(), "btCalibrate")->text(), QString("Calibrate"));
        QCOMPARE(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV")->text(), QString("Open"));
        QCOMPARE(test::control<QPushButton>(frame->commandBar(), "btClear")->text(), QString("Clear"));
        QCOMPARE(test::control<QPushButton>(frame->commandBar(), "btBurger")->text(), QString("☰"));
        QCOMPARE(test::control<QPushButton>(frame->processing(), "btCancel")->text(), QString("Cancel"));
        QVERIFY(test::control<QLabel>(frame->commandBar(), "lbMedium")->isHidden());
        QVERIFY(!test::control<QAction>(frame->commandBar(), "miTools")->isVisible());
        QVERIFY(!test::control<QAction>(frame->commandBar(), "miHelp")->isVisible());
        QCOMPARE(test::control<QAction>(frame->commandBar(), "miAbout")->text(), QString("About"));
        QCOMPARE(test::control<QAction>(frame->commandBar(), "miPercentiles")->text(), QString("Notes"));
        QCOMPARE(test::control<QAction>(frame->commandBar(), "miOptions")->text(), QString("Options"));
        // Only three tabs are visible at creation. "Time Periods" still exists, hidden, at index
        // 3.
        QCOMPARE(visibleTabs(frame->tabs()), (QStringList{"Selection Overview", "Chart", "Table"}));
        QCOMPARE(frame->tabs().tabText(3), QString("Time Periods"));
        QCOMPARE(frame->tabs().currentWidget(), &frame->overview());
        QVERIFY(frame->processing().isHidden());
        // The level progress bar is looked up among the direct children of the chart buttons only.
        QVERIFY(test::control<QProgressBar>(frame->chartButtons(), "pbLevel", Qt::FindDirectChildrenOnly)->isHidden());
        QVERIFY(test::control<QLabel>(frame->bandChart(), "lbNoBandData")->isHidden());
        QVERIFY(frame->spectrogramPlace().isHidden());
        QVERIFY(!frame->processing().cancelFlag().isSet());
        QVERIFY(!frame->tagsPanel().tagToEdit());
        // The band chart starts with the L10 and L90 percentiles.
        QCOMPARE(frame->bandChart().percentiles(), (TPercentiles{TPercentile::L10, TPercentile::L90}));
        QCOMPARE(frame->state().analysisOptions(), settings.defaultAnalysisOptions);
        QCOMPARE(frame->state().eventSettings(), settings.defaultEventSettings);
        // No recorder shows a series yet.
        QCOMPARE(frame->viewType(), TViewType::kNoCharts);
        QVERIFY(frame->levelChart().isHidden());
        QVERIFY(frame->state().hydrophones().empty());
        QVERIFY(frame->spectrogram().spectrogramParams().cache.empty());
        QCOMPARE(frame->state().colourMaps().count(), std::size_t(8));
        QVERIFY(frame->levelChart().seriesCount() == 0);
        // The hint callout hangs on the level chart's plot. The weighting description hangs on the
        // frame itself.
        QCOMPARE(test::control<snv::TMyCalloutPanel>(frame->levelChart(), "hint")->parentWidget(),
                 static_cast<QWidget*>(test::control<QCustomPlot>(frame->levelChart(), "chLev")));
        // The description hangs in the frame, out of the narrow column.
        QCOMPARE(test::control<snv::TMyCalloutPanel>(*frame, "weightingDesc")->parentWidget(),
                 static_cast<QWidget*>(frame));
        QVERIFY(test::control<snv::TMyCalloutPanel>(frame->levelChart(), "hint")->isHidden());
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLegend")->rowCount(), 0);
    }

    // The built-in weightings of the medium, grouped by category in the tree;
    // the first is current and selected.
    void weightingList()
    {
        QCOMPARE(frame->state().weightingList().size(), std::size_t(7));
        // Compared by address: the current weighting must be the list's first entry itself, not a
        // copy.
        QCOMPARE(&frame->weighting(), &frame->state().weightingList()[0]);
        std::size_t children = 0;
        std::vector<std::string> categories;
        QStringList selected;
        for (int i = 0; i < test::control<QTreeWidget>(frame->weightings(), "tvWeightings")->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = test::control<QTreeWidget>(frame->weightings(), "tvWeightings")->topLevelItem(i);
            QVERIFY(node->isExpanded());
            categories.push_back(node->text(0).toStdString());
            children += static_cast<std::size_t>(node->childCount());
            for (int c = 0; c < node->childCount(); ++c) {
                // Each tree leaf keeps its index into the weighting list in Qt::UserRole. Its
                // label and its parent's category must match that entry.
                const int index = node->child(c)->data(0, Qt::UserRole).toInt();
                QCOMPARE(node->child(c)->text(0).toStdString(),
                         frame->state().weightingList()[static_cast<std::size_t>(index)].weightingLabel);
                QCOMPARE(frame->state().weightingList()[static_cast<std::size_t>(index)].category, categories.back());
                if (node->child(c)->isSelected())
                    selected << node->child(c)->text(0);
            }
        }
        // The leaf count must equal the list size, and exactly one leaf, the current weighting,
        // must be selected.
        QCOMPARE(children, frame->state().weightingList().size());
        QCOMPARE(categories.front(), frame->state().weightingList()[0].category);
        QCOMPARE(selected, QStringList{QString::fromStdString(frame->weighting().weightingLabel)});

        // In air, the air weightings.
        settings.currentMedium = TMedium::Air;
        frame->weightings().updateWeightingList();
        QCOMPARE(frame->state().weightingList().size(), std::size_t(3));
        QCOMPARE(&frame->weighting(), &frame->state().weightingList()[0]);
    }

    // The band chart's statistics: the ten names of the medium, then SEL.
    void parameterList()
    {
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->count(), 11);
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->item(0)->text(), QString("RMS"));
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->item(3)->text(), QString("99%"));
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->item(9)->text(), QString("1%"));
        // Each percentile item stores its TPercentile ordinal in Qt::UserRole, so the item at row
        // 7 maps to L90.
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->item(7)->data(Qt::UserRole).toInt(),
                 ord(TPercentile::L90));
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->item(10)->text(), QString("SEL"));
        // The SEL item has no Qt::UserRole data, which sets it apart from the percentile items.
        QVERIFY(
            !test::control<QListWidget>(frame->bandChart(), "ltParameters")->item(10)->data(Qt::UserRole).isValid());
        QCOMPARE(test::control<QListWidget>(frame->bandChart(), "ltParameters")->currentRow(), 0);
    }

    void processingPanel()
    {
        frame->processing().showPanel(true);
        QVERIFY(frame->processing().isVisible());
        // When shown, the panel is half the frame's width, 500 here, 120 high, and centred
        // horizontally.
        QCOMPARE(frame->processing().width(), frame->width() / 2);
        QCOMPARE(frame->processing().height(), 120);
        QCOMPARE(frame->processing().geometry().center().x(), frame->rect().center().x());
        frame->processing().showPanel(false);
        QVERIFY(frame->processing().isHidden());
        // Once hidden it reports 600 by 120, with its file and processing labels hidden.
        QCOMPARE(frame->processing().size(), QSize(600, 120));
        QVERIFY(test::control<QLabel>(frame->processing(), "lbCurrentFile")->isHidden());
        QVERIFY(test::control<QLabel>(frame->processing(), "lbProcessing")->isHidden());
    }

    void cancelOnlySetsTheFlag()
    {
        // Cancel with no step running only sets the flag and leaves the panel hidden.
        test::control<QPushButton>(frame->processing(), "btCancel")->click();
        QVERIFY(frame->processing().cancelFlag().isSet());
        QVERIFY(frame->processing().isHidden());
    }

    // While a step runs nothing but Cancel takes clicks; afterwards all is as before.
    void longStepLocksTheFrame()
    {
        // The flag is set beforehand, so the step has to start with a cleared flag, which is then
        // checked.
        frame->processing().cancelFlag().set(true);
        {
            TLongStep step(frame->processing(), "Loading LVX files.");
            QVERIFY(frame->longStepRunning());
            QVERIFY(!step.cancelled());
            QVERIFY(frame->processing().isVisible());
            QCOMPARE(test::control<QLabel>(frame->processing(), "lbProcessing")->text(), QString("Loading LVX files."));
            QVERIFY(test::control<QLabel>(frame->processing(), "lbProcessing")->isVisible());
            QVERIFY(test::control<QPushButton>(frame->processing(), "btCancel")->isVisible());
            for (QWidget* control : std::initializer_list<QWidget*>{
                     test::control<QPushButton>(frame->commandBar(), "btClear"),
                     test::control<QPushButton>(frame->commandBar(), "btOpenMultipleLEV"),
                     test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"),
                     test::control<QPushButton>(frame->commandBar(), "btAnalysisOptions"),
                     test::control<QPushButton>(frame->commandBar(), "btBurger"), &frame->tabs(),
                     test::control<QCustomPlot>(frame->levelChart(), "chLev")})
                QVERIFY(!control->isEnabled());

            // The click goes to a disabled button, so the button must stay unchecked.
            QTest::mouseClick(test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV"), Qt::LeftButton);
            QVERIFY(!test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV")
                         ->isChecked()); // the click did not reach it
            // A position of 1 out of 4 must put the bar at a quarter of its own maximum, whatever
            // that maximum is.
            step.progress().setMaximum(4);
            step.progress().setPosition(1);
            QCOMPARE(test::control<QProgressBar>(frame->processing(), "pb")->value(),
                     test::control<QProgressBar>(frame->processing(), "pb")->maximum() / 4);
            // Cancel stays clickable during the step and is the only way to set its cancelled
            // state.
            QTest::mouseClick(test::control<QPushButton>(frame->processing(), "btCancel"), Qt::LeftButton);
            QVERIFY(step.cancelled());
        }
        // Leaving the scope ends the step: the panel hides and the command bar is enabled again.
        QVERIFY(!frame->longStepRunning());
        QVERIFY(frame->processing().isHidden());
        QVERIFY(test::control<QPushButton>(frame->commandBar(), "btClear")->isEnabled());
        QVERIFY(frame->commandBar().isEnabled());
    }

    void longStepEndsAlsoOnAnError()
    {
        try {
            // The third argument false starts the step with Cancel hidden.
            TLongStep step(frame->processing(), "Writing LVX file", false);
            QVERIFY(test::control<QPushButton>(frame->processing(), "btCancel")->isHidden());
            // Throwing leaves the step's scope, so ending the step must not need any call after
            // the work.
            throw std::runtime_error("disk full");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(frame->processing().isHidden());
        QVERIFY(frame->commandBar().isEnabled());
        // After the step ends, Cancel is visible again for the next step.
        QVERIFY(!test::control<QPushButton>(frame->processing(), "btCancel")->isHidden());
        QVERIFY(!frame->longStepRunning());
    }

    void nestedStepsKeepThePanelUntilTheOuterEnds()
    {
        {
            TLongStep outer(frame->processing(), "Loading LVX files.");
            {
                // The inner step replaces the panel's text and hides Cancel.
                TLongStep inner(frame->processing(), "Updating LVX files.", false);
                QCOMPARE(test::control<QLabel>(frame->processing(), "lbProcessing")->text(),
                         QString("Updating LVX files."));
            }
            // After the inner step ends, the outer step still holds the panel, the disabled bar
            // and a visible Cancel.
            QVERIFY(frame->processing().isVisible());
            QVERIFY(!frame->commandBar().isEnabled());
            QVERIFY(test::control<QPushButton>(frame->processing(), "btCancel")->isVisible());
        }
        QVERIFY(frame->commandBar().isEnabled());
        QVERIFY(frame->processing().isHidden());
    }

    void processButtonIsReleased()
    {
        // The fresh fakes cancel the file dialog. Exactly one file dialog request is recorded, and
        // the button must not stay checked.
        test::FakeUserDialogs& dialogs = services.freshDialogs(); // the file dialog is cancelled
        test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV")->click();
        QVERIFY(!test::control<QPushButton>(frame->commandBar(), "btOpenMultipleWAV")->isChecked());
        QCOMPARE(dialogs.fileSpecs.size(), std::size_t(1));
        QVERIFY(frame->commandBar().isEnabled());
    }

    void setUpOkSavesTheOptions()
    {
        test::FakeUserDialogs& dialogs = services.freshDialogs();
        TAnalysisOptionsForm form;
        // The frame shows the form given through services.forms. The form is local, so the pointer
        // is cleared right after the command, before the form is destroyed.
        services.forms.AnalysisOptionsForm = &form;
        TAnalysisOptions options = frame->state().analysisOptions();
        options.HPfilterOrder = 8;
        // The filter order is set on the frame first, so the dialog's value of 8 shows the form
        // was filled from the frame's options.
        frame->state().setAnalysisOptions(options);
        // acceptAfter runs the checks and edits inside the dialog, then closes it as accepted.
        dialogs.modalAnswers.push_back(test::acceptAfter([](QDialog& dialog) {
            auto& setUp = dynamic_cast<TAnalysisOptionsForm&>(dialog);
            QCOMPARE(ui(setUp).sbHPFilterOrder->value(), 8); // filled from the frame
            QVERIFY(ui(setUp).nbHighPass->isEnabled());
            ui(setUp).nbPeriod->setValue(1.0);
            ui(setUp).cbLowPass->setChecked(true);
            ui(setUp).nbLowPass->setValue(20000);
        }));
        test::control<QPushButton>(frame->commandBar(), "btAnalysisOptions")->click();
        services.forms.AnalysisOptionsForm = nullptr;

        QCOMPARE(dialogs.shownDialogs, std::vector<std::string>{"Set up"});
        QCOMPARE(frame->state().analysisOptions().timePeriod, 1.0);
        QVERIFY(frame->state().analysisOptions().lowPass);
        QCOMPARE(frame->state().analysisOptions().HPfilterOrder, 8);
        // Accepting also becomes the program's default options, and these are written to the
        // settings file in the temporary data folder.
        QCOMPARE(settings.defaultAnalysisOptions, frame->state().analysisOptions());
        const TStoredSettings stored = storedSettings(settingsFileName(settings.fileLocations));
        QCOMPARE(stored.analysisOptions.timePeriod, 1.0);
        QCOMPARE(stored.analysisOptions.lowPassFreq, 20000.0);
        QVERIFY(stored.analysisOptions.lowPass);
    }

    void setUpCancelChangesNothing()
    {
        test::FakeUserDialogs& dialogs = services.freshDialogs();
        TAnalysisOptionsForm form;
        services.forms.AnalysisOptionsForm = &form;
        // This answer edits the period, then rejects. The frame must keep 0.1 s, the defaults must
        // not change, and no settings file may be written.
        dialogs.modalAnswers.push_back([](QDialog& dialog) {
            ui(dynamic_cast<TAnalysisOptionsForm&>(dialog)).nbPeriod->setValue(5);
            return int(QDialog::Rejected);
        });
        test::control<QPushButton>(frame->commandBar(), "btAnalysisOptions")->click();
        services.forms.AnalysisOptionsForm = nullptr;
        QCOMPARE(frame->state().analysisOptions().timePeriod, 0.1);
        QCOMPARE(settings.defaultAnalysisOptions.timePeriod, 0.1);
        QVERIFY(!std::filesystem::exists(settingsFileName(settings.fileLocations)));
    }

    // Options: the hints switch and the folder change; the medium stays.
    void optionsOkSavesHintsAndFolder()
    {
        test::FakeUserDialogs& dialogs = services.freshDialogs();
        TUserOptionsForm form(nullptr, dialogs);
        services.forms.UserOptionsForm = &form;
        settings.currentMedium = TMedium::Air;
        // The folder answer is taken by the folder chooser that the dialog's select button opens.
        dialogs.directoryAnswers.push_back("/data/my weightings");
        dialogs.modalAnswers.push_back(test::acceptAfter([](QDialog& dialog) {
            auto& options = dynamic_cast<TUserOptionsForm&>(dialog);
            // Hints start on by default.
            QVERIFY(ui(options).cbShowHints->isChecked());
            ui(options).cbShowHints->setChecked(false);
            ui(options).btSelectWeightingsPath->click();
        }));
        test::control<QAction>(frame->commandBar(), "miOptions")->trigger();
        services.forms.UserOptionsForm = nullptr;

        QVERIFY(!settings.showHints);
        QCOMPARE(settings.fileLocations.WeightingsPath, std::string("/data/my weightings"));
        // Neither the dialog nor the save changes the medium set before the command, and the
        // medium is stored too.
        QCOMPARE(settings.currentMedium, TMedium::Air);
        const TStoredSettings stored = storedSettings(settingsFileName(settings.fileLocations));
        QVERIFY(!stored.showHints);
        QCOMPARE(stored.medium, TMedium::Air);
        QCOMPARE(stored.weightingsPath, std::string("/data/my weightings"));
    }

    // Options closed with OK on another weightings folder: the weighting
    // list and its tree are rebuilt from it.
    void optionsOkRebuildsTheWeightingList()
    {
        test::FakeUserDialogs& dialogs = services.freshDialogs();
        TUserOptionsForm form(nullptr, dialogs);
        services.forms.UserOptionsForm = &form;
        const test::TempDir other;
        TWeighting seal;
        // A water weighting saved in another folder. Choosing that folder in Options must bring it
        // into the list.
        seal.init("Seal", TMedium::Water);
        seal.saveToFile(weightingFilePath(other.path().string(), "Seal"));
        // Collects every leaf label of the weighting tree, across all categories.
        const auto treeLabels = [this] {
            QStringList labels;
            for (int i = 0; i < test::control<QTreeWidget>(frame->weightings(), "tvWeightings")->topLevelItemCount();
                 ++i)
                for (int j = 0;
                     j < test::control<QTreeWidget>(frame->weightings(), "tvWeightings")->topLevelItem(i)->childCount();
                     ++j)
                    labels << test::control<QTreeWidget>(frame->weightings(), "tvWeightings")
                                  ->topLevelItem(i)
                                  ->child(j)
                                  ->text(0);
            return labels;
        };
        QVERIFY(!treeLabels().contains("Seal"));
        const std::size_t before = frame->state().weightingList().size();

        dialogs.directoryAnswers.push_back(other.path().string());
        dialogs.modalAnswers.push_back(test::acceptAfter(
            [](QDialog& dialog) { ui(dynamic_cast<TUserOptionsForm&>(dialog)).btSelectWeightingsPath->click(); }));
        test::control<QAction>(frame->commandBar(), "miOptions")->trigger();
        services.forms.UserOptionsForm = nullptr;

        // The list grows by the one weighting file, and the current weighting stays at the first
        // entry.
        QCOMPARE(frame->state().weightingList().size(), before + 1);
        QVERIFY(treeLabels().contains("Seal"));
        QCOMPARE(&frame->weighting(), &frame->state().weightingList()[0]);
    }

    void notesAndAbout()
    {
        services.clearMessages();
        const test::RecordingMessageBox& box = services.messages;
        test::control<QAction>(frame->commandBar(), "miPercentiles")->trigger();
        test::control<QAction>(frame->commandBar(), "miAbout")->trigger();
        // Both commands show one message each, the notes first, then the about text.
        QCOMPARE(box.messages.size(), std::size_t(2));
        const std::string& notes = box.messages[0];
        QVERIFY(notes.starts_with("Percentile levels:\r\n\r\nOverall percentile levels"));
        QVERIFY(notes.find("\r\n\r\nThird-Octave Band filters:\r\n\r\n") != std::string::npos);
        QVERIFY(notes.ends_with("\r\n\r\nWeightings:\r\n\r\nPreset marine mammal auditory weightings and exposure "
                                "functions and parameters are as defined in\r\nNOAA Technical Memorandum "
                                "NMFS-OPR-59, April 2018."));
        // The notes text must contain exactly 15 line feeds.
        QCOMPARE(std::count(notes.begin(), notes.end(), '\n'), 15L);
        QVERIFY(box.messages[1].starts_with("Sonivel "));
        QVERIFY(box.errors.empty()); // notices, not errors
    }

    void burgerMenuOpens()
    {
        test::control<QPushButton>(frame->commandBar(), "btBurger")->click();
        QVERIFY(test::control<QMenu>(frame->commandBar(), "puBurger")->isVisible());
        // The menu is hidden so it does not stay open into the next test.
        test::control<QMenu>(frame->commandBar(), "puBurger")->hide();
    }

private:
    // Kept across tests. freshDialogs gives each test new dialog fakes, and services.forms is
    // cleared after use.
    test::AppTestServices services;
    TProgramSettings settings; // outlives the frame
    // Replaced in each init and removed in cleanup after the window. It holds the settings file
    // and the weightings folder path.
    std::unique_ptr<test::TempDir> folder;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<WindowDelegate> delegate;
    // Not owned here; it lives as long as the window it was given as parent.
    TMainFrame* frame = nullptr;
};

QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
