#pragma once

#include "core/ColourMap.h"
#include "core/TimeRange.h"
#include "dsp/Weighting.h"
#include "recordings/SpectrogramImage.h"
#include "recordings/SpectrogramParams.h"
#include "ui/project/ProjectState.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCPAxisRect;
class QCPItemRect;
class QCustomPlot;
class QMouseEvent;
class QTimer;
class QWheelEvent;

namespace snv {

class ILongSteps;
class IProgress;
class THydrophone;
class THydrophones;
class TMyCalloutPanel;

// The band spectrogram of one recorder under the level chart: time left to
// right over the shown range, the third-octave bands bottom to top, each
// cell the recorder's band level plus the weighting, coloured between the
// lowest and highest weighted levels of the recording, with the colour
// scale and its levels at the right.  The user selects a time range with
// the left button, pans with the right, zooms with the wheel, and asks for
// the tag menu with a right click along the top edge.
//
// In a project frame the view follows the project state (connectTo): the
// spectrogram recorder's cache is loaded when the recorders change or
// another recorder is picked, behind the processing panel reading "Loading
// Spectrogram Data" (no Cancel); the shown range, the selection and the
// weighting come from the state, and what the user does on the image goes
// back to it.  On its own (its tests) it is fed through the setters:
//   setRecorders, loadSpectrogram(phone, &progress), setDisplayTimeRange,
//   setSelection, setWeighting, setColourMap, clear
// and reports through its signals.
//
// Drawing is cheap (a few milliseconds) but panning asks for it often: a
// change of the shown range redraws at once when the last drawing ended 100 ms
// ago or more, and a 200 ms timer draws whatever range was left undrawn.  A drawing
// never asks for another.  While hidden nothing is drawn; showing draws.
// The frequency labels that stand apart on an axis of pixelsPerBand pixels
// per band with text lines lineHeight high: every label when they have the
// room, else every second, third ... from the lowest, so that no two touch.
std::vector<TSpectrogramAxisLabel> spacedFrequencyLabels(const std::vector<TSpectrogramAxisLabel>& labels,
                                                         double pixelsPerBand, double lineHeight);

class TSpectrogramView : public QWidget {
    Q_OBJECT
public:
    explicit TSpectrogramView(QWidget* parent = nullptr);
    ~TSpectrogramView() override;

    // Follows the state and writes the user's selection, shown range and
    // Ctrl+A to it; the tag menu stays with tagMenuRequested.  The state
    // and the steps must outlive the view.
    void connectTo(TProjectState& state, ILongSteps& steps);

    // The project's recorders (not owned; nullptr: none).  The mouse does
    // nothing while no recorder is calibrated; tags under the mouse come from
    // them.  Does not load a recorder.
    void setRecorders(const THydrophones* hydrophones);
    // Loads the cache of a recorder of the recorders set (nullptr: none, and
    // nothing is drawn), then draws.  The shown range becomes the project
    // span.  progress (may be nullptr) gets the rows loaded.
    void loadSpectrogram(const THydrophone* recorder, IProgress* progress);
    void setDisplayTimeRange(const TTimeRange& range);
    void setSelection(const TTimeRange& selection);
    // Added to every band level (a copy is kept; nullptr: none).  Recolours.
    void setWeighting(const TWeighting* weighting);
    // The map of the image and the scale (not owned).  Recolours.
    void setColourMap(const TColourMap* colourMap);
    // Forgets the loaded recorder: the image shows no data.
    void clear();

    const TTimeRange& displayTimeRange() const { return displayTimeRange_; }
    const TTimeRange& selection() const { return selection_; }
    // The loaded cache and ranges, for the frame's reading.
    const TSpectrogramParams& spectrogramParams() const { return params_; }
    // Lays out the axes and paints the image now.
    void drawSpectrogram();
    // Drawings so far, and image paintings among them: for tests.
    int drawCount() const { return drawCount_; }
    int paintCount() const { return paintCount_; }
    // The plot, for the frame to line the level chart up with it.
    QCustomPlot& plot() { return *chSpectrogram; }

signals:
    // The user dragged a selection with the left button and let go: start
    // before end.  A click without a drag gives a range of no length.
    void timeSelected(snv::TTimeRange selection);
    // The selection while the left button is held, as dragged.
    void selectionChanging(snv::TTimeRange selection);
    // The drag ended without a selection made (its release lost, the view
    // hidden or the focus gone): the selection is the one before it again.
    void selectionAbandoned();
    // The shown range after a wheel turn or a pan.
    void displayRangeChanged(snv::TTimeRange range);
    // Ctrl+A.
    void selectAllRequested();
    // A right click within 10 pixels of the top of the image over a tag.
    void tagMenuRequested(double time, QPoint globalPos);
    // A recorder's cache was loaded (an empty id: none).
    void spectrogramLoaded(const QString& recorderId);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCustomPlot* chSpectrogram;
    QCPAxisRect* colourBarRect; // the colour scale with its level axis
    QCPItemRect* selectionShade;
    TMyCalloutPanel* hint;
    QTimer* tmUIUpdate;

    // The user's numbers and date-times, from the project's settings.
    TFormatSettings format_;
    void createChart();
    void onMousePress(QMouseEvent* event);
    void onMouseMove(QMouseEvent* event);
    void onMouseRelease(QMouseEvent* event);
    void onWheel(QWheelEvent* event);
    void abandonDrag();
    void onTimer();
    // Paints the image and the scale for the laid-out plot when anything
    // they show changed; run between layout and drawing of every replot.
    void paintImages();
    void showSelection();
    // The frequency labels that fit the plot's height; true when they changed.
    bool setFrequencyLabels();
    void showHint(double x, double y);
    void setShownRange(const TTimeRange& range);
    double timeAtX(double x) const;
    bool anyCalibrated() const;
    // The state's spectrogram recorder is loaded, again when forced (its
    // levels or calibration changed).
    void followSpectrogramRecorder(TProjectState& state, ILongSteps& steps, bool force);

    const THydrophones* hydrophones_ = nullptr;
    std::optional<TWeighting> weighting_;
    std::string loadedRecorder_; // the id of the recorder whose cache is loaded
    TSpectrogramParams params_;
    TTimeRange displayTimeRange_;
    TTimeRange drawnTimeRange_;
    TTimeRange selection_;
    bool selecting_ = false;
    TTimeRange selectionBeforeDrag_;
    bool panning_ = false;
    double panStartX_ = 0;
    TTimeRange panStartRange_;
    std::int64_t lastDrawMillis_ = 0;
    bool imageStale_ = true;
    QSize imageSize_;
    QSize barSize_;
    std::vector<std::uint32_t> pixels_;
    int drawCount_ = 0;
    int paintCount_ = 0;
};

} // namespace snv
