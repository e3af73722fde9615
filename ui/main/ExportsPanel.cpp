#include "ui/main/ExportsPanel.h"

#include "core/Errors.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "ui/analysis/WidgetImageFile.h"
#include "ui/dialogs/ChangePhoneName.h"
#include "ui/dialogs/SelectPhoneForm.h"
#include "ui/main/BandChartPanel.h"
#include "ui/main/BandTablePanel.h"
#include "ui/main/Forms.h"
#include "ui/main/LevelTables.h"
#include "ui/main/LongStep.h"
#include "ui/main/MainFrame.h"
#include "ui/main/OverviewPanel.h"
#include "ui/main/QtDateTime.h"
#include "ui/main/SonivelApplication.h"
#include "ui/main/StringGridHelper.h"
#include "ui/main/UserDialogs.h"

#include <qcustomplot.h>

#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

const char* const columnStyleSheet = R"(
#lyExport QPushButton {
    color: #1C355E; background: white; border: 1px solid #B8C2D0; border-radius: 3px;
    padding: 5px 3px; text-align: left;
}
#lyExport QPushButton:hover { border-color: #0065A1; }
#lyExport QPushButton:disabled { color: #9AA5B5; }
#lyExport QPushButton#btExport { font-weight: bold; text-align: center; }
#lyExport QPushButton#btExport:checked { background: #0065A1; color: white; border-color: #0065A1; }
)";

