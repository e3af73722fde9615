/*
 * Shows one recorder's band levels as a spectrogram picture with time, band and level axes and a
 * colour strip, and writes those levels to a text file. Showing the window, picking a source or
 * colour map, editing a limit or resizing the box each calls drawSpectrogram. It drops any running
 * job and starts a background one that finds the recorder's level range, cached per recorder in
 * levelRanges_ for the showing, and colours the cells; pictureArrived then adds the labels on the
 * UI thread. updateFromCode_ keeps code-driven control changes from redrawing, and firstOpen_
 * seeds the limit edits from the first range found.
 */
#include "ui/analysis/Spectrogram2Form.h"

#include "analysis/BandSpectrogram.h"
#include "analysis/BandSpectrogramExport.h"
#include "analysis/BandSpectrogramLabels.h"
#include "analysis/BandStatistics.h"
#include "core/MessageBox.h"
#include "ui/analysis/AnalysisControls.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/BandSpectrogramBox.h"
#include "ui/analysis/BandWindowImages.h"
#include "ui/analysis/CalculatingOverlay.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/kit/HouseColours.h"
#include "ui/kit/MyCalloutPanel.h"
#include "ui/kit/UserDialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace snv {

namespace {

// Used both for the limit edits and the hover hint, always with the input's decimal separator.
QString oneDecimal(double v, char decimalSeparator)
{
    return QString::fromStdString(bandLevelText(v, decimalSeparator));
}

// The box of a label beside its tick at height y: a text line centred on the
// tick, moved down or up where it would stand out of the picture, so that
// the first and last labels are not cut.
QRectF labelBox(double left, double y, double width, double lineHeight, double pictureHeight)
{
    // With lineHeight 12 and pictureHeight 200, y 3 gives top clamp(-3, 0, 188) = 0 and y 198
    // gives 188; std::max keeps the upper bound no lower than 0, as std::clamp requires, when the
    // picture is shorter than a line.
    const double top = std::clamp(y - lineHeight / 2, 0.0, std::max(0.0, pictureHeight - lineHeight));
    return QRectF(left, top, width, lineHeight);
}

} // namespace

// What the worker hands over: the recorder's level range, the limits drawn
// with and the coloured cells; the labels are drawn on the UI thread.
struct TSpectrogram2Form::TComputed {
    std::string recorderId;
    // Empty when the recorder has no level in the selection; this is what levelRanges_ caches.
    std::optional<TBandLevelLimits> dataRange;
    // Derived from the typed texts and the range; without them the picture is left blank.
    std::optional<TBandLevelLimits> limits;
    TBandImage image;
    // The box size when the job started, so the labels are drawn for the size the cells were made
    // for.
    int W = 0;
    int H = 0;
    bool cancelled = false;
};

