/*
 * Builds the analysis set-up tool dialog: sampling interval, high- and low-pass filters with their
 * orders, minimum FFT lines per band, and event detection, each group a widget with its own form
 * layout. setValues loads options and event settings into the controls, and analysisOptions and
 * eventSettings read them back. Checkbox toggles go through updateLinkedControls to enable the
 * dependent controls. FormCreate hides the minimum-lines and event groups and sizes the dialog to
 * what stays visible; the bands checkbox and Cancel button are hidden as well.
 */
#include "ui/dialogs/AnalysisOptionsForm.h"

#include "core/Helper.h"
#include "dsp/DSP.h"
#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/EvenSpinBox.h"
#include "ui/dialogs/ExactNumberBox.h"
#include "ui/dialogs/NumberBox.h"
#include "ui/dialogs/PeriodBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace snv {

namespace {

// With keyboard tracking off, the value is not reported while the user is still typing.
QDoubleSpinBox* optionNumberBox(QWidget* parent, double minimum, double maximum, int decimals)
{
    auto* box = new TNumberBox(parent);
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    box->setKeyboardTracking(false);
    return box;
}

// Orders up to what the level computation's Butterworth design accepts.
TEvenSpinBox* orderBox(QWidget* parent)
{
    // The range runs from 2 up to TDSP::maxButterworthOrder.
    auto* box = new TEvenSpinBox(parent);
    box->setRange(2, TDSP::maxButterworthOrder);
    return box;
}

QFormLayout* formLayout(QWidget* widget)
{
    auto* layout = new QFormLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Fields stretch with the dialog's width.
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return layout;
}

int wholeNumber(double value)
{
    // Spin-box values are doubles here, so they are rounded before the cast; 3.9999 becomes 4
    // rather than being truncated to 3.
    return static_cast<int>(roundHalfEven(value));
}

} // namespace

