// The project frame's tags: adding over the level files of recorders that
// record at once, editing (never the times), deleting and emptying the
// project, the refusals, the statistics after a change of exclusion, the tags
// written into the level files, the tag strip, and a screenshot.

#include "Controls.h"
#include "DialogControls.h"
#include "FakeUserDialogs.h"
#include "FrameTestWindow.h"
#include "Screenshot.h"
#include "ProjectFixture.h"
#include "WindowDelegate.h"
#include "support/RecordingFakes.h"
#include "support/TempDir.h"

#include "core/Percentile.h"
#include "core/Settings.h"
#include "recordings/LevFile.h"
#include "recordings/ProjectTags.h"
#include "ui/dialogs/TagForm.h"
#include "ui/kit/Forms.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/main/ChartButtons.h"
#include "ui/main/ChartOverlay.h"
#include "ui/main/LevelChartPanel.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/ProcessingPanel.h"
#include "ui/main/SpectrogramView.h"
#include "ui/main/TagStrip.h"
#include "ui/main/TagsPanel.h"
#include "ui/project/ProjectCommands.h"
#include "ui/project/TagCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>

using namespace snv;
using snv::test::ui;
using snv::test::saveScreenshot;
using snv::test::TLevFileSpec;
using snv::test::WindowDelegate;

namespace {

constexpr double tagCalibration = 170; // stored level + 170 = calibrated level

// 2023-01-05 at hh:mm:ss.
TDateTime at(int hour, int minute, int second = 0)
{
    return encodeDateTime({2023, 1, 5, hour, minute, second, 0});
}

std::int64_t ms(TDateTime t)
{
    return dateTimeToMillis(t);
}

// Answers the tag dialog as a user would: fills it and presses OK.
std::function<int(QDialog&)> fillTagForm(const QString& name, const QString& comment, bool exclude)
{
    return [=](QDialog& dialog) {
        auto& form = static_cast<TTagForm&>(dialog);
        ui(form).edName->setText(name);
        ui(form).mmComment->setPlainText(comment);
        ui(form).cbExcludeFromCalcs->setChecked(exclude);
        ui(form).btOk->click();
        return form.result();
    };
}

// A tag list as sorted texts of times (whole milliseconds), name, comment
// and exclusion: equal lists hold the same tags, in any order.
std::vector<std::string> tagTexts(const TTagList& tags)
{
    std::vector<std::string> texts;
    for (const TTag& t : tags)
        texts.push_back(std::to_string(ms(t.startTime)) + " " + std::to_string(ms(t.endTime)) + " " + t.name +
                        " / " + t.comment + (t.exclude ? " excluded" : ""));
    std::sort(texts.begin(), texts.end());
    return texts;
}

TTagList tagsInFile(const std::string& path, IMessageBox& messages)
{
    TTagList tags;
    TLevFile::createFromXML(path, tags, messages);
    return tags;
}

} // namespace

class TestTags : public QObject, protected test::FrameTestWindow {
    Q_OBJECT

    QCustomPlot* chart = nullptr;

    std::string h1First, h1Second, h2File; // the level files

    // A calibrated level file written to path when tags are saved.
    void addFile(TLevFileSpec spec, const std::string& path)
    {
        auto file = test::makeLevFile(spec);
        file->LVXFilename = path;
        THydrophone* phone = frame->state().hydrophones().addLevFile(file, *messages);
        QVERIFY(phone);
        phone->calibration.actualLevel = tagCalibration;
        phone->calibration.wavFileLevel = 0;
    }

    TProjectState& state() { return frame->state(); }

    void select(TDateTime start, TDateTime end) { frame->state().setSelection(TTimeRange(start, end)); }

    const TTagList& tags() const { return frame->state().hydrophones().tags; }

