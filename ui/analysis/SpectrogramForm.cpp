/*
 * Builds and drives the FFT spectrogram window: lyScreenshot holds two rows of controls over a
 * white chart with the paint box, and a bottom row holds the log-frequency box and the save
 * buttons. inputChanged takes the results and lists the recorders, and windowShown fills the limit
 * edits once, selects the first recorder and draws. Combo changes, limit edits, the log box and
 * paint box resizes all lead to drawSpectrogram, which checks the limits, renders the picture on
 * the UI thread and paints the axis labels into it. updateFromCode_ stops the combos and edits
 * from redrawing while windowShown sets them.
 */
#include "ui/analysis/SpectrogramForm.h"

#include "analysis/FFTSpectrogramExport.h"
#include "core/Errors.h"
#include "core/FormatSettings.h"
#include "core/MessageBox.h"
#include "ui/analysis/AnalysisControls.h"
#include "ui/analysis/BackgroundJob.h"
#include "ui/analysis/FFTDensityPicture.h"
#include "ui/analysis/FFTSpectrogramPaintBox.h"
#include "ui/analysis/SpectrogramEditNumber.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/kit/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace snv {

namespace {

// The unit of the levels, written under the level scale.
QString levelUnit(TMedium medium)
{
    // Air levels use a 20 µPa²/Hz reference and every other medium uses 1 µPa²/Hz; the line break
    // puts the reference under "dB re".
    return medium == TMedium::Air ? "dB re\n20 µPa²/Hz" : "dB re\n1 µPa²/Hz";
}

// A right-aligned edit, fixed at 70 pixels, for one limit; each of the four limit edits comes from
// here.
QLineEdit* limitEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(70);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

// Only lyScreenshot is grabbed for a saved image, so the image shows the top controls and the
// chart but not the bottom row.
TSpectrogramForm::TSpectrogramForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : TAnalysisWindow(owner, messages, dialogs), colourMaps_(TColourMap::defaultColourMaps())
{
    setWindowTitle("Spectrogram");
    resize(860, 528);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    lyScreenshot = new QWidget(this);
    lyScreenshot->setAutoFillBackground(true);
    auto* screenshotLayout = new QVBoxLayout(lyScreenshot);
    screenshotLayout->setContentsMargins(0, 0, 0, 0);
    // makeTopRows parents its panel to lyScreenshot, so it must run after lyScreenshot is created.
    screenshotLayout->addWidget(makeTopRows());
    pb = new TFFTSpectrogramPaintBox(lyScreenshot);
    pb->setObjectName("pb");
    auto* chart = new QWidget(lyScreenshot);
    chart->setAutoFillBackground(true);
    chart->setPalette(QPalette(Qt::white));
    auto* chartLayout = new QVBoxLayout(chart);
    chartLayout->setContentsMargins(20, 5, 20, 20);
    chartLayout->addWidget(pb);
    screenshotLayout->addWidget(chart, 1);
    layout->addWidget(lyScreenshot, 1);
    layout->addWidget(makeBottomRow());

    // A resize redraws because the picture is rendered at the paint box's exact pixel size.
    connect(pb, &TFFTSpectrogramPaintBox::resized, this, &TSpectrogramForm::drawSpectrogram);
    // Index changes made while windowShown fills the boxes are ignored; windowShown draws once
    // when it finishes.
    connect(cbHydrophones, &QComboBox::currentIndexChanged, this, [this] {
        if (!updateFromCode_)
            drawSpectrogram();
    });
    connect(cbColorMap, &QComboBox::currentIndexChanged, this, [this] {
        if (!updateFromCode_)
            drawSpectrogram();
    });
    connect(cbLogFreq, &QCheckBox::toggled, this, &TSpectrogramForm::drawSpectrogram);
    // Every keystroke in any limit edit redraws, unless the text is being set by the code.
    for (QLineEdit* edit : {edMinF, edMaxF, edMinLev, edMaxLev})
        connect(edit, &QLineEdit::textChanged, this, &TSpectrogramForm::limitsChanged);
    connect(btLevelsToFile, &QPushButton::clicked, this, &TSpectrogramForm::levelsToFileClick);
    connect(btSaveImage, &QPushButton::clicked, this, &TSpectrogramForm::saveImageClick);
}

QWidget* TSpectrogramForm::makeTopRows()
{
    auto* panel = new QWidget(lyScreenshot);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(60, 0, 60, 0);
    auto* top = new QHBoxLayout;
    // addSourceControls supplies the recorder combo and the weighting label.
    const TSourceControls source = addSourceControls(*top, panel);
    cbHydrophones = source.hydrophones;
    lbWeighting = source.weighting;
    top->addStretch(1);
    top->addSpacing(16);
    top->addWidget(fixedWidthLabel("Frequency (Hz) Range", panel));
    edMinF = limitEdit("edMinF", panel);
    top->addWidget(edMinF);
    top->addWidget(fixedWidthLabel("to", panel));
    edMaxF = limitEdit("edMaxF", panel);
    top->addWidget(edMaxF);
    rows->addLayout(top);

    auto* controls = new QHBoxLayout;
    controls->addWidget(fixedWidthLabel("Color Map", panel));
    cbColorMap = fixedWidthCombo(panel);
    cbColorMap->setObjectName("cbColorMap");
    cbColorMap->setMinimumContentsLength(12);
    controls->addWidget(cbColorMap);
    controls->addStretch(1);
    controls->addWidget(fixedWidthLabel("Level (dB) Range", panel));
    edMinLev = limitEdit("edMinLev", panel);
    controls->addWidget(edMinLev);
    controls->addWidget(fixedWidthLabel("to", panel));
    edMaxLev = limitEdit("edMaxLev", panel);
    controls->addWidget(edMaxLev);
    rows->addLayout(controls);
    return panel;
}

QWidget* TSpectrogramForm::makeBottomRow()
{
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(60, 0, 60, 0);
    cbLogFreq = new QCheckBox("Log frequency", panel);
    cbLogFreq->setObjectName("cbLogFreq");
    cbLogFreq->setChecked(true);
    btLevelsToFile = new QPushButton("Save Levels to File", panel);
    btLevelsToFile->setObjectName("btLevelsToFile");
    btSaveImage = new QPushButton("Save Image to File", panel);
    btSaveImage->setObjectName("btSaveImage");
    row->addWidget(cbLogFreq);
    row->addStretch(1);
    row->addWidget(btLevelsToFile);
    row->addWidget(btSaveImage);
    return panel;
}

// ---- input and showing -------------------------------------------------------------

void TSpectrogramForm::setResults(TFFTResultSetPtr results)
{
    // Only a visible window redraws here; a hidden one draws when it is shown. A null result set
    // leaves selectedTrace null, so the drawing is emptied.
    results_ = std::move(results);
    if (isVisible())
        drawSpectrogram();
}

void TSpectrogramForm::inputChanged()
{
    // The results are taken out of the input, so they live in results_ from now on.
    results_ = std::move(input_.results);
    // Without the blocker, clearing and refilling the list would emit index changes and redraw
    // from a half-built list.
    const QSignalBlocker blocker(cbHydrophones);
    cbHydrophones->clear();
    for (const std::string& id : input_.recorderIds)
        cbHydrophones->addItem(QString::fromStdString(id));
}

void TSpectrogramForm::windowShown()
{
    updateFromCode_ = true;
    // The edits are filled only on the first showing, from the first listed recorder the results
    // contain. If no recorder is found, firstOpen_ stays true and the next showing tries again.
    // Later showings keep whatever the user typed.
    if (firstOpen_ && results_) {
        for (int i = 0; i < cbHydrophones->count(); ++i) {
            const TFFTTraceResult* trace = results_->find(cbHydrophones->itemText(i).toStdString());
            if (!trace)
                continue;
            const TSpectrogramEditTexts texts = spectrogramInitialEditTexts(*trace, input_.format);
            edMinF->setText(QString::fromStdString(texts.minF));
            edMaxF->setText(QString::fromStdString(texts.maxF));
            edMinLev->setText(QString::fromStdString(texts.minLev));
            edMaxLev->setText(QString::fromStdString(texts.maxLev));
            firstOpen_ = false;
            break;
        }
    }
    // With one recorder or none there is nothing to choose.
    cbHydrophones->setEnabled(cbHydrophones->count() > 1);
    if (cbHydrophones->count() > 0)
        cbHydrophones->setCurrentIndex(0);
    fillColourMapBox(*cbColorMap, colourMaps_);
    lbWeighting->setText("Linear weighting");
    updateFromCode_ = false;
    // One draw after every control is set, now that the guard is off.
    drawSpectrogram();
}

// ---- drawing --------------------------------------------------------------------------

const TFFTTraceResult* TSpectrogramForm::selectedTrace() const
{
    // Null when there are no results, no selection, the recorder is missing from the results, or
    // its trace has no levels.
    if (!results_ || cbHydrophones->currentIndex() < 0)
        return nullptr;
    const TFFTTraceResult* trace = results_->find(cbHydrophones->currentText().toStdString());
    return trace && !trace->levels.empty() ? trace : nullptr;
}

std::optional<double> TSpectrogramForm::editNumber(const QLineEdit& edit) const
{
    return spectrogramEditNumber(edit.text().toStdString(), input_.format.decimalSeparator);
}

std::optional<TFrequencyLimits> TSpectrogramForm::frequencyLimits(const TFFTTraceResult& trace)
{
    // When spectrogramFrequencyLimits reports that it adjusted the maximum, the edit is rewritten
    // to half the sample rate, rounded; for example, fs 44100 shows "22050". The blocker keeps
    // that rewrite from calling limitsChanged and redrawing inside a draw.
    std::optional<TFrequencyLimits> f = spectrogramFrequencyLimits(editNumber(*edMinF), editNumber(*edMaxF), trace.fs);
    if (f && f->maxAdjusted) {
        const QSignalBlocker blocker(edMaxF);
        edMaxF->setText(QString::number(static_cast<long long>(std::nearbyint(trace.fs / 2))));
    }
    return f;
}

const TColourMap& TSpectrogramForm::chosenColourMap() const
{
    if (const TColourMap* map = colourMaps_.find(cbColorMap->currentText().toStdString()))
        return *map;
    // Used when the combo text names no map in colourMaps_. The default set's "ROYGBIV" map is
    // built once, on first use.
    static const TColourMap fallback = *TColourMap::defaultColourMaps().find("ROYGBIV");
    return fallback;
}

void TSpectrogramForm::limitsChanged()
{
    if (!updateFromCode_)
        drawSpectrogram();
}

void TSpectrogramForm::drawSpectrogram()
{
    // Cleared first so drawnTrace is null whenever any step below returns early.
    drawn_ = nullptr;
    const TFFTTraceResult* trace = selectedTrace();
    // The level limits are checked before the frequency limits, so frequencyLimits, which may
    // rewrite edMaxF, runs only when the levels are valid.
    const std::optional<TLevelLimits> levels =
        trace ? spectrogramLevelLimits(editNumber(*edMinLev), editNumber(*edMaxLev), *trace) : std::nullopt;
    const std::optional<TFrequencyLimits> f = trace && levels ? frequencyLimits(*trace) : std::nullopt;
    // An empty picture is shown when there is no trace or the level or frequency limits are
    // invalid.
    if (!f) {
        pb->setPicture(QImage()); // nothing of another recorder or setting stays
        return;
    }
    const TArgbImage picture = fftSpectrogramImage(*trace, *f, *levels, chosenColourMap(), pb->width(), pb->height(),
                                                   cbLogFreq->isChecked(), input_.format);
    // A zero-width result, for example from a paint box too small to draw in, is shown as empty.
    if (picture.width < 1) {
        pb->setPicture(QImage());
        return;
    }
    QImage image = argbQImage(picture);
    drawLabels(image, *f, *levels, *trace);
    pb->setPicture(std::move(image));
    drawn_ = trace;
}

void TSpectrogramForm::drawLabels(QImage& image, const TFrequencyLimits& f, const TLevelLimits& levels,
                                  const TFFTTraceResult& trace) const
{
    const int W = image.width();
    const int H = image.height();
    // The bottom 30 pixels hold the time labels, and h is the plot height the frequency and level
    // labels are placed against; for example, H 400 gives h 370.
    const int h = H - 30;
    QPainter painter(&image);
    painter.setPen(QColor::fromRgba(spectrogramTextColour));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    const int flags = Qt::AlignVCenter | Qt::TextDontClip;
    const bool logFreq = cbLogFreq->isChecked();
    const std::vector<TAxisLabel> freqs =
        logFreq ? logFrequencyLabels(f.fMin, f.fMax, h) : linFrequencyLabels(f.fMin, f.fMax, h);
    // Frequency labels are right-aligned in a 51-pixel column at the left, each centred vertically
    // on its position by a 10-pixel-high box.
    for (const TAxisLabel& label : freqs)
        painter.drawText(QRectF(0, label.pos - 5, 51, 10), flags | Qt::AlignRight,
                         QString::fromStdString(label.text));
    // Level labels start 35 pixels from the right edge, beside the level scale.
    for (const TAxisLabel& label : levelScaleLabels(levels, h))
        painter.drawText(QRectF(W - 35, label.pos - 5, 60, 10), flags | Qt::AlignLeft,
                         QString::fromStdString(label.text));
    QFont small = font;
    small.setPixelSize(10);
    painter.setFont(small);
    // The unit sits in the bottom-right corner, below the plot height and under the level scale.
    painter.drawText(QRectF(W - 58, h + 4, 58, 26), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                     levelUnit(input_.medium));
    // Rotating by -90 degrees about (0, h/2) makes a box centred there read from bottom to top.
    painter.save(); // the frequency axis title, upwards along the left edge
    painter.translate(0, h / 2.0);
    painter.rotate(-90);
    painter.drawText(QRectF(-h / 2.0, 0, h, 12), Qt::AlignHCenter | Qt::AlignTop, "Frequency (Hz)");
    painter.restore();
    painter.setFont(font);
    // The trace's own time range is used when it has one; otherwise the input's range is used.
    const TTimeRange& range = trace.timeRange.exists() ? trace.timeRange : input_.timeRange;
    // Each time label is centred on its position in a 200-pixel box below the plot.
    for (const TAxisLabel& label : spectrogramTimeLabels(range, W, input_.format))
        painter.drawText(QRectF(label.pos - 100, h + 6, 200, 24), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                         QString::fromStdString(label.text));
}

// ---- outputs ---------------------------------------------------------------------------

void TSpectrogramForm::levelsToFileClick()
{
    const TFFTTraceResult* trace = selectedTrace();
    if (!trace)
        return;
    TFileDialogSpec spec;
    spec.title = "Save Levels to File";
    spec.filter = "Text files|*.txt|All files|*.*";
    spec.defaultExt = "txt";
    spec.overwritePrompt = true;
    // The file is asked for first; frequencyLimits may then rewrite edMaxF before the export.
    const std::optional<std::string> file = dialogs().saveFileName(spec);
    if (!file)
        return;
    const std::optional<TFrequencyLimits> f = frequencyLimits(*trace);
    if (!f)
        return;
    const TFFTResultSetPtr results = results_; // kept alive while the export runs
    // The window stays disabled while the export runs, so no control change redraws it or starts a
    // second export. It is enabled again after success or after a reported EFileError.
    setEnabled(false);
    try {
        runJobOffUIThread([&] {
            // Writes the selected trace within the frequency limits, using the result set's
            // settings and the input's number format.
            exportFFTSpectrogram(*file, results->settings, *trace, *f, input_.format);
        });
    } catch (const EFileError& e) {
        messages().showError(e.what());
    }
    setEnabled(true);
}

void TSpectrogramForm::saveImageClick()
{
    // Saves lyScreenshot: the controls and the chart, without the bottom row.
    saveWidgetImage(*lyScreenshot, "Save Image to File", messages(), dialogs());
}

} // namespace snv