TAnalysisOptionsForm::TAnalysisOptionsForm(QWidget* owner)
    : QDialog(owner, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Set up"));

    lySamplingInterval = new QWidget(this);
    // A period from the settings file or the frame reads back identical.
    nbPeriod = new TPeriodBox(lySamplingInterval);
    nbPeriod->setKeyboardTracking(false);
    formLayout(lySamplingInterval)->addRow(QStringLiteral("LVX Sampling Interval (secs)"), nbPeriod);

    lyFilterSettings = new QWidget(this);
    auto* filters = formLayout(lyFilterSettings);
    lbSignalFilter = new QLabel(QStringLiteral(" Filter Settings"), lyFilterSettings);
    QFont heading = lbSignalFilter->font();
    heading.setBold(true);
    lbSignalFilter->setFont(heading);
    filters->addRow(lbSignalFilter);
    cbHighPass = new QCheckBox(QStringLiteral("High-pass Corner Freq (Hz)"), lyFilterSettings);
    // High-pass corners go from 1 to 100000 Hz and low-pass corners from 0 to 1000000 Hz, both
    // with two decimals.
    nbHighPass = optionNumberBox(lyFilterSettings, 1, 100000, 2);
    filters->addRow(cbHighPass, nbHighPass);
    sbHPFilterOrder = orderBox(lyFilterSettings);
    filters->addRow(QStringLiteral("Butterworth Filter Order"), sbHPFilterOrder);
    cbLowPass = new QCheckBox(QStringLiteral("Low-pass Corner Freq (Hz)"), lyFilterSettings);
    nbLowPass = optionNumberBox(lyFilterSettings, 0, 1000000, 2);
    filters->addRow(cbLowPass, nbLowPass);
    sbLPFilterOrder = orderBox(lyFilterSettings);
    filters->addRow(QStringLiteral("Butterworth Filter Order"), sbLPFilterOrder);

    lyMinFFTLinesPerBand = new QWidget(this);
    nbMinFFTLinesInBand = new TWholeNumberBox(lyMinFFTLinesPerBand);
    nbMinFFTLinesInBand->setRange(1, 99);
    formLayout(lyMinFFTLinesPerBand)->addRow(QStringLiteral("Minimum FFT Lines Per Band"), nbMinFFTLinesInBand);

    lyEvent = new QWidget(this);
    auto* events = formLayout(lyEvent);
    cbEnableEventDetection = new QCheckBox(QStringLiteral("Event Detection"), lyEvent);
    events->addRow(cbEnableEventDetection);
    cbTriggerSlope = new QComboBox(lyEvent);
    // setValues selects items by casting the enum to int, and eventSettings maps index 1 to
    // Falling, so this item order has to match those numbers.
    cbTriggerSlope->addItems({QStringLiteral("Rising"), QStringLiteral("Falling")});
    events->addRow(QStringLiteral("Rising or Falling Level"), cbTriggerSlope);
    nbDetectionThreshold = optionNumberBox(lyEvent, 1, 100000, 1);
    events->addRow(QStringLiteral("Minimum Level (dB)"), nbDetectionThreshold);
    nbDetectionSlope = optionNumberBox(lyEvent, 1, 100000, 1);
    events->addRow(QStringLiteral("Min Level Slope (dB/sample)"), nbDetectionSlope);
    cbDetectionType = new QComboBox(lyEvent);
    // Index 1 reads back as the peak-level type and any other index as RMS, so this order has to
    // match.
    cbDetectionType->addItems({QStringLiteral("RMS"), QStringLiteral("Peak Level")});
    events->addRow(QStringLiteral("Level Type"), cbDetectionType);

    // Checked and hidden, and never added to a layout; nothing here reads it.
    cbCalcSpectra = new QCheckBox(QStringLiteral("Calculate one-third octave bands"), this);
    cbCalcSpectra->setChecked(true);
    cbCalcSpectra->hide();

    lyBottom = new QWidget(this);
    auto* buttons = new QHBoxLayout(lyBottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    btOK = new QPushButton(QStringLiteral("OK"), lyBottom);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), lyBottom);
    // Only OK is shown; Cancel stays connected to reject.
    btCancel->hide();
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    // The four groups are stacked, and the stretch pushes the buttons to the bottom.
    for (QWidget* part : {lySamplingInterval, lyFilterSettings, lyMinFFTLinesPerBand, lyEvent})
        layout->addWidget(part);
    layout->addStretch(1);
    layout->addWidget(lyBottom);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QCheckBox* box : {cbHighPass, cbLowPass, cbEnableEventDetection})
        connect(box, &QCheckBox::toggled, this, [this] { updateLinkedControls(); });

    // FormCreate reads size hints and the layout's margins, so it runs after the layout is built.
    // updateLinkedControls then sets the starting enabled state.
    FormCreate();
    updateLinkedControls();
    nameControls({{lySamplingInterval, "lySamplingInterval"}, {nbPeriod, "nbPeriod"},
                  {lyFilterSettings, "lyFilterSettings"}, {lbSignalFilter, "lbSignalFilter"},
                  {cbHighPass, "cbHighPass"}, {nbHighPass, "nbHighPass"}, {sbHPFilterOrder, "sbHPFilterOrder"},
                  {cbLowPass, "cbLowPass"}, {nbLowPass, "nbLowPass"}, {sbLPFilterOrder, "sbLPFilterOrder"},
                  {lyMinFFTLinesPerBand, "lyMinFFTLinesPerBand"}, {nbMinFFTLinesInBand, "nbMinFFTLinesInBand"},
                  {lyEvent, "lyEvent"}, {cbEnableEventDetection, "cbEnableEventDetection"},
                  {cbTriggerSlope, "cbTriggerSlope"}, {nbDetectionThreshold, "nbDetectionThreshold"},
                  {nbDetectionSlope, "nbDetectionSlope"}, {cbDetectionType, "cbDetectionType"},
                  {cbCalcSpectra, "cbCalcSpectra"}, {lyBottom, "lyBottom"}, {btOK, "btOK"}, {btCancel, "btCancel"}});
}