    // The overall RMS level of a recorder's row in the overview table.
    double overallLevel(int row) const
    {
        QTableWidget& grid = *test::control<QTableWidget>(frame->overview(), "sgLevelsOverall");
        const QString rms = QString::fromStdString(percentileName(TPercentile::Leq, programSettings.currentMedium)) + " ";
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.horizontalHeaderItem(c) && grid.horizontalHeaderItem(c)->text().startsWith(rms))
                return grid.item(row, c)->text().replace(',', '.').toDouble();
        return std::nan("");
    }

    int overviewColumn(const QString& headerStart) const
    {
        QTableWidget& grid = *test::control<QTableWidget>(frame->overview(), "sgLevelsOverall");
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.horizontalHeaderItem(c) && grid.horizontalHeaderItem(c)->text().startsWith(headerStart))
                return c;
        return -1;
    }

    QString overviewCell(int row, int column) const
    {
        QTableWidgetItem* item = test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->item(row, column);
        return item ? item->text() : QString();
    }

    // A right press in the level chart's tag strip at a time.
    void pressTagStrip(TDateTime t)
    {
        const QPoint p(static_cast<int>(chart->xAxis->coordToPixel(t)), chart->axisRect()->top() + 3);
        QTest::mousePress(chart, Qt::RightButton, {}, p);
    }

    void clickEntry(int row)
    {
        QListWidget& list = *test::control<QListWidget>(frame->tagsPanel(), "ltTags");
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
    }

