#pragma once

#include "core/TimeRange.h"
#include "ui/project/LevelSeries.h"
#include "ui/project/ProjectState.h"

#include <QVector>
#include <QWidget>

#include <map>
#include <optional>
#include <string>

class QCustomPlot;
class QCPGraph;
class QMouseEvent;
class QWheelEvent;
class QKeyEvent;

namespace snv {

class ILongSteps;
class TChartOverlay;
class TMyCalloutPanel;
class THydrophone;
class TTagList;

// The level chart: an Lpk and an Leq series per calibrated recorder over the
// project's time, the selection shading and the play head over it, the tag
// strip and the tag hint.  The left button drags a time selection, the
// right button pans, the wheel zooms around the pointer and Ctrl+A selects
// the shown span; all of it is written to the project state.  The panel
// follows the state by itself: the recorders' levels are read again when
// the recorders or the weighting change (behind the processing panel, on
// workers), a colour or a switched series only redraws.
class TLevelChartPanel : public QWidget {
    Q_OBJECT
public:
    TLevelChartPanel(TProjectState& state, ILongSteps& steps, QWidget* parent);

    // Reads every calibrated recorder's levels again and draws them.
    void reload();
    // How many times the recorders' levels were read.
    int reloads() const { return reloads_; }
    // A replot once the window messages in hand have run: the requests of
    // one change (a load sets series, looks, span and margins) and a replot
    // made meanwhile share one drawing.
    void requestReplot();
    // How many times the chart was drawn.
    int replots() const { return replots_; }
    // Makes the shown span the selection (Ctrl+A).
    void chartsSelectAll();

    void clearSeries();
    // The recorder's peak series, then its RMS series, drawn from its traces.
    void addRecorderSeries(const THydrophone& phone, TRecorderLevels levels);
    // The traces of the series that clearSeries removed, for the next load
    // to fill again.
    std::vector<TRecorderLevels> takeSpareLevels();
    // The trace a series draws from; nullptr for no such series.
    const TLevelTrace* seriesTrace(const std::string& seriesName) const;
    void setLevelAxis(const TLevelExtent& extent);
    // The series' colours and which are shown: RMS series when levels are
    // shown and the recorder's visibleLeq; peak series also only under a
    // linear weighting; none while levels are off.
    void applySeriesLooks();
    bool hasActiveSeries() const;
    // The bottom axis to the state's shown span, its format following it.
    void showDisplayRange();
    // Margins of the plot for the view: left and right pixels.
    void setSideMargins(int left, int right);
    // The shading of the selection (while a recorder is calibrated and a
    // series shows) and the play head, from the bottom axis.
    void drawTimeSelection();
    TTimeRange bottomAxisRange() const;
    // The strip of the tags along the top of the plot: a band per tag over
    // the shown span, excluded tags in their own colour.
    void drawTags();
    // Panning with the right button, switched off by a press in the tag strip.
    void allowPanning() { panAllowed_ = true; }
    bool panningAllowed() const { return panAllowed_; }

    // The series of a recorder's Lpk or Leq ("H1:Leq") by its index in the chart; none without it.
    std::optional<int> seriesIndex(const std::string& seriesName) const;
    // How many series the chart has (two per recorder).
    std::size_t seriesCount() const { return seriesIndexes_.size(); }
    // A selection is being dragged (the left button went down on the chart).
    bool dragging() const { return mbDown_; }
    // The drag running ends without a selection made.
    void abandonDrag();
    // The tag hint; the frame turns it off where no levels show.
    void setHintsAllowed(bool allowed) { hintsAllowed_ = allowed; }
    // The plot, for the frame to lay out beside the spectrogram.
    QCustomPlot& plot() { return *chLev; }

signals:
    // A right press in the tag strip at a time (a tag there or not).
    void tagStripPressed(double time, QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the drag running started.
    double dragStart() const;
    void chLevMouseDown(QMouseEvent* event);
    void chLevMouseMove(QMouseEvent* event);
    void chLevMouseUp(QMouseEvent* event);
    void chLevMouseLeave();
    void chLevMouseWheel(QWheelEvent* event);
    void chLevKeyDown(QKeyEvent* event);
    void onStateChanged(TStateChanges what);
    void panTo(double x);
    void updateHint(double x, double y);
    double xPixelToValue(double x) const;

    // Each series draws from its recorder's trace what the shown span needs,
    // made afresh when the span or the chart's width changes.
    struct TSeriesData {
        QCPGraph* graph = nullptr;
        std::size_t recorder = 0; // in loaded_
        bool peak = false;
        QCPRange drawnRange;
        int drawnWidth = -1;
    };
    void addSeries(QCPGraph* graph, std::size_t recorder, bool peak);
    void chooseSeriesDetail();

    QCustomPlot* chLev;
    TChartOverlay* imTags;
    TChartOverlay* imTimeSelection;
    TMyCalloutPanel* hint;
    std::map<std::string, int> seriesIndexes_; // "H1:Lpk" and "H1:Leq" to the series' index
    bool mbDown_ = false;                      // a selection is being dragged
    bool mbUp_ = false;                        // the next release does nothing
    float chLevMouseX_ = 0;
    float chLevMouseY_ = 0;
    bool hintsAllowed_ = true;

    TProjectState& state_;
    ILongSteps& steps_;
    int reloads_ = 0;
    int replots_ = 0;
    bool replotRequested_ = false;
    std::vector<TSeriesData> seriesData_;
    std::vector<TRecorderLevels> loaded_;
    std::vector<TRecorderLevels> spare_;
    bool panning_ = false;
    bool panAllowed_ = true;
    double panStartX_ = 0;
    TTimeRange panStartRange_;
};

} // namespace snv