void TAnalysisOptionsForm::FormCreate()
{
    // Hidden groups are left out of the height sum below; lyEvent is in the loop but is skipped
    // while hidden.
    lyMinFFTLinesPerBand->hide();
    lyEvent->hide();
    int height = 0;
    for (QWidget* part : {lyEvent, lySamplingInterval, lyFilterSettings})
        if (!part->isHidden())
            height += part->sizeHint().height();
    const QMargins margins = layout()->contentsMargins();
    // 50 spare pixels are added below the visible groups, the buttons and the margins, and the
    // width is fixed at 360.
    height += lyBottom->sizeHint().height() + margins.top() + margins.bottom() + 50;
    resize(360, height);
}

// Each filter's frequency and order follow its own checkbox, and all four event controls follow
// event detection.
void TAnalysisOptionsForm::updateLinkedControls()
{
    nbLowPass->setEnabled(cbLowPass->isChecked());
    sbLPFilterOrder->setEnabled(cbLowPass->isChecked());
    nbHighPass->setEnabled(cbHighPass->isChecked());
    sbHPFilterOrder->setEnabled(cbHighPass->isChecked());
    const bool events = cbEnableEventDetection->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{nbDetectionThreshold, cbDetectionType, cbTriggerSlope,
                                                             nbDetectionSlope})
        control->setEnabled(events);
}

void TAnalysisOptionsForm::setValues(const TAnalysisOptions& options, const TEventSettings& events)
{
    cbLowPass->setChecked(options.lowPass);
    cbHighPass->setChecked(options.highPass);
    nbPeriod->setPeriod(options.timePeriod);
    nbLowPass->setValue(options.lowPassFreq);
    nbHighPass->setValue(options.highPassFreq);
    sbHPFilterOrder->setValue(options.HPfilterOrder);
    sbLPFilterOrder->setValue(options.LPfilterOrder);
    nbMinFFTLinesInBand->setValue(options.minNumFFTLinesInBand);
    cbEnableEventDetection->setChecked(events.enabled);
    nbDetectionThreshold->setValue(events.threshold);
    cbDetectionType->setCurrentIndex(static_cast<int>(events.eventType));
    nbDetectionSlope->setValue(events.slopeThreshold);
    cbTriggerSlope->setCurrentIndex(static_cast<int>(events.triggerSlope));
    // setChecked emits toggled only when the state changes, so the enabled states are refreshed
    // explicitly.
    updateLinkedControls();
}

TAnalysisOptions TAnalysisOptionsForm::analysisOptions() const
{
    TAnalysisOptions options;
    options.lowPass = cbLowPass->isChecked();
    options.highPass = cbHighPass->isChecked();
    options.timePeriod = nbPeriod->value();
    options.lowPassFreq = nbLowPass->value();
    options.highPassFreq = nbHighPass->value();
    // The orders and the minimum line count are rounded to whole numbers.
    options.HPfilterOrder = wholeNumber(sbHPFilterOrder->value());
    options.LPfilterOrder = wholeNumber(sbLPFilterOrder->value());
    options.minNumFFTLinesInBand = wholeNumber(nbMinFFTLinesInBand->value());
    return options;
}

TEventSettings TAnalysisOptionsForm::eventSettings() const
{
    TEventSettings events;
    events.enabled = cbEnableEventDetection->isChecked();
    events.threshold = nbDetectionThreshold->value();
    // Index 1 gives the peak-level threshold; any other index, including -1 with nothing selected,
    // gives Leq.
    events.eventType = cbDetectionType->currentIndex() == 1 ? TEventType::LpkThreshold : TEventType::LeqThreshold;
    events.slopeThreshold = nbDetectionSlope->value();
    events.triggerSlope = cbTriggerSlope->currentIndex() == 1 ? TTriggerSlope::Falling : TTriggerSlope::Rising;
    return events;
}

} // namespace snv