private slots:
    void init()
    {
        prepareFolders();
        createFrame();
        services->forms.TagForm = new TTagForm(window.get(), *messages);
        QVERIFY(showFrame());

        // H1 records 12:00:00 to 12:02:00 at 110 dB, then 120 dB from
        // 12:01:00; and again from 12:10:00.  H2 records at the same time,
        // 12:00:30 to 12:01:30, at 105 dB, then 115 dB from 12:01:00.
        h1First = folder->file("H1_a.lvx");
        h1Second = folder->file("H1_b.lvx");
        h2File = folder->file("H2.lvx");
        TLevFileSpec first;
        first.id = "H1";
        first.start = at(12, 0);
        first.periods = 120;
        first.leq = [](int i) { return i < 60 ? -60.0 : -50.0; };
        addFile(first, h1First);
        TLevFileSpec second = first;
        second.start = at(12, 10);
        second.leq = [](int) { return -60.0; };
        addFile(second, h1Second);
        TLevFileSpec h2;
        h2.id = "H2";
        h2.start = at(12, 0, 30);
        h2.periods = 60;
        h2.leq = [](int i) { return i < 30 ? -65.0 : -55.0; };
        addFile(h2, h2File);

        test::control<QPushButton>(frame->chartButtons(), "btShowLevels")->setChecked(true);
        frame->projectCommands().loadLVXFiles({});
        QCoreApplication::processEvents();
        chart = test::control<QCustomPlot>(frame->levelChart(), "chLev");
        state().setDisplayTimeRange(TTimeRange(at(11, 59), at(12, 3)));
        chart->replot();
        if (!frame->tagsPanel().isOpen())
            test::control<snv::TSideToggleButton>(frame->tagsPanel(), "btTags")->click();
    }

    void cleanup()
    {
        services->forms.TagForm = nullptr;
        dropFrame();
    }

    // The panel's controls and menu under their own texts; closed it leaves
    // only its button.
    void panelAndMenu()
    {
        TTagsPanel& panel = frame->tagsPanel();
        QCOMPARE(test::control<snv::TSideToggleButton>(panel, "btTags")->text(), QString("Tags"));
        QCOMPARE(test::control<QPushButton>(panel, "btAddTag")->text(), QString("Add"));
        QCOMPARE(test::control<QPushButton>(panel, "btEditTag")->text(), QString("Edit"));
        QVERIFY(test::control<QPushButton>(panel, "btSaveTags")->isHidden());
        QStringList items;
        for (QAction* action : test::control<QMenu>(panel, "puTag")->actions())
            if (action->isVisible())
                items << action->text();
        QCOMPARE(items, (QStringList{"Select time", "Edit tag", "Delete tag"}));
        QVERIFY(test::control<QWidget>(panel, "pnTags")->isVisible());
        QCOMPARE(panel.width(), 140);
        QVERIFY(test::control<QListWidget>(panel, "ltTags")->isEnabled());    // the level chart has series
        QVERIFY(!test::control<QPushButton>(panel, "btAddTag")->isEnabled()); // no selection yet
        select(at(12, 0, 10), at(12, 0, 20));
        QVERIFY(test::control<QPushButton>(panel, "btAddTag")->isEnabled());
        test::control<snv::TSideToggleButton>(panel, "btTags")->click();
        QVERIFY(test::control<QWidget>(panel, "pnTags")->isHidden());
        QVERIFY(!test::control<snv::TSideToggleButton>(panel, "btTags")->isChecked());
        QVERIFY(panel.width() < 140);
    }

    // Two recorders record at once: one tag per recorder's file, each over
    // the selection's part of that file only; both files are rewritten with
    // the tags behind "Updating LVX files.", a file the selection misses is
    // not; the list, the strip and the tables follow.
    void addSplitsOverRecordersRecordingAtOnce()
    {
        select(at(12, 1, 0), at(12, 1, 45));
        dialogs->modalAnswers.push_back(fillTagForm("ship", "passing", true));

        // What the processing panel says while the window stays live.
        const std::set<QString> stepsSeen =
            stepTextsWhile([&] { test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click(); });

        QCOMPARE(dialogs->shownDialogs, (std::vector<std::string>{"Tag data"}));
        QVERIFY(messages->messages.empty());
        QCOMPARE(tags().size(), std::size_t(2));
        QCOMPARE(ms(tags()[0].startTime), ms(at(12, 1, 0))); // H1: the selection, not its file's end
        QCOMPARE(ms(tags()[0].endTime), ms(at(12, 1, 45)));
        QCOMPARE(ms(tags()[1].startTime), ms(at(12, 1, 0))); // H2: up to its file's end
        QCOMPARE(ms(tags()[1].endTime), ms(at(12, 1, 30)));
        for (const TTag& tag : tags()) {
            QCOMPARE(tag.name, std::string("ship"));
            QCOMPARE(tag.comment, std::string("passing"));
            QVERIFY(tag.exclude);
        }
        QVERIFY(stepsSeen.count("Updating LVX files.") == 1);

        // Read back: both files hold both parts (each meets both files), the
        // two sharing their start, and the file out of the selection was not
        // written.
        for (const std::string& file : {h1First, h2File}) {
            const TTagList back = tagsInFile(file, *messages);
            QCOMPARE(back.size(), std::size_t(2));
            for (std::size_t i = 0; i < 2; ++i) {
                QCOMPARE(ms(back[i].startTime), ms(tags()[i].startTime));
                QCOMPARE(ms(back[i].endTime), ms(tags()[i].endTime));
                QCOMPARE(back[i].name, std::string("ship"));
                QVERIFY(back[i].exclude);
            }
        }
        QVERIFY(!std::filesystem::exists(h1Second));

        TTagsPanel& panel = frame->tagsPanel();
        QCOMPARE(panel.entryTexts(),
                 (QStringList{"23/01/05 12:01 - ship (Excluded)", "23/01/05 12:01 - ship (Excluded)"}));
        for (int row = 0; row < test::control<QListWidget>(panel, "ltTags")->count();
             ++row) // an entry cut short shows whole in its tooltip
            QCOMPARE(test::control<QListWidget>(panel, "ltTags")->item(row)->toolTip(),
                     test::control<QListWidget>(panel, "ltTags")->item(row)->text());
        const std::optional<TTagRef> selected = panel.selectedTag();
        QVERIFY(selected && selected->index == 1); // the last tag added
        QVERIFY(test::control<QListWidget>(panel, "ltTags")->selectedItems().front()->font().bold());

        // The tables were refreshed: the selection is H1's tag.
        QCOMPARE(overviewCell(0, 0), QString("ship"));
        QCOMPARE(test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")
                     ->horizontalHeaderItem(
                         test::control<QTableWidget>(frame->overview(), "sgLevelsOverall")->columnCount() - 2)
                     ->text(),
                 QString("Tag Comments"));

        chart->replot();
        const std::vector<TOverlayBand>& bands =
            test::control<snv::TChartOverlay>(frame->levelChart(), "imTags")->bands();
        QCOMPARE(bands.size(), std::size_t(2));
        QCOMPARE(bands[0].colour, QColor::fromRgba(excludedTagStripColour));
        QCOMPARE(bands[0].rect.left(), chart->xAxis->coordToPixel(at(12, 1, 0)));
        QCOMPARE(bands[0].rect.right(), chart->xAxis->coordToPixel(at(12, 1, 45)));
        QCOMPARE(bands[0].rect.top(), double(chart->axisRect()->top() - 1));
        QCOMPARE(bands[0].rect.bottom(), double(chart->axisRect()->top() + tagStripDepth));
    }

    // A selection between whole seconds is tagged as it was made: the tag
    // excludes the periods starting in it (H1's from 12:00:11 to 12:00:20,
    // ten of its first minute's sixty at 110 dB: SEL 110 + 10 lg 50 =
    // 126.99 dB), a selection a quarter of a second after its end is tagged
    // too, and a project opened afresh from the level files holds the same
    // tags and shows the same levels.
    void subSecondSelectionIsTaggedAsMade()
    {
        const TDateTime from = incMilliSecond(at(12, 0, 10), 450);
        const TDateTime to = incMilliSecond(at(12, 0, 20), 50);
        select(from, to);
        dialogs->modalAnswers.push_back(fillTagForm("knock", "", true));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QCOMPARE(tags().size(), std::size_t(1));
        QCOMPARE(ms(tags()[0].startTime), ms(from));
        QCOMPARE(ms(tags()[0].endTime), ms(to));

        select(incMilliSecond(to, 250), at(12, 0, 25));
        dialogs->modalAnswers.push_back(fillTagForm("rain", "light", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QVERIFY2(messages->messages.empty(), messages->messages.empty() ? "" : messages->messages[0].c_str());
        QCOMPARE(tags().size(), std::size_t(2));
        QCOMPARE(ms(tags()[1].startTime), ms(to) + 250);

        const TTimeRange minute(at(12, 0), at(12, 1));
        select(minute.startTime, minute.endTime);
        QCOMPARE(overviewCell(0, overviewColumn("SEL ")), QString("127"));
        const std::vector<std::string> made = tagTexts(tags());

        frame->projectCommands().clearProject();
        frame->projectCommands().loadLVXFiles({h1First, h1Second, h2File});
        QCOMPARE(tagTexts(tags()), made);
        select(minute.startTime, minute.endTime);
        QCOMPARE(overviewCell(0, overviewColumn("SEL ")), QString("127"));
        QCOMPARE(frame->tagsPanel().entryTexts(),
                 (QStringList{"23/01/05 12:00 - knock (Excluded)", "23/01/05 12:00 - rain"}));
    }

    // Overlap, a selection no level file meets, and Cancel add nothing and
    // write nothing.
    void refusals()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("first", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QCOMPARE(tags().size(), std::size_t(1));
        const auto written = std::filesystem::last_write_time(h1First);

        struct Case {
            TDateTime start, end;
            std::string message;
        };
        const Case cases[] = {
            {at(12, 0, 20), at(12, 0, 40), tagsOverlapMessage}, // touches the tag's end
            {at(12, 0, 0), at(12, 1, 0), tagsOverlapMessage},   // holds the tag
            {at(12, 5, 0), at(12, 6, 0), noLevFileForTagMessage},
        };
        for (const Case& c : cases) {
            services->clearMessages();
            dialogs->shownDialogs.clear();
            select(c.start, c.end);
            test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
            QCOMPARE(messages->messages, (std::vector<std::string>{c.message}));
            QCOMPARE(messages->errors, messages->messages); // a refusal shows as an error
            QVERIFY(dialogs->shownDialogs.empty());
            QCOMPARE(tags().size(), std::size_t(1));
        }
        // Cancel in the dialog.
        select(at(12, 0, 50), at(12, 0, 55));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click(); // no answer queued: cancelled
        QCOMPARE(dialogs->shownDialogs.size(), std::size_t(1));
        QCOMPARE(tags().size(), std::size_t(1));
        QCOMPARE(std::filesystem::last_write_time(h1First), written);
        QCOMPARE(frame->tagsPanel().entryTexts(), QStringList{"23/01/05 12:00 - first"});
    }

    // Edit changes name, comment and exclusion, even when the selection has
    // moved off the tag since its entry was chosen; the files follow.
    void editKeepsTimes()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "far", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QCOMPARE(tags().size(), std::size_t(1));

        select(at(12, 1, 0), at(12, 1, 5));
        clickEntry(0); // the tag's time becomes the selection
        QCOMPARE(ms(state().selection().startTime), ms(at(12, 0, 10)));
        QCOMPARE(ms(state().selection().endTime), ms(at(12, 0, 20)));
        QCOMPARE(overviewCell(0, 0), QString("boat"));
        frame->levelChart().chartsSelectAll(); // the selection moves, the entry stays chosen
        QVERIFY(frame->tagsPanel().selectedTag());

        dialogs->modalAnswers.push_back(fillTagForm("ferry", "near", true));
        test::control<QPushButton>(frame->tagsPanel(), "btEditTag")->click();
        QCOMPARE(tags().size(), std::size_t(1));
        QCOMPARE(ms(tags()[0].startTime), ms(at(12, 0, 10)));
        QCOMPARE(ms(tags()[0].endTime), ms(at(12, 0, 20)));
        QCOMPARE(tags()[0].name, std::string("ferry"));
        QCOMPARE(tags()[0].comment, std::string("near"));
        QVERIFY(tags()[0].exclude);
        QCOMPARE(frame->tagsPanel().entryTexts(), QStringList{"23/01/05 12:00 - ferry (Excluded)"});
        QVERIFY(frame->tagsPanel().selectedTag());

        const TTagList back = tagsInFile(h1First, *messages);
        QCOMPARE(back.size(), std::size_t(1));
        QCOMPARE(ms(back[0].startTime), ms(at(12, 0, 10)));
        QCOMPARE(ms(back[0].endTime), ms(at(12, 0, 20)));
        QCOMPARE(back[0].name, std::string("ferry"));
        QVERIFY(back[0].exclude);

        // Cancel changes nothing.
        test::control<QPushButton>(frame->tagsPanel(), "btEditTag")->click();
        QCOMPARE(tags()[0].name, std::string("ferry"));
    }

    // Over 12:00 to 12:02, H1 has 60 s at 110 dB and 60 s at 120 dB; H2,
    // recording 12:00:30 to 12:01:30, 30 s at 105 dB and 30 s at 115 dB.
    // The table's RMS level is the overall level, the energy mean of the
    // periods each recorder recorded: 10 lg((10^11 + 10^12) / 2) = 117.40 dB
    // for H1 and 10 lg((10^10.5 + 10^11.5) / 2) = 112.40 dB for H2.  An
    // excluded tag takes its periods out for every recorder: excluding 12:01
    // on leaves 110.00 dB and 105.00 dB.  The tag menu edits and deletes, and
    // the tables follow at once.
    void exclusionChangesStatistics()
    {
        select(at(12, 1, 0), at(12, 2, 0));
        dialogs->modalAnswers.push_back(fillTagForm("ship", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QCOMPARE(tags().size(), std::size_t(2)); // H1's to 12:02, H2's to 12:01:30

        select(at(12, 0, 0), at(12, 2, 0));
        QVERIFY(std::abs(overallLevel(0) - 117.40) < 0.051);
        QVERIFY(std::abs(overallLevel(1) - 112.40) < 0.051);

        chart->replot();
        pressTagStrip(at(12, 1, 40));
        QVERIFY(frame->tagsPanel().tagToEdit() && frame->tagsPanel().tagToEdit()->index == 0);
        QVERIFY(test::control<QMenu>(frame->tagsPanel(), "puTag")->isVisible());
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        dialogs->modalAnswers.push_back(fillTagForm("ship", "", true));
        test::control<QAction>(frame->tagsPanel(), "miEditTag")->trigger();
        QVERIFY(tags()[0].exclude);
        QVERIFY(std::abs(overallLevel(0) - 110.00) < 0.051);
        QVERIFY(std::abs(overallLevel(1) - 105.00) < 0.051);
        QCOMPARE(test::control<snv::TChartOverlay>(frame->levelChart(), "imTags")->bands()[0].colour,
                 QColor::fromRgba(excludedTagStripColour));

        // Deleting the excluded tag brings the levels back.
        pressTagStrip(at(12, 1, 40));
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        test::control<QAction>(frame->tagsPanel(), "miDeleteTag")->trigger();
        QVERIFY(!frame->tagsPanel().tagToEdit());
        QCOMPARE(tags().size(), std::size_t(1));
        QCOMPARE(ms(tags()[0].endTime), ms(at(12, 1, 30)));
        QVERIFY(std::abs(overallLevel(0) - 117.40) < 0.051);
        QVERIFY(std::abs(overallLevel(1) - 112.40) < 0.051);

        // H2's tag excluded: H2 loses 12:01:00 to 12:01:30.
        pressTagStrip(at(12, 1, 10));
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        dialogs->modalAnswers.push_back(fillTagForm("ship", "", true));
        test::control<QAction>(frame->tagsPanel(), "miEditTag")->trigger();
        QVERIFY(std::abs(overallLevel(1) - 105.00) < 0.051);

        // Delete: the entry, the strip and the files' record go.
        pressTagStrip(at(12, 1, 10));
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        test::control<QAction>(frame->tagsPanel(), "miDeleteTag")->trigger();
        QVERIFY(tags().empty());
        QVERIFY(frame->tagsPanel().entryTexts().isEmpty());
        QVERIFY(std::abs(overallLevel(1) - 112.40) < 0.051);
        chart->replot();
        QVERIFY(test::control<snv::TChartOverlay>(frame->levelChart(), "imTags")->bands().empty());
        QCOMPARE(tagsInFile(h1First, *messages).size(), std::size_t(0));
        QCOMPARE(tagsInFile(h2File, *messages).size(), std::size_t(0));
    }

    // "Select time" makes the tag's time the selection; a right press away
    // from a tag opens no menu and stops panning until the next left press.
    void menuSelectAndStripAwayFromTags()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        select(at(12, 1, 0), at(12, 1, 30));
        chart->replot();

        pressTagStrip(at(12, 0, 15));
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        test::control<QAction>(frame->tagsPanel(), "miSelect")->trigger();
        QCOMPARE(ms(state().selection().startTime), ms(at(12, 0, 10)));
        QCOMPARE(ms(state().selection().endTime), ms(at(12, 0, 20)));
        QVERIFY(frame->tagsPanel().selectedTag());
        QVERIFY(frame->levelChart().panningAllowed());

        pressTagStrip(at(12, 1, 40));
        QVERIFY(!frame->tagsPanel().tagToEdit());
        QVERIFY(!test::control<QMenu>(frame->tagsPanel(), "puTag")->isVisible());
        QVERIFY(!frame->levelChart().panningAllowed());
        QTest::mouseRelease(chart, Qt::RightButton, {}, QPoint(10, 10));
        QTest::mousePress(chart, Qt::LeftButton, {}, chart->axisRect()->center());
        QVERIFY(frame->levelChart().panningAllowed());
        QVERIFY(!frame->tagsPanel().selectedTag()); // a new selection is no tag's
    }

    // The spectrogram's strip opens the same menu; the press that opened it
    // leaves no pan running behind it.
    void spectrogramStripOpensTheTagMenu()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QCoreApplication::processEvents();
        QVERIFY(frame->spectrogram().isVisible());
        QCustomPlot& image = *test::control<QCustomPlot>(frame->spectrogram(), "chSpectrogram");
        image.replot();

        const QPoint p(static_cast<int>(image.xAxis->coordToPixel(at(12, 0, 15))), image.axisRect()->top() + 3);
        QTest::mousePress(&image, Qt::RightButton, {}, p);
        QVERIFY(frame->tagsPanel().tagToEdit() && frame->tagsPanel().tagToEdit()->index == 0);
        QVERIFY(test::control<QMenu>(frame->tagsPanel(), "puTag")->isVisible());
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        const TTimeRange shown = frame->spectrogram().displayTimeRange();
        QTest::mouseMove(&image, p + QPoint(80, 40));
        QCOMPARE(frame->spectrogram().displayTimeRange().startTime, shown.startTime);
        QCOMPARE(frame->spectrogram().displayTimeRange().endTime, shown.endTime);

        test::control<QAction>(frame->tagsPanel(), "miSelect")->trigger();
        QCOMPARE(ms(state().selection().startTime), ms(at(12, 0, 10)));
        QCOMPARE(ms(state().selection().endTime), ms(at(12, 0, 20)));
    }

    // The hint that names the tag under the mouse goes when the tag menu
    // opens: after "Select time", "Edit tag" or "Delete tag" no hint is left
    // on the level chart or the spectrogram, naming a tag that may be gone.
    void tagMenuCommandsLeaveNoHint()
    {
        // Earlier tests leave buttons down in Qt Test's state, which would
        // keep the moves below from reaching the charts.
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
            QTest::mouseRelease(window.get(), button, {}, QPoint(1, 1));
        test::control<QPushButton>(frame->chartButtons(), "btShowSpectrogram")->setChecked(true);
        QCoreApplication::processEvents();
        QCustomPlot& image = *test::control<QCustomPlot>(frame->spectrogram(), "chSpectrogram");
        struct Chart {
            const char* name;
            QCustomPlot* plot;
            TMyCalloutPanel* hint;
        };
        const Chart charts[] = {
            {"level chart", chart, test::control<snv::TMyCalloutPanel>(frame->levelChart(), "hint")},
            {"spectrogram", &image, test::control<snv::TMyCalloutPanel>(frame->spectrogram(), "hint")}};
        struct Command {
            const char* name;
            QAction* action;
        };
        const Command commands[] = {{"Select time", test::control<QAction>(frame->tagsPanel(), "miSelect")},
                                    {"Edit tag", test::control<QAction>(frame->tagsPanel(), "miEditTag")},
                                    {"Delete tag", test::control<QAction>(frame->tagsPanel(), "miDeleteTag")}};
        for (const Chart& c : charts) {
            select(at(12, 0, 10), at(12, 0, 20));
            dialogs->modalAnswers.push_back(fillTagForm("boat", "near", false));
            test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
            for (const Command& command : commands) {
                const QByteArray what = QByteArray(c.name) + ", " + command.name;
                chart->replot();
                image.replot();
                const QPoint p(static_cast<int>(c.plot->xAxis->coordToPixel(at(12, 0, 15))),
                               c.plot->axisRect()->top() + 3);
                QTest::mouseMove(c.plot, p);
                QVERIFY2(c.hint->isVisible(), what);
                QCOMPARE(c.hint->hintTagName->text(), QString("boat"));
                QTest::mousePress(c.plot, Qt::RightButton, {}, p);
                QVERIFY2(test::control<QMenu>(frame->tagsPanel(), "puTag")->isVisible(), what);
                test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
                dialogs->modalAnswers.push_back(fillTagForm("boat", "far", false));
                command.action->trigger();
                QVERIFY2(!c.hint->isVisible(), what);
            }
            QVERIFY(tags().empty());
        }
    }

    // After Delete or Clear no entry, menu or dialog reaches a freed tag.
    void deleteAndClearLeaveNothingDangling()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        chart->replot();
        pressTagStrip(at(12, 0, 15));
        test::control<QMenu>(frame->tagsPanel(), "puTag")->hide();
        QVERIFY(frame->tagsPanel().tagToEdit());
        QVERIFY(frame->tagsPanel().selectedTag());

        frame->projectCommands().clearProject();
        QVERIFY(tags().empty());
        QVERIFY(frame->tagsPanel().entryTexts().isEmpty());
        QVERIFY(!frame->tagsPanel().selectedTag());
        QVERIFY(test::control<snv::TChartOverlay>(frame->levelChart(), "imTags")->bands().empty());
        dialogs->shownDialogs.clear();
        test::control<QAction>(frame->tagsPanel(), "miEditTag")->trigger();
        test::control<QAction>(frame->tagsPanel(), "miSelect")->trigger();
        test::control<QAction>(frame->tagsPanel(), "miDeleteTag")->trigger();
        frame->tagsPanel().btEditTagClick();
        QVERIFY(dialogs->shownDialogs.empty());
        QVERIFY(messages->messages.empty());
        QVERIFY(services->forms.TagForm->tag() == nullptr);
    }

    // The hidden "Save" rewrites every level file with the tags.
    void saveRewritesEveryFile()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QVERIFY(!std::filesystem::exists(h1Second));
        frame->tagCommands().saveAllTags();
        QVERIFY(std::filesystem::exists(h1Second));
        QCOMPARE(tagsInFile(h1Second, *messages).size(), std::size_t(0)); // the tag is not in its span
        QCOMPARE(tagsInFile(h1First, *messages).size(), std::size_t(1));
        QVERIFY(messages->messages.empty());
    }

    // The list is rebuilt when tags change, not at every drawing of the
    // chart; tags read with level files fill it.
    void listFollowsTagChangesOnly()
    {
        select(at(12, 0, 10), at(12, 0, 20));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "", true));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        test::control<QListWidget>(frame->tagsPanel(), "ltTags")
            ->item(0)
            ->setData(Qt::UserRole + 1, "kept"); // gone with a rebuild
        chart->replot();
        state().setDisplayTimeRange(TTimeRange(at(12, 0), at(12, 1)));
        chart->replot();
        QCOMPARE(test::control<QListWidget>(frame->tagsPanel(), "ltTags")->item(0)->data(Qt::UserRole + 1).toString(),
                 QString("kept"));

        frame->projectCommands().clearProject();
        QVERIFY(frame->tagsPanel().entryTexts().isEmpty());
        frame->projectCommands().loadLVXFiles({h1First});
        QCOMPARE(frame->tagsPanel().entryTexts(), QStringList{"23/01/05 12:00 - boat (Excluded)"});
        QCOMPARE(tags().size(), std::size_t(1));
    }

    // A level file that cannot be written is reported; the tag stays.
    void unwritableFileIsReported()
    {
        std::filesystem::create_directory(h2File); // a folder where H2's file goes
        select(at(12, 1, 0), at(12, 1, 10));
        dialogs->modalAnswers.push_back(fillTagForm("boat", "", false));
        test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        QCOMPARE(tags().size(), std::size_t(2));
        QCOMPARE(messages->messages.size(), std::size_t(1));
        QVERIFY(messages->messages[0].find("could not be saved") != std::string::npos);
        QCOMPARE(tagsInFile(h1First, *messages).size(), std::size_t(2)); // both recorders' equal parts
    }

    // The strip's bands as a table: inside the span, across its start,
    // covering it (zoomed inside a long tag: the whole width), outside.
    void stripBands()
    {
        TTagList list;
        const auto add = [&list](double start, double end, bool exclude) {
            TTag tag;
            tag.startTime = start;
            tag.endTime = end;
            tag.exclude = exclude;
            list.add(tag);
        };
        // An axis from 100 to 200 over 500 pixels from x = 50: 5 px a unit.
        add(120, 130, false); // inside: 150 .. 200
        add(90, 110, true);   // across the start: 50 .. 100
        add(0, 1000, false);  // covers the span: the whole width
        add(210, 220, false); // after it: none
        add(10, 20, false);   // before it: none
        add(190, 250, true);  // across the end: 500 .. 550
        const std::vector<TTagStripBand> bands = tagStripBands(list, 100, 200, 50, 500);
        const std::vector<TTagStripBand> expected = {
            {150, 200, false}, {50, 100, true}, {50, 550, false}, {500, 550, true}};
        QCOMPARE(bands.size(), expected.size());
        for (std::size_t i = 0; i < bands.size(); ++i) {
            QCOMPARE(bands[i].x1, expected[i].x1);
            QCOMPARE(bands[i].x2, expected[i].x2);
            QCOMPARE(bands[i].excluded, expected[i].excluded);
        }
    }

    // The frame with the tags panel open, three tags (one excluded) on the
    // strip and one of them selected.
    void screenshot()
    {
        const struct {
            TDateTime start, end;
            const char* name;
            bool exclude;
        } added[] = {
            {at(12, 0, 5), at(12, 0, 25), "Boat", false},
            {at(12, 0, 40), at(12, 0, 55), "Rain", true},
            {at(12, 1, 20), at(12, 1, 50), "Ship", false},
        };
        for (const auto& a : added) {
            select(a.start, a.end);
            dialogs->modalAnswers.push_back(fillTagForm(a.name, "", a.exclude));
            test::control<QPushButton>(frame->tagsPanel(), "btAddTag")->click();
        }
        clickEntry(0);
        QCoreApplication::processEvents();
        // The panel widens for its entries: none is cut.
        QListWidget& list = *test::control<QListWidget>(frame->tagsPanel(), "ltTags");
        QFont bold = list.font();
        bold.setBold(true);
        for (const QString& text : frame->tagsPanel().entryTexts())
            QVERIFY(QFontMetrics(bold).horizontalAdvance(text) <= list.viewport()->width());
        chart->replot();
        QCoreApplication::processEvents();
        saveScreenshot(*window, "tags_frame.png");
    }
};

QTEST_MAIN(TestTags)
#include "tst_tags.moc"
