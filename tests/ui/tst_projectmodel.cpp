// The project frame's model without its window: the project state tells
// what changed, once per command in a batch; the selection statistics are
// computed once per change of what they depend on, under the step names of
// the processing panel, and again after a cancel.

#include "ProjectFixture.h"
#include "RecordingSteps.h"
#include "support/RecordingFakes.h"

#include "core/Percentile.h"
#include "core/Settings.h"
#include "ui/project/ProjectState.h"
#include "ui/project/SelectionStatistics.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace snv;

namespace {

constexpr double noTime = std::numeric_limits<double>::quiet_NaN();

TTimeRange minutes(int from, int to)
{
    const TDateTime start = test::fixtureStart();
    return TTimeRange(incMilliSecond(start, from * 60000LL), incMilliSecond(start, to * 60000LL));
}

// The changes the state told, one element per notification.
std::vector<TStateChanges> told(const QSignalSpy& spy)
{
    std::vector<TStateChanges> changes;
    for (const QList<QVariant>& call : spy)
        changes.push_back(call.at(0).value<TStateChanges>());
    return changes;
}

} // namespace

class TestProjectModel : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        settings = TProgramSettings{};
        state = std::make_unique<TProjectState>(settings, log, messages);
        state->loadWeightings(TMedium::Water, "");
        test::TLevFileSpec h1;
        h1.id = "H1";
        h1.periods = 600; // ten minutes of 1 s periods at 110 dB
        h1.leq = [](int) { return -60.0; };
        test::addRecorderFile(state->hydrophones(), h1, 170);
    }

    void cleanup() { state.reset(); }

    // Each setter tells its own kind of change; a value set again unchanged
    // tells nothing.
    void settersTellWhatChanged()
    {
        TEventSettings events;
        events.enabled = true;
        const struct {
            const char* setter;
            std::function<void()> set;
            TStateChanges expected;
        } cases[] = {
            {"setSelection", [&] { state->setSelection(minutes(1, 2)); }, TStateChange::SelectionMade},
            {"clearSelection", [&] { state->clearSelection(); }, TStateChange::SelectionMade},
            {"dragSelection", [&] { state->dragSelection(minutes(2, 1)); }, TStateChange::SelectionDragged},
            {"abandonDrag", [&] { state->abandonDrag(); }, TStateChange::SelectionDragged},
            {"no drag to abandon", [&] { state->abandonDrag(); }, {}},
            {"setDisplayTimeRange", [&] { state->setDisplayTimeRange(minutes(0, 5)); }, TStateChange::ShownSpan},
            {"the same span", [&] { state->setDisplayTimeRange(minutes(0, 5)); }, {}},
            {"setPlayPosition", [&] { state->setPlayPosition(minutes(1, 2).startTime); }, TStateChange::PlayPosition},
            {"playback ends", [&] { state->setPlayPosition(noTime); }, TStateChange::PlayPosition},
            {"still no play position", [&] { state->setPlayPosition(noTime); }, {}},
            {"selectWeighting", [&] { state->selectWeighting(1); }, TStateChange::Weighting},
            {"no such weighting", [&] { state->selectWeighting(1000); }, {}},
            {"loadWeightings", [&] { state->loadWeightings(TMedium::Water, ""); },
             TStateChange::WeightingList | TStateChange::Weighting},
            {"setEventSettings", [&] { state->setEventSettings(events); }, TStateChange::Options},
            {"setAnalysisOptions", [&] { state->setAnalysisOptions(state->analysisOptions()); }, TStateChange::Options},
            {"setLevelsShown", [&] { state->setLevelsShown(true); }, TStateChange::ViewToggles},
            {"levels shown again", [&] { state->setLevelsShown(true); }, {}},
            {"setSpectrogramShown", [&] { state->setSpectrogramShown(true); }, TStateChange::ViewToggles},
            {"notifyRecordersChanged", [&] { state->notifyRecordersChanged(); }, TStateChange::Recorders},
            {"notifyRecorderLooksChanged", [&] { state->notifyRecorderLooksChanged(); }, TStateChange::RecorderLooks},
            {"notifyTagsChanged", [&] { state->notifyTagsChanged(); }, TStateChange::Tags},
        };
        for (const auto& c : cases) {
            QSignalSpy spy(state.get(), &TProjectState::changed);
            c.set();
            const std::vector<TStateChanges> expected =
                c.expected ? std::vector<TStateChanges>{c.expected} : std::vector<TStateChanges>{};
            QVERIFY2(told(spy) == expected, c.setter);
        }
    }

    // A selection made is turned round when backwards; one being dragged
    // stays as dragged, apart from the selection made, which only the end
    // of the drag sets.
    void selectionMadeForwardsDraggedAsIs()
    {
        state->dragSelection(minutes(3, 1));
        QVERIFY(state->draggedSelection().has_value());
        QCOMPARE(state->draggedSelection()->startTime, minutes(3, 1).startTime);
        QCOMPARE(state->shownSelection().startTime, minutes(3, 1).startTime);
        QVERIFY(!state->selection().exists());
        state->setSelection(minutes(3, 1));
        QVERIFY(!state->draggedSelection().has_value());
        QCOMPARE(state->selection().startTime, minutes(1, 3).startTime);
        QCOMPARE(state->selection().endTime, minutes(1, 3).endTime);
        QCOMPARE(state->shownSelection().startTime, minutes(1, 3).startTime);
    }

    // A drag abandoned leaves the selection made before it, shown again.
    void abandonedDragLeavesTheSelectionMade()
    {
        state->setSelection(minutes(1, 3));
        state->dragSelection(minutes(5, 8));
        QCOMPARE(state->shownSelection().startTime, minutes(5, 8).startTime);
        QCOMPARE(state->selection().startTime, minutes(1, 3).startTime);
        state->abandonDrag();
        QVERIFY(!state->draggedSelection().has_value());
        QCOMPARE(state->selection().startTime, minutes(1, 3).startTime);
        QCOMPARE(state->selection().endTime, minutes(1, 3).endTime);
        QCOMPARE(state->shownSelection().startTime, minutes(1, 3).startTime);
        // clearSelection ends a drag too.
        state->dragSelection(minutes(5, 8));
        state->clearSelection();
        QVERIFY(!state->draggedSelection().has_value());
        QVERIFY(!state->shownSelection().exists());
    }

    // What changed in a batch is told once at its end, the outer one's when
    // batches nest; every change counts in the revisions all the same.
    void batchTellsOnce()
    {
        QSignalSpy spy(state.get(), &TProjectState::changed);
        const std::uint64_t recorders = state->revision(TStateChange::Recorders);
        {
            TStateBatch outer(*state);
            state->setSelection(minutes(1, 2));
            {
                TStateBatch inner(*state);
                state->notifyRecordersChanged();
                state->notifyRecordersChanged();
            }
            QCOMPARE(spy.count(), 0);
            state->notifyTagsChanged();
        }
        QCOMPARE(told(spy), std::vector<TStateChanges>{TStateChange::SelectionMade | TStateChange::Recorders |
                                                        TStateChange::Tags});
        QCOMPARE(state->revision(TStateChange::Recorders), recorders + 2);
        {
            TStateBatch nothing(*state);
        }
        QCOMPARE(spy.count(), 1);
    }

    // One computation per change of what the statistics depend on, behind
    // "Processing data."; a weighting or the recorders recompute under the
    // recalculation's names.  Without a selection nothing is read.
    void statisticsOncePerChange()
    {
        test::RecordingSteps steps;
        TSelectionStatistics statistics(*state, steps);
        QSignalSpy published(&statistics, &TSelectionStatistics::changed);

        state->setSelection(minutes(1, 3));
        QCOMPARE(statistics.computations(), 1);
        QCOMPARE(steps.names, std::vector<std::string>{"Processing data."});
        QCOMPARE(statistics.statistics().size(), std::size_t(1));
        // 120 periods at 110 dB: every statistic is 110 dB.
        QVERIFY(std::abs(statistics.statistics()[0].percentiles[ord(TPercentile::Leq)] - 110) < 1e-9);
        QVERIFY(std::abs(statistics.statistics()[0].percentiles[ord(TPercentile::L90)] - 110) < 1e-9);
        QCOMPARE(statistics.selection().startTime, minutes(1, 3).startTime);

        state->dragSelection(minutes(4, 5));
        state->setDisplayTimeRange(minutes(0, 9));
        state->notifyRecorderLooksChanged();
        state->setSelection(minutes(4, 4)); // a click: no selection
        QCOMPARE(statistics.computations(), 1);
        QVERIFY(statistics.statistics().empty());

        steps.names.clear();
        state->setSelection(minutes(2, 4));
        state->selectWeighting(1);
        QCOMPARE(statistics.computations(), 3);
        QCOMPARE(steps.names, (std::vector<std::string>{"Processing data.", "Processing levels.",
                                                         "Processing statistics."}));
        {
            TStateBatch batch(*state);
            state->notifyRecordersChanged();
            state->notifyTagsChanged();
            state->setSelection(minutes(5, 8));
        }
        QCOMPARE(statistics.computations(), 4);
        QCOMPARE(published.count(), 5);
        QCOMPARE(steps.depth, 0);
    }

    // A cancelled computation leaves nothing: the next reader computes again,
    // once.
    void cancelledStatisticsComputedAgain()
    {
        test::RecordingSteps steps;
        TSelectionStatistics statistics(*state, steps);
        steps.cancelNext = true;
        state->setSelection(minutes(1, 3));
        QCOMPARE(statistics.computations(), 1);
        steps.cancelNext = false;
        QCOMPARE(statistics.current().size(), std::size_t(1));
        QCOMPARE(statistics.computations(), 2);
        statistics.current();
        QCOMPARE(statistics.computations(), 2);
        // A drag not ended makes no selection: the statistics read are the
        // made selection's, computed before it.
        state->dragSelection(minutes(3, 4));
        QCOMPARE(statistics.computations(), 2);
        QVERIFY(statistics.current()[0].average.duration > 119.9);
        QCOMPARE(statistics.computations(), 2);
        // Ended, it is computed.
        state->setSelection(minutes(3, 4));
        QVERIFY(statistics.current()[0].average.duration > 59.9);
        QVERIFY(statistics.current()[0].average.duration < 60.1);
        QCOMPARE(statistics.computations(), 3);
    }

private:
    TEventLog log;
    test::RecordingMessageBox messages;
    TProgramSettings settings; // outlives the state
    std::unique_ptr<TProjectState> state;
};

QTEST_MAIN(TestProjectModel)
#include "tst_projectmodel.moc"
