/*
 * Builds the calibration dialog's short-form tabs, its OK and Cancel row and a hint callout, and
 * turns each tab's button click into a calibration file. The constructor builds the Signal tab
 * first, then the Explicit Values, SoundTrap and System tabs, so tab index 0 is Signal. Each
 * short-form click computes a TCalibrationLevels from the shown numbers and hands it to
 * writeShortForm; the Signal tab's button instead writes from the loaded reference through
 * writeCALFile. Every click handler runs inside guarded. While computing_ is set, closing and done
 * are refused, and each showing resets the dialog to the no-reference state through FormShow.
 */
#include "ui/dialogs/CalibrationForm.h"

#include "core/Errors.h"
#include "core/MessageBox.h"
#include "recordings/Calibration.h"
#include "recordings/CalibrationLevels.h"
#include "ui/dialogs/ControlNames.h"
#include "ui/dialogs/NumberBox.h"
#include "ui/kit/ChartHelper.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/UserDialogs.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <cmath>

namespace snv {

namespace {

// Pixels of hint text per callout line; hintCalloutSize wraps the text at this width.
constexpr int hintTextLineWidth = 150;
// Room for the callout's pointer: the label starts half of it in from the left and is the whole of
// it narrower than the callout.
constexpr int hintCalloutLength = 30;
// Added to the callout's width only; the label's placement does not use it.
constexpr int hintLeftPadding = 30;
// Pixels per text line; the callout's height is this times the line count.
constexpr int hintLineHeight = 25;

// Shown in the callout while the mouse is over nbEndToEnd.
const char* const endToEndHint = "For Ocean Instruments SoundTrap hydrophones: Enter the High Gain or Low Gain "
                                 "End-To-End calibration value (dB).";

// A box of the short-form tabs: two decimals unless told.
QDoubleSpinBox* numberBox(QWidget* parent, double minimum, double maximum, double value, int decimals = 2)
{
    // Pixels; wider than the Signal tab's 90-pixel boxes.
    constexpr int width = 120;
    return calibrationNumberBox(parent, minimum, maximum, value, decimals, width);
}

// Italic, word-wrapped and selectable, so a written file name can be read in full and copied.
QLabel* resultLabel(QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The page belongs to the tab widget and is appended, so the order of calls gives the order of the
// tabs.
QWidget* tabPage(QTabWidget* tabs, const QString& title)
{
    auto* page = new QWidget(tabs);
    tabs->addTab(page, title);
    return page;
}

// A tab of number boxes: the form rows, the button and the result label, top-aligned.
void layOutFormTab(QWidget* page, QFormLayout* rows, QPushButton* button, QLabel* info)
{
    // Fields keep their fixed widths instead of stretching across the page.
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addLayout(rows);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    layout->addWidget(info);
    // The trailing stretch keeps the rows, button and label pinned to the top of the page.
    layout->addStretch(1);
}

// The filter is written as description|pattern pairs.
TFileDialogSpec calFileSaveSpec()
{
    TFileDialogSpec spec;
    spec.title = "Save Calibration File";
    spec.filter = "Calibration files|*.cal|All files|*.*";
    spec.defaultExt = "cal";
    return spec;
}

} // namespace

// Decimals and range are set before the value: with the default two decimals 1.414 would become
// 1.41, and a value outside the default range would be clamped.
QDoubleSpinBox* calibrationNumberBox(QWidget* parent, double minimum, double maximum, double value, int decimals,
                                     int width)
{
    auto* box = new TNumberBox(parent);
    // Values are typed only; there are no step buttons.
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setFixedWidth(width);
    // The value changes when an edit ends, so text that is no number puts
    // back the value from before the edit, not a number met while typing it
    // (the "1" of "1,5").
    box->setKeyboardTracking(false);
    return box;
}

// A "Create CAL File" button.  A click leaves the focus in the number box:
// taking it would end the box's edit and put back the box's previous value
// in place of text that is no number, which would then be written unseen.
QPushButton* createCalFileButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Create CAL File"), parent);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The tabs must exist before FormCreate and nameControls, which use their controls.
TCalibrationForm::TCalibrationForm(QWidget* owner, IMessageBox& messages, IUserDialogs& dialogs)
    : QDialog(owner), messages_(messages), dialogs_(dialogs)
{
    setWindowTitle(QStringLiteral("Calibrate"));
    tcTabs = new QTabWidget(this);
    // Gives every tab a fixed minimum height and side padding.
    tcTabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-height: 24px; padding: 0 12px; }"));
    tiSignal = makeSignalTab();
    tiVals = makeExplicitTab();
    tiSoundTrap = makeSoundTrapTab();
    tiSystem = makeSystemTab();