// The column's toggle: its caption runs upwards while the column is folded
// to its narrow width, and across when it is open.
class TColumnToggle : public QPushButton {
public:
    TColumnToggle(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

    QSize sizeHint() const override
    {
        const QSize across = QPushButton::sizeHint();
        if (isChecked())
            return across;
        return {across.height(), fontMetrics().horizontalAdvance(text()) + 24};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (isChecked()) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.translate(0, height());
        painter.rotate(-90);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
    }
};

std::uint32_t argb(const TAlphaColorF& c)
{
    const auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

TFileDialogSpec wavFileSpec()
{
    TFileDialogSpec spec;
    spec.title = "Export as Wav File";
    spec.filter = "WAV files|*.wav|All files|*.*";
    spec.defaultExt = "wav";
    spec.overwritePrompt = true;
    return spec;
}

} // namespace

std::string chartImageTitle(const std::string& parameterText, const TWeighting& weighting,
                            const TTimeRange& selection, const TFormatSettings& format)
{
    return "Third Octave Band Analysis\n" + parameterText + " - " + weighting.weightingLabel + " weighting\n" +
           localDateTimeText(selection.startTime, format) + " - " + localDateTimeText(selection.endTime, format);
}

TExportsPanel::TExportsPanel(TMainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame)
{
    setObjectName(QStringLiteral("lyExport"));
    setStyleSheet(QString::fromUtf8(columnStyleSheet));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    btExport = new TColumnToggle(QStringLiteral("Export Data"), this);
    btExport->setObjectName(QStringLiteral("btExport"));
    btExport->setCheckable(true);
    column->addWidget(btExport);

    lyExportButtons = new QWidget(this);
    auto* buttons = new QVBoxLayout(lyExportButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    btOverviewTabletoClipboard = addCommand("Copy Overview to Clipboard", &TExportsPanel::btOverviewTableToClipboardClick);
    btSaveChartImage = addCommand("Save Chart to Image File", &TExportsPanel::btSaveChartImageClick);
    btTabletoClipboard = addCommand("Copy Table to Clipboard", &TExportsPanel::btTableToClipboardClick);
    btLevelsToClipboard = addCommand("Copy All Sample Levels to Clipboard", &TExportsPanel::btLevelsToClipboardClick);
    btLevelsToFile = addCommand("Copy All Sample Levels to File", &TExportsPanel::btLevelsToFileClick);
    btLevelsToNewLVX = addCommand("Create New LVX from Selection", &TExportsPanel::btLevelsToNewLVXClick);
    btExportWavFile = addCommand("Export as Wav File", &TExportsPanel::btExportWavFileClick);
    column->addWidget(lyExportButtons);
    column->addStretch(1);

    connect(btExport, &QPushButton::clicked, this, [this] { guarded([this] { btExportClick(); }); });
    lyExportButtons->hide();
    lyExportButtons->setEnabled(false);
    setFixedWidth(foldedWidth);
}

QPushButton* TExportsPanel::addCommand(const char* text, void (TExportsPanel::*handler)())
{
    auto* button = new QPushButton(QString::fromUtf8(text), lyExportButtons);
    lyExportButtons->layout()->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return button;
}

void TExportsPanel::setSelectionExists(bool exists)
{
    lyExportButtons->setEnabled(exists);
}

int TExportsPanel::openWidth() const
{
    constexpr int narrowest = 210;
    constexpr int paddingAndBorder = 2 * 3 + 2 + 6;
    int width = narrowest;
    for (const QPushButton* button : lyExportButtons->findChildren<QPushButton*>())
        width = std::max(width, button->fontMetrics().horizontalAdvance(button->text()) + paddingAndBorder);
    return width;
}

bool TExportsPanel::isOpen() const
{
    return !lyExportButtons->isHidden();
}

void TExportsPanel::btExportClick()
{
    const bool open = !isOpen();
    lyExportButtons->setVisible(open);
    btExport->setChecked(open);
    btExport->updateGeometry();
    setFixedWidth(open ? openWidth() : foldedWidth);
}

TExportScope TExportsPanel::exportScope() const
{
    TExportScope scope;
    scope.selection = frame_.state().selection();
    scope.weighting = frame_.weighting();
    scope.format = userFormatSettings();
    scope.medium = currentMedium;
    return scope;
}

// ---- Tables and chart --------------------------------------------------------------------

void TExportsPanel::btOverviewTableToClipboardClick()
{
    const QString legend = TStringGridHelper::asText(*frame_.overview->sgLegend);
    const QString levels = TStringGridHelper::asText(*frame_.overview->sgLevelsOverall);
    THelper::setClipboard(overviewClipboardText(str(legend), str(levels)));
}

void TExportsPanel::btTableToClipboardClick()
{
    THelper::setClipboard(str(TStringGridHelper::asText(*frame_.bandTable->sgBands)));
}

void TExportsPanel::btSaveChartImageClick()
{
    TFileDialogSpec spec;
    spec.title = "Save Chart to Image File";
    spec.filter = "jpg images|*.jpg|All files|*.*";
    spec.defaultExt = "jpg";
    spec.overwritePrompt = true;
    const std::optional<std::string> fileName = chooseExportFileName(spec);
    if (!fileName)
        return;
    TBandChartPanel& bands = *frame_.bandChart;
    const QString shownTitle = bands.title->text();
    bands.title->setText(qstr(chartImageTitle(str(bands.chosenParameterText()), frame_.weighting(),
                                              frame_.state().selection(), userFormatSettings())));
    bands.title->setVisible(true);
    bands.chSpectrumBands->replot();
    std::string failure;
    try {
        saveWidgetImage(*bands.chSpectrumBands, *fileName);
    } catch (const EFileError& e) {
        failure = e.what();
    }
    bands.title->setVisible(false);
    bands.title->setText(shownTitle);
    bands.chSpectrumBands->replot();
    if (!failure.empty())
        showMessage(failure);
}

std::optional<std::string> TExportsPanel::chooseExportFileName(const TFileDialogSpec& spec)
{
    const std::optional<std::string> fileName = userDialogs().saveFileName(spec);
    if (!fileName)
        return std::nullopt;
    if (const std::string refusal = projectFileRefusal(frame_.state().hydrophones(), *fileName); !refusal.empty()) {
        showMessage(refusal);
        return std::nullopt;
    }
    return fileName;
}

// ---- Sample levels -------------------------------------------------------------------------

std::vector<TLevelsStatistics> TExportsPanel::selectionStatistics(TLongStep& step)
{
    std::vector<TLevelsStatistics> stats = frame_.state().hydrophones().levelsWithTimeRange(
        frame_.state().selection(), frame_.weighting(), frame_.eventSettings, &step.progress(), &step.cancel());
    step.cancel().set(false);
    return stats;
}

void TExportsPanel::btLevelsToClipboardClick()
{
    TClipboardText result;
    {
        TLongStep step(frame_, "Processing selection.");
        const std::vector<TLevelsStatistics> stats = selectionStatistics(step);
        result = sampleLevelsClipboardText(frame_.state().hydrophones(), stats, exportScope(), &step.progress(),
                                           &step.cancel(), clipboardLimit);
        if (step.cancelled())
            return;
    }
    if (!result.refusal.empty()) {
        showMessage(result.refusal);
        return;
    }
    THelper::setClipboard(result.text);
}

void TExportsPanel::btLevelsToFileClick()
{
    TFileDialogSpec spec;
    spec.title = "Copy All Sample Levels to File";
    spec.defaultExt = "txt";
    spec.overwritePrompt = true;
    const std::optional<std::string> fileName = chooseExportFileName(spec);
    if (!fileName)
        return;
    std::string failure;
    {
        TLongStep step(frame_, "Processing selection.");
        const std::vector<TLevelsStatistics> stats = selectionStatistics(step);
        failure = writeSampleLevelsFile(*fileName, frame_.state().hydrophones(), stats, exportScope(),
                                        &step.progress(), &step.cancel());
    }
    if (!failure.empty())
        showMessage(failure);
}

// ---- New level file -------------------------------------------------------------------------

std::optional<std::pair<std::string, std::string>> TExportsPanel::chooseNewLevFileRecorder()
{
    TChangePhoneName* form = forms().ChangePhoneName;
    if (!form)
        return std::nullopt;
    const THydrophones& phones = frame_.state().hydrophones();
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < phones.count(); ++i)
        ids.push_back(phones[i].id());
    form->setRecorderIds(ids);
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return std::nullopt;
    return std::make_pair(form->chosenId().value_or(std::string()), form->newName());
}

std::optional<std::string> TExportsPanel::chooseNewLevFileName(const std::string& phoneId, const std::string& newId)
{
    TFileDialogSpec spec;
    spec.title = "Create New LVX from Selection";
    spec.filter = "LVX|*.lvx";
    spec.defaultExt = "lvx";
    const std::optional<std::string> fileName = userDialogs().saveFileName(spec);
    if (!fileName)
        return std::nullopt;
    const THydrophones& phones = frame_.state().hydrophones();
    const std::string refusal = newLevFileRefusal(phones, frame_.state().selection(), phoneId, newId, *fileName);
    if (!refusal.empty()) {
        showMessage(refusal);
        return std::nullopt;
    }
    if (saveTargetState(phones, *fileName).exists &&
        !messageBox().askYesNo(*fileName + " already exists. Do you want to replace it?"))
        return std::nullopt;
    return fileName;
}

void TExportsPanel::btLevelsToNewLVXClick()
{
    const auto choice = chooseNewLevFileRecorder();
    if (!choice)
        return;
    const auto& [phoneId, newId] = *choice;
    if (const std::string refusal =
            newLevFileRefusal(frame_.state().hydrophones(), frame_.state().selection(), phoneId, newId);
        !refusal.empty()) {
        showMessage(refusal);
        return;
    }
    const std::optional<std::string> fileName = chooseNewLevFileName(phoneId, newId);
    if (!fileName)
        return;
    TNewLevFileResult result;
    {
        TLongStep step(frame_, "Transfering data.", false);
        result = createNewLevFile(frame_.state().hydrophones(), frame_.state().selection(), phoneId, newId,
                                  *fileName, &step.progress(), &step.cancel());
    }
    if (!result.written && !result.message.empty())
        showMessage(result.message);
}

// ---- WAV excerpt -----------------------------------------------------------------------------

std::optional<std::string> TExportsPanel::chooseWAVFileName()
{
    return userDialogs().saveFileName(wavFileSpec());
}

void TExportsPanel::writeWAV(int phoneIndex, const std::string& fileName)
{
    const std::string failure =
        exportSelectionAsWAV(frame_.state().hydrophones(), phoneIndex, frame_.state().selection(), fileName);
    if (!failure.empty())
        showMessage(failure);
}

void TExportsPanel::btExportWavFileClick()
{
    TSelectPhoneForm* form = forms().SelectPhoneForm;
    if (!form)
        return;
    const THydrophones& phones = frame_.state().hydrophones();
    std::vector<TRecorderChoice> recorders;
    for (std::size_t i = 0; i < phones.count(); ++i)
        recorders.push_back({phones[i].id(), argb(phones[i].color)});
    form->setRecorders(recorders);
    if (userDialogs().execModal(*form) != QDialog::Accepted)
        return;
    const std::optional<std::string> id = form->chosenId();
    if (!id)
        return;
    if (const std::optional<std::string> fileName = chooseWAVFileName())
        writeWAV(phones.phoneIndexMatchingId(*id), *fileName);
}

void TExportsPanel::exportPhoneWAV(int index)
{
    const THydrophones& phones = frame_.state().hydrophones();
    if (index < 0 || static_cast<std::size_t>(index) >= phones.count() || !frame_.state().selection().exists())
        return;
    if (const std::optional<std::string> fileName = chooseWAVFileName())
        writeWAV(index, *fileName);
}

} // namespace snv
