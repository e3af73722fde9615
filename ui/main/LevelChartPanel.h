#pragma once

#include "core/TimeRange.h"
#include "ui/main/LevelSeries.h"

#include <QSharedPointer>
#include <QVector>
#include <QWidget>

#include <map>
#include <string>

class QCustomPlot;
class QCPGraphData;
class QCPGraph;
template <class DataType>
class QCPDataContainer;
class QMouseEvent;
class QWheelEvent;
class QKeyEvent;

namespace snv {

class TChartOverlay;
class TMyCalloutPanel;
class TProjectState;
class THydrophone;
class TTagList;

// The points of a level series as the chart holds them.
QVector<QCPGraphData> graphData(const TLevelSeriesPoints& points);

// The level chart: an Lpk and an Leq series per calibrated recorder over the
// project's time, the selection shading and the play head over it, and the
// tag hint.  The left button drags a time selection, the right button pans,
// the wheel zooms around the pointer and Ctrl+A selects the shown span; the
// selection and the shown span are written to the project state, whose
// signals bring them back here.
class TLevelChartPanel : public QWidget {
    Q_OBJECT
public:
    TLevelChartPanel(TProjectState& state, QWidget* parent);

    void clearSeries();
    // The recorder's peak series, then its RMS series.
    void addRecorderSeries(const THydrophone& phone, const TLevelChartSeries& series);
    void setLevelAxis(const TLevelExtent& extent);
    // RMS series shown when levels are shown and the recorder's visibleLeq;
    // peak series also only under a linear weighting.
    void applySeriesVisibility(bool levelsShown, bool linearWeighting);
    void hideAllSeries();
    bool hasActiveSeries() const;
    // The bottom axis to the state's shown span, its format following it.
    void showDisplayRange();
    // Margins of the plot for the view: left and right pixels.
    void setSideMargins(int left, int right);
    // The shading of the selection (when drawn) and the play head (when a
    // number), from the bottom axis.
    void drawTimeSelection(bool drawSelection, double playTime);
    TTimeRange bottomAxisRange() const;
    // The strip of the tags along the top of the plot: a band per tag over
    // the shown span, excluded tags in their own colour.
    void drawTags(const TTagList& tags);
    // Panning with the right button, switched off by a press in the tag strip.
    void allowPanning() { panAllowed_ = true; }
    bool panningAllowed() const { return panAllowed_; }

    QCustomPlot* chLev;
    TChartOverlay* imTags;
    TChartOverlay* imTimeSelection;
    TMyCalloutPanel* hint;
    std::map<std::string, int> phoneIDtoSeriesIndex;
    bool mbDown = false; // a selection is being dragged
    bool mbUp = false;   // the next release does nothing (set by the tag menu)
    float chLevMouseX = 0;
    float chLevMouseY = 0;
    bool hintsAllowed = true; // the frame turns the tag hint off where no levels show

signals:
    // The left button went down: a new selection starts.
    void selectionStarted();
    // The button came up: the selection is complete and turned round.
    void selectionMade();
    // The shown span was dragged (chLevScroll) or zoomed.
    void rangePanned();
    // The right button came up after a pan.
    void panFinished();
    void selectAllRequested();
    // A right press in the tag strip at a time (a tag there or not).
    void tagStripPressed(double time, QPoint globalPos);
    void afterDraw();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chLevMouseDown(QMouseEvent* event);
    void chLevMouseMove(QMouseEvent* event);
    void chLevMouseUp(QMouseEvent* event);
    void chLevMouseLeave();
    void chLevMouseWheel(QWheelEvent* event);
    void chLevKeyUp(QKeyEvent* event);
    void panTo(double x);
    void updateHint(double x, double y);
    double xPixelToValue(double x) const;

    // Each series' points and their envelope; a wide span draws the envelope.
    struct TSeriesData {
        QCPGraph* graph = nullptr;
        QSharedPointer<QCPDataContainer<QCPGraphData>> full;
        QSharedPointer<QCPDataContainer<QCPGraphData>> envelope;
    };
    void setSeriesData(QCPGraph* graph, const TLevelSeriesPoints& points);
    void chooseSeriesDetail();

    TProjectState& state_;
    std::vector<TSeriesData> seriesData_;
    bool panning_ = false;
    bool panAllowed_ = true;
    double panStartX_ = 0;
    TTimeRange panStartRange_;
};

} // namespace snv