    // OK is the default button, so Enter accepts the dialog when focus is not on another button.
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tcTabs, 1);
    layout->addLayout(buttons);

    // The callout is a plain child of the dialog, not a window; nbEndToEndMouseEnter places it in
    // the dialog's coordinates, and it stays hidden until then.
    copHints = new QFrame(this);
    copHints->setObjectName(QStringLiteral("copHints"));
    copHints->setStyleSheet(QStringLiteral("#copHints { background: white; border: 1px solid #1C355E; "
                                           "border-radius: 4px; }"));
    lbCallOutText = new QLabel(copHints);
    lbCallOutText->setStyleSheet(QStringLiteral("color: dimgrey;"));
    lbCallOutText->setAlignment(Qt::AlignCenter);
    lbCallOutText->setWordWrap(true);
    copHints->hide();

    resize(760, 520);

    connect(btOk, &QPushButton::clicked, this, [this] { guarded([this] { btOkClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The callout lies over the dialog rather than the page, so switching tabs must hide it.
    connect(tcTabs, &QTabWidget::currentChanged, copHints, &QWidget::hide);
    FormCreate();
    nameControls({{tcTabs, "tcTabs"}, {tiSignal, "tiSignal"}, {btLoadFile, "btLoadFile"},
                  {lbCalibration, "lbCalibration"}, {chSamples, "chSamples"}, {srSamples, "srSamples"},
                  {selectionShade, "selectionShade"}, {lyCalculating, "lyCalculating"},
                  {lbCalculating, "lbCalculating"}, {pbCalculating, "pbCalculating"}, {lyInputs, "lyInputs"},
                  {lbLevel, "lbLevel"}, {nbLevel, "nbLevel"}, {btCreateCALFile, "btCreateCALFile"},
                  {lbCalibrationFreq, "lbCalibrationFreq"}, {nbCalibrationFreq, "nbCalibrationFreq"},
                  {lbInfo, "lbInfo"}, {tiVals, "tiVals"}, {nbWavLevel, "nbWavLevel"},
                  {lbActualLevel, "lbActualLevel"}, {nbActualLevel, "nbActualLevel"},
                  {btExplicitValues, "btExplicitValues"}, {lbExplicitInfo, "lbExplicitInfo"},
                  {tiSoundTrap, "tiSoundTrap"}, {lbEndToEnd, "lbEndToEnd"}, {nbEndToEnd, "nbEndToEnd"},
                  {btSoundTrapFullScale, "btSoundTrapFullScale"}, {lbTrapInfo, "lbTrapInfo"}, {tiSystem, "tiSystem"},
                  {nbPhoneSensDB, "nbPhoneSensDB"}, {nbAmpGaindB, "nbAmpGaindB"},
                  {nbADCZeroToPeakVolt, "nbADCZeroToPeakVolt"}, {btCreateCALSysSpec, "btCreateCALSysSpec"},
                  {lbSystemSpec, "lbSystemSpec"}, {btOk, "btOk"}, {btCancel, "btCancel"}, {copHints, "copHints"},
                  {lbCallOutText, "lbCallOutText"}});
}

TCalibrationForm::~TCalibrationForm() = default;

// This tab is built although FormShow hides it, so its controls exist for nameControls and the
// click handler.
QWidget* TCalibrationForm::makeExplicitTab()
{
    QWidget* page = tabPage(tcTabs, QStringLiteral("Explicit Values"));
    nbWavLevel = numberBox(page, -10000, 10000, 0);
    lbActualLevel = new QLabel(QStringLiteral("Actual level"), page);
    nbActualLevel = numberBox(page, -10000, 10000, 0);
    btExplicitValues = createCalFileButton(page);
    lbExplicitInfo = resultLabel(page);
    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Wav level"), nbWavLevel);
    rows->addRow(lbActualLevel, nbActualLevel);
    layOutFormTab(page, rows, btExplicitValues, lbExplicitInfo);
    connect(btExplicitValues, &QPushButton::clicked, this, [this] { guarded([this] { btExplicitValuesClick(); }); });
    return page;
}

QWidget* TCalibrationForm::makeSoundTrapTab()
{
    QWidget* page = tabPage(tcTabs, QStringLiteral("SoundTrap End-to-End"));
    lbEndToEnd = new QLabel(QStringLiteral("End-To-End calibration (dB)"), page);
    nbEndToEnd = numberBox(page, 0, 1000, 0);
    // The dialog watches this box for Enter, Leave and FocusIn to show and hide the hint.
    nbEndToEnd->installEventFilter(this);
    btSoundTrapFullScale = createCalFileButton(page);
    lbTrapInfo = resultLabel(page);
    auto* rows = new QFormLayout;
    rows->addRow(lbEndToEnd, nbEndToEnd);
    layOutFormTab(page, rows, btSoundTrapFullScale, lbTrapInfo);
    connect(btSoundTrapFullScale, &QPushButton::clicked, this,
            [this] { guarded([this] { btSoundTrapFullScaleClick(); }); });
    return page;
}

QWidget* TCalibrationForm::makeSystemTab()
{
    QWidget* page = tabPage(tcTabs, QStringLiteral("System Specifications"));
    // Sensitivities and gains carry their signs (hydrophones are near -170 dB re 1 V/uPa).
    nbPhoneSensDB = numberBox(page, -10000, 10000, 0);
    nbAmpGaindB = numberBox(page, -10000, 10000, 0);
    // Three decimals keep the default of 1.414 V.
    nbADCZeroToPeakVolt = numberBox(page, 0, 10000, 1.414, 3);
    btCreateCALSysSpec = createCalFileButton(page);
    lbSystemSpec = resultLabel(page);
    auto* rows = new QFormLayout;
    rows->addRow(QStringLiteral("Hydrophone Sensitivity (dB re 1V/uPa)"), nbPhoneSensDB);
    rows->addRow(QStringLiteral("Amplifier Gain (dB)"), nbAmpGaindB);
    rows->addRow(QStringLiteral("ADC zero-to-fullscale Voltage (V)"), nbADCZeroToPeakVolt);
    layOutFormTab(page, rows, btCreateCALSysSpec, lbSystemSpec);
    connect(btCreateCALSysSpec, &QPushButton::clicked, this,
            [this] { guarded([this] { btCreateCALSysSpecClick(); }); });
    return page;
}

// Selects the Signal tab, which makeSignalTab added first.
void TCalibrationForm::FormCreate()
{
    tcTabs->setCurrentIndex(0);
}

void TCalibrationForm::showEvent(QShowEvent* event)
{
    // FormShow runs after the base handling on every showing, not only the first.
    QDialog::showEvent(event);
    FormShow();
}

// Hides the frequency controls, the Explicit Values tab, the Cancel button and the callout, and
// returns to the no-reference state; levFile and timeSelection are left as they were.
void TCalibrationForm::FormShow()
{
    lbCalibrationFreq->hide();
    nbCalibrationFreq->hide();
    tcTabs->setTabVisible(tcTabs->indexOf(tiVals), false);
    lbCalibration->hide();
    lbInfo->hide();
    lyCalculating->hide();
    btCancel->hide();
    copHints->hide();
    // A drag left open by an earlier showing must not go on extending the selection.
    mbDown = false;
    toggleLoadClear = true;
    refreshLoadClearState();
}

// toggleLoadClear true means no reference: the button offers to load, and the inputs and chart are
// disabled. All four result labels are cleared so no earlier outcome stays shown.
void TCalibrationForm::refreshLoadClearState()
{
    btLoadFile->setText(toggleLoadClear ? QStringLiteral("Load reference signal")
                                        : QStringLiteral("Clear reference signal"));
    lyInputs->setEnabled(!toggleLoadClear);
    chSamples->setEnabled(!toggleLoadClear);
    for (QLabel* info : {lbInfo, lbExplicitInfo, lbTrapInfo, lbSystemSpec})
        info->clear();
}

void TCalibrationForm::btCreateCALFileClick()
{
    lbInfo->clear();
    // levFile may be null here; referenceSignalLevels receives the pointer, and levFile is
    // dereferenced only after the levels are accepted.
    const TCalibrationLevels levels = referenceSignalLevels(levFile.get(), shownNumber(*nbLevel), timeSelection);
    if (!levels.accepted()) {
        messages_.showError(levels.problem);
        return;
    }
    // FormShow hides lbInfo, so it is shown only once the levels are accepted.
    lbInfo->show();
    try {
        const std::string written =
            TCalibration::writeCALFile(*levFile, levels.actualSoundLevel, levels.wavFileLevel, format_);
        lbInfo->setText(qstr(calibrationWrittenText(written)));
    } catch (const EFileError& e) {
        // Only file errors become a message; any other exception leaves this handler for guarded.
        messages_.showError(e.what());
    }
}

void TCalibrationForm::btExplicitValuesClick()
{
    // Like the other short-form buttons, it only turns the shown numbers into levels;
    // writeShortForm does the rest.
    writeShortForm(explicitValueLevels(shownNumber(*nbWavLevel), shownNumber(*nbActualLevel)), lbExplicitInfo);
}

void TCalibrationForm::btSoundTrapFullScaleClick()
{
    writeShortForm(endToEndLevels(shownNumber(*nbEndToEnd)), lbTrapInfo);
}

void TCalibrationForm::btCreateCALSysSpecClick()
{
    writeShortForm(systemSpecificationLevels(shownNumber(*nbPhoneSensDB), shownNumber(*nbAmpGaindB),
                                             shownNumber(*nbADCZeroToPeakVolt)),
                   lbSystemSpec);
}

void TCalibrationForm::writeShortForm(const TCalibrationLevels& levels, QLabel* info)
{
    // The label is cleared first, so rejected input, a cancelled save or a failed write leaves it
    // empty.
    info->clear();
    if (!levels.accepted()) {
        messages_.showError(levels.problem);
        return;
    }
    // The levels are checked before this call, so the save dialog never opens for rejected input;
    // cancelling it returns without a message.
    const std::optional<std::string> fileName = dialogs_.saveFileName(calFileSaveSpec());
    if (!fileName)
        return;
    try {
        TCalibration::writeDefaultCALFile(*fileName, levels.actualSoundLevel, levels.wavFileLevel);
        info->setText(qstr(calibrationWrittenText(*fileName)));
    } catch (const EFileError& e) {
        messages_.showError(e.what());
    }
}

bool TCalibrationForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nbEndToEnd) {
        if (event->type() == QEvent::Enter)
            guarded([this] { nbEndToEndMouseEnter(); });
        else if (event->type() == QEvent::Leave || event->type() == QEvent::FocusIn)
            guarded([this] { nbEndToEndMouseLeave(); });
    }
    // The event is always passed on; this filter never consumes it.
    return QDialog::eventFilter(watched, event);
}

void TCalibrationForm::nbEndToEndMouseEnter()
{
    lbCallOutText->setText(QString::fromUtf8(endToEndHint));
    const double textWidth = lbCallOutText->fontMetrics().horizontalAdvance(lbCallOutText->text());
    // For a text 400 pixels wide: ceil(400 / 150) = 3 lines, so the callout is 150 + 30 + 30 = 210
    // by 75 and the label 180 wide starting 15 pixels in.
    const TCalloutSize size = hintCalloutSize(textWidth);
    copHints->resize(size.width, size.height);
    lbCallOutText->setGeometry(hintCalloutLength / 2, 0, size.width - hintCalloutLength, size.height);
    // The box's rectangle in the dialog's coordinates, which copHints uses as the dialog's child.
    const QRect box(nbEndToEnd->mapTo(this, QPoint(0, 0)), nbEndToEnd->size());
    // 8 pixels right of the box, centred vertically on it.
    copHints->move(box.right() + 8, box.center().y() - size.height / 2);
    // Raised above the tab widget, which was created earlier and would cover it.
    copHints->raise();
    copHints->update();
    copHints->show();
}

void TCalibrationForm::nbEndToEndMouseLeave()
{
    copHints->hide();
}

void TCalibrationForm::btOkClick()
{
    // Closing goes through done, which refuses while computing.
    accept();
}

void TCalibrationForm::closeEvent(QCloseEvent* event)
{
    // The reference is being computed on this thread: the window stays until it ends.
    if (computing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TCalibrationForm::done(int result)
{
    // OK, Cancel and Escape all end here and are refused while the reference is computed. The plot
    // is cleared so the next showing starts without a plotted reference.
    if (computing_)
        return;
    clearPlot();
    QDialog::done(result);
}

std::string calibrationWrittenText(const std::string& fileName)
{
    return "Calibration file written: " + fileName;
}

TCalloutSize hintCalloutSize(double textWidth)
{
    // Negative widths count as zero, which still gives one line: a width of 0 yields 60 by 25.
    const double w = std::max(textWidth, 0.0);
    // A width of 90 yields 1 line and a callout 90 + 60 = 150 pixels wide; 400 yields 3 lines.
    const int lines = std::max(1, static_cast<int>(std::ceil(w / hintTextLineWidth)));
    return {static_cast<int>(std::min<double>(w, hintTextLineWidth)) + hintCalloutLength + hintLeftPadding,
            hintLineHeight * lines};
}

} // namespace snv