TSpectrogram2Form::TSpectrogram2Form(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : TAnalysisWindow(owner, messages, dialogs), colourMaps_(TColourMap::defaultColourMaps())
{
    setWindowTitle("Spectrogram");
    buildControls();
    resize(860, 528);
}

void TSpectrogram2Form::buildControls()
{
    cbHydrophones = new QComboBox(this);
    cbHydrophones->setObjectName("cbHydrophones");
    cbHydrophones->setMinimumWidth(160);
    lbWeighting = new QLabel("All Levels are Linear Weighting", this);
    QFont bold = lbWeighting->font();
    bold.setBold(true);
    lbWeighting->setFont(bold);
    auto* lyTop = new QHBoxLayout;
    lyTop->addWidget(new QLabel("Source", this));
    lyTop->addWidget(cbHydrophones);
    lyTop->addSpacing(30);
    lyTop->addWidget(lbWeighting);
    lyTop->addStretch();

    cbColorMap = new QComboBox(this);
    cbColorMap->setObjectName("cbColorMap");
    cbColorMap->setMinimumWidth(160);
    edMinLev = new QLineEdit(this);
    edMinLev->setObjectName("edMinLev");
    edMaxLev = new QLineEdit(this);
    edMaxLev->setObjectName("edMaxLev");
    edMinLev->setMaximumWidth(70);
    edMaxLev->setMaximumWidth(70);
    auto* lyControls = new QHBoxLayout;
    lyControls->addWidget(new QLabel("Color Map", this));
    lyControls->addWidget(cbColorMap);
    lyControls->addSpacing(30);
    lyControls->addWidget(new QLabel("Level (dB) Range", this));
    lyControls->addWidget(edMinLev);
    lyControls->addWidget(new QLabel("to", this));
    lyControls->addWidget(edMaxLev);
    lyControls->addStretch();

    lyScreenshot = new QWidget(this);
    lyScreenshot->setAutoFillBackground(true);
    QPalette white = lyScreenshot->palette();
    white.setColor(QPalette::Window, Qt::white);
    lyScreenshot->setPalette(white);
    // The box sits inside lyScreenshot, so an image saved from lyScreenshot includes the white
    // margins around it.
    pb = new TBandSpectrogramBox(lyScreenshot);
    pb->setObjectName("pb");
    auto* frame = new QVBoxLayout(lyScreenshot);
    frame->setContentsMargins(20, 5, 20, 20);
    frame->addWidget(pb);
    hint = new TMyCalloutPanel(pb);
    hint->hide();
    coverWithOverlay(*pb);

    btLevelsToFile = new QPushButton("Save Levels to File", this);
    btLevelsToFile->setObjectName("btLevelsToFile");
    btSaveImage = new QPushButton("Save to Image File", this);
    btSaveImage->setObjectName("btSaveImage");
    auto* lyBottom = new QHBoxLayout;
    lyBottom->addStretch();
    lyBottom->addWidget(btLevelsToFile);
    lyBottom->addWidget(btSaveImage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(lyTop);
    layout->addLayout(lyControls);
    layout->addWidget(lyScreenshot, 1);
    layout->addLayout(lyBottom);

    // Control changes made while code fills the boxes would each start a drawing; only user
    // changes redraw.
    const auto redrawUnlessFilling = [this] {
        if (!updateFromCode_)
            drawSpectrogram();
    };
    connect(cbHydrophones, &QComboBox::currentIndexChanged, this, redrawUnlessFilling);
    connect(cbColorMap, &QComboBox::currentIndexChanged, this, redrawUnlessFilling);
    connect(edMinLev, &QLineEdit::textChanged, this, redrawUnlessFilling);
    connect(edMaxLev, &QLineEdit::textChanged, this, redrawUnlessFilling);
    // A resize always redraws, since each picture is built for one exact box size.
    pb->onResize = [this] { drawSpectrogram(); };
    pb->onMouseMove = [this](double x, double y) { mouseMoved(x, y); };
    pb->onMouseLeave = [this] { hint->hide(); };
    connect(btSaveImage, &QPushButton::clicked, this,
            [this] { saveWidgetImage(*lyScreenshot, "Save Image", messages(), dialogs()); });
    connect(btLevelsToFile, &QPushButton::clicked, this, [this] { saveLevels(); });
}

void TSpectrogram2Form::inputChanged()
{
    // Filling the list does not draw; the first drawing waits for windowShown.
    updateFromCode_ = true;
    cbHydrophones->clear();
    for (const TAnalysisRecorder& recorder : input_.recorders)
        cbHydrophones->addItem(QString::fromStdString(recorder.id));
    updateFromCode_ = false;
}

void TSpectrogram2Form::windowShown()
{
    levelRanges_.clear(); // the levels may have changed since the last showing
    updateFromCode_ = true;
    // A single recorder, or none, leaves nothing to choose.
    cbHydrophones->setEnabled(cbHydrophones->count() > 1);
    cbHydrophones->setCurrentIndex(cbHydrophones->count() > 0 ? 0 : -1);
    fillColourMapBox(*cbColorMap, colourMaps_);
    updateFromCode_ = false;
    lbWeighting->setText(QString::fromStdString(bandSpectrogramWeightingText(input_.weighting)));
    // Applies the layout so pb has its final size before drawSpectrogram reads its width and
    // height.
    layout()->activate();
    drawSpectrogram();
}

const TPeriodLevels& TSpectrogram2Form::selectedPeriods() const
{
    // A static empty value, so the returned reference, and the pointer a job keeps to it, stay
    // valid.
    static const TPeriodLevels none;
    if (cbHydrophones->currentIndex() < 0)
        return none;
    const TPeriodLevels* found = input_.periodsOf(cbHydrophones->currentText().toStdString());
    return found ? *found : none;
}

const TThirdOctaveBands& TSpectrogram2Form::selectedBands() const
{
    static const TThirdOctaveBands none;
    const TAnalysisRecorder* recorder = input_.recorder(cbHydrophones->currentText().toStdString());
    return recorder ? recorder->bands : none;
}

const TColourMap& TSpectrogram2Form::selectedColourMap() const
{
    static const TColourMap none;
    // An unknown name falls back to a default-constructed map.
    const TColourMap* map = colourMaps_.find(cbColorMap->currentText().toStdString());
    return map ? *map : none;
}

void TSpectrogram2Form::drawSpectrogram()
{
    // Dropping first means a result from an older job never arrives after this drawing has
    // started.
    dropCalculation();
    hint->hide();
    const std::string id = cbHydrophones->currentText().toStdString();
    const TPeriodLevels* periods = &selectedPeriods();
    const int W = pb->width();
    const int H = pb->height();
    const TBandSpectrogramLayout layout{W, H};
    const auto knownRange = levelRanges_.find(id);
    const bool rangeKnown = knownRange != levelRanges_.end();
    // Nothing is drawn when there are no periods or bands, the box is too small, or the recorder's
    // range is already known to be empty.
    if (periods->empty() || periods->bandCount() == 0 || !layout.drawable() ||
        (rangeKnown && !knownRange->second)) {
        overlay().hide();
        pb->setPicture({});
        return;
    }
    // Going through every period for the level range takes long: until it is
    // known the old picture, which may be another recorder's, goes.
    if (!rangeKnown) {
        pb->setPicture({});
        overlay().showBusy("Calculating...");
    }
    // Unset means the worker must scan for the range; set holds the cached range, which the early
    // return above guarantees is not empty here.
    std::optional<std::optional<TBandLevelLimits>> range;
    if (rangeKnown)
        range = knownRange->second;
    // The levels stay as they are while the window is shown, and a new input
    // or closing waits for the job: the worker may read the periods in place.
    job().start<TComputed>(
        [periods, id, range, W, H, weights = bandWeights(selectedBands(), input_.weighting), map = selectedColourMap(),
         minText = edMinLev->text().toStdString(), maxText = edMaxLev->text().toStdString(),
         format = input_.format](const TWrappedBool& cancel, const TBackgroundJob::TProgress&) {
            TComputed c;
            c.recorderId = id;
            c.W = W;
            c.H = H;
            // The cancel flag is passed on so that the long scan can stop early when the job is
            // dropped.
            c.dataRange = range ? *range : bandSpectrogramLevelRange(*periods, &cancel);
            c.limits = bandSpectrogramLimits(minText, maxText, c.dataRange, format);
            // A recorder without a single level in the selection shows
            // nothing, even with limits typed in.
            if (c.dataRange && c.limits && !cancel.isSet()) {
                const TBandSpectrogramLayout layout{W, H};
                // The cells fill only the layout's image area; the margins are left for the labels
                // drawn later.
                c.image = bandSpectrogramImage(*periods, weights, map, *c.limits, layout.imageWidth(),
                                               layout.imageHeight());
            }
            // Checked last, so that a cancel arriving during the colouring also counts.
            c.cancelled = cancel.isSet();
            return c;
        },
        [this](TComputed& computed) { pictureArrived(computed); });
}

void TSpectrogram2Form::pictureArrived(TComputed& computed)
{
    // The overlay goes away even for a cancelled job.
    overlay().hide();
    if (computed.cancelled)
        return;
    // Empty ranges are cached too, so a redraw of such a recorder returns early instead of
    // scanning again.
    levelRanges_[computed.recorderId] = computed.dataRange;
    if (firstOpen_ && computed.dataRange) {
        // The limits start as the data's range, which they equal already.
        updateFromCode_ = true;
        edMinLev->setText(oneDecimal(computed.dataRange->min, input_.format.decimalSeparator));
        edMaxLev->setText(oneDecimal(computed.dataRange->max, input_.format.decimalSeparator));
        updateFromCode_ = false;
        firstOpen_ = false;
    }
    // A recorder without levels, or limits that could not be formed, shows a blank box.
    if (computed.image.empty() || !computed.limits)
        pb->setPicture({});
    else
        pb->setPicture(picture(computed.image, *computed.limits, computed.W, computed.H));
    emit calculationCompleted();
}

QImage TSpectrogram2Form::picture(const TBandImage& image, TBandLevelLimits limits, int W, int H) const
{
    const TBandSpectrogramLayout layout{W, H};
    const TColourMap& map = selectedColourMap();
    const TThirdOctaveBands& shown = selectedBands();
    // The picture is the size of the whole box: cells, axes, strip and level scale.
    QImage result(W, H, QImage::Format_ARGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(TBandSpectrogramLayout::imageLeft, 0, toQImage(image));
    QFont small = font();
    small.setPointSizeF(8);
    painter.setFont(small);
    const QColor labelColour = argbColour(bandLabelColour);
    painter.setPen(labelColour);
    // Time labels are centred on their positions in the bottom 30 pixels, each with a tick from H
    // - 30 to H - 24.
    for (const TBandAxisLabel& label : bandSpectrogramTimeLabels(input_.timeRange, layout, input_.format)) {
        const QString text = QString::fromStdString(label.text);
        const int w = painter.fontMetrics().horizontalAdvance(text);
        painter.drawText(QRectF(label.pos - w / 2.0, H - 30, w, 30), Qt::AlignCenter | Qt::TextDontClip, text);
        painter.drawLine(QPointF(label.pos, H - 30), QPointF(label.pos, H - 24));
    }
    const double lineHeight = painter.fontMetrics().height();
    // Band labels go in the left column, from x 20 with a width of 55, and their ticks run from 54
    // to the image's edge.
    for (const TBandAxisLabel& label : bandSpectrogramBandLabels(shown, layout)) {
        painter.drawText(labelBox(20, label.pos, 55, lineHeight, H), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                         QString::fromStdString(label.text));
        // Qt draws a line's last pixel: the tick ends where the image begins.
        painter.drawLine(QPointF(54, label.pos), QPointF(TBandSpectrogramLayout::imageLeft - 1, label.pos));
    }
    // One colour per pixel row, each drawn as a 5 pixel line from W - 50 to W - 45.
    const std::vector<TAlphaColor> strip = bandSpectrogramColourStrip(map, layout);
    for (std::size_t y = 0; y < strip.size(); ++y) {
        painter.setPen(argbColour(strip[y]));
        painter.drawLine(QPointF(W - 50, double(y)), QPointF(W - 45, double(y)));
    }
    painter.setPen(argbColour(bandLevelLabelColour));
    // Level labels start at W - 35, right of their ticks, which run from W - 45 to W - 39.
    for (const TBandAxisLabel& label : bandSpectrogramLevelScale(limits, layout).labels) {
        painter.drawText(labelBox(W - 35, label.pos, 60, lineHeight, H),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, QString::fromStdString(label.text));
        painter.drawLine(QPointF(W - 45, label.pos), QPointF(W - 39, label.pos));
    }
    return result;
}

QString TSpectrogram2Form::hoverText(double x, double y) const
{
    // Uses the current periods and box size, so it matches the picture only once the picture for
    // that size has arrived.
    const auto level = bandSpectrogramHoverLevel(selectedPeriods(), TBandSpectrogramLayout{pb->width(), pb->height()},
                                                 x, y);
    // Empty when there is no level under the point; mouseMoved then leaves the hint hidden.
    return level ? oneDecimal(*level, input_.format.decimalSeparator) : QString();
}

void TSpectrogram2Form::mouseMoved(double x, double y)
{
    hint->hide();
    const QString text = hoverText(x, y);
    if (!text.isEmpty())
        hint->setWith(text, QString(), QString(), x, y);
}

void TSpectrogram2Form::saveLevels()
{
    const TPeriodLevels& periods = selectedPeriods();
    // With no levels there is nothing to write, so no file is asked for.
    if (periods.empty() || periods.bandCount() == 0)
        return;
    TFileDialogSpec spec;
    spec.title = "Save Levels";
    spec.filter = "Text files|*.txt|All files|*.*";
    spec.defaultExt = "txt";
    spec.overwritePrompt = true;
    // Empty when the file choice is cancelled.
    const std::optional<std::string> fileName = dialogs().saveFileName(spec);
    if (!fileName)
        return;
    // A month of periods makes a file of some hundred megabytes: written away
    // from the UI thread, with the window disabled meanwhile.
    setEnabled(false);
    try {
        // periods, fileName and input_ are captured by reference, which relies on
        // runJobOffUIThread returning only after the write has finished; an exception from the
        // write reaches the catch below.
        runJobOffUIThread([&, id = cbHydrophones->currentText().toStdString(), shown = selectedBands(),
                           format = input_.format] {
            writeBandSpectrogramLevels(*fileName, id, input_.weighting, shown, periods, input_.timeRange, format);
        });
        setEnabled(true);
    } catch (const std::exception& e) {
        // The window is enabled again on both paths before the error is shown.
        setEnabled(true);
        messages().showError(e.what());
    }
}

} // namespace snv
