#pragma once

#include "core/ColourMap.h"
#include "core/TimeRange.h"
#include "recordings/SpectrogramImage.h"
#include "recordings/SpectrogramParams.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCPAxisRect;
class QCPItemRect;
class QCustomPlot;
class QMouseEvent;
class QTimer;
class QWheelEvent;

namespace snv {

class IProgress;
class THydrophone;
class THydrophones;
class TMyCalloutPanel;
class TWeighting;

// The band spectrogram of one recorder under the level chart: time left to
// right over the shown range, the third-octave bands bottom to top, each
// cell the recorder's band level plus the weighting, coloured between the
// lowest and highest weighted levels of the recording, with the colour
// scale and its levels at the right.  The user selects a time range with
// the left button, pans with the right, zooms with the wheel, and asks for
// the tag menu with a right click along the top edge.
//
// The frame owns the state; the view holds what it draws from.  Wiring:
//   setRecorders(&hydrophones)            once, and after the project changes
//   loadSpectrogram(phone, &progress)     after the level chart is rebuilt or
//                                         another recorder is picked (nullptr: none),
//                                         behind the processing panel reading
//                                         "Loading Spectrogram Data" (no Cancel)
//   setDisplayTimeRange(displayTimeRange) after every change of the shown range
//   setSelection(currentSelection)        after every change of the selection
//   setWeighting(weighting)               after the weighting changes
//   setColourMap(map)                     the "ROYGBIV" map of the frame's maps
//   clear()                               on the frame's Clear
// and the signals back: timeSelected -> the selection refresh;
// selectionChanging -> the level chart's shading while dragging;
// displayRangeChanged -> the level chart's bottom axis; selectAllRequested
// -> chartsSelectAll; tagMenuRequested -> the tag menu.
//
// Drawing is cheap (a few milliseconds) but panning asks for it often: a
// change of the shown range redraws at once when the last drawing is 100 ms
// old, and a 200 ms timer draws whatever range was left undrawn.  A drawing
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
    // Added to every band level (not owned; nullptr: none).  Recolours.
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

    QCustomPlot* chSpectrogram;
    QCPAxisRect* colourBarRect; // the colour scale with its level axis
    QCPItemRect* selectionShade;
    TMyCalloutPanel* hint;
    QTimer* tmUIUpdate;

signals:
    // The user dragged a selection with the left button and let go: start
    // before end.  A click without a drag gives a range of no length.
    void timeSelected(snv::TTimeRange selection);
    // The selection while the left button is held, as dragged.
    void selectionChanging(snv::TTimeRange selection);
    // The shown range after a wheel turn or a pan.
    void displayRangeChanged(snv::TTimeRange range);
    // Ctrl+A.
    void selectAllRequested();
    // A right click within 10 pixels of the top of the image over a tag.
    void tagMenuRequested(double time, QPoint globalPos);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createChart();
    void onMousePress(QMouseEvent* event);
    void onMouseMove(QMouseEvent* event);
    void onMouseRelease(QMouseEvent* event);
    void onWheel(QWheelEvent* event);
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

    const THydrophones* hydrophones_ = nullptr;
    const TWeighting* weighting_ = nullptr;
    TSpectrogramParams params_;
    TTimeRange displayTimeRange_;
    TTimeRange drawnTimeRange_;
    TTimeRange selection_;
    bool selecting_ = false;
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
