#include "ui/main/ExportsPanel.h"

#include "ui/kit/SonivelApplication.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/ExportCommands.h"
#include "ui/project/ProjectState.h"

#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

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

} // namespace

TExportsPanel::TExportsPanel(TProjectState& state, TExportCommands& commands, QWidget* parent)
    : QWidget(parent), commands_(commands)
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
    btOverviewTabletoClipboard =
        addCommand("Copy Overview to Clipboard", &TExportCommands::overviewTableToClipboard);
    btSaveChartImage = addCommand("Save Chart to Image File", &TExportCommands::saveChartImage);
    btTabletoClipboard = addCommand("Copy Table to Clipboard", &TExportCommands::bandTableToClipboard);
    btLevelsToClipboard = addCommand("Copy All Sample Levels to Clipboard", &TExportCommands::sampleLevelsToClipboard);
    btLevelsToFile = addCommand("Copy All Sample Levels to File", &TExportCommands::sampleLevelsToFile);
    btLevelsToNewLVX = addCommand("Create New LVX from Selection", &TExportCommands::newLevFileFromSelection);
    btExportWavFile = addCommand("Export as Wav File", &TExportCommands::exportWAVFile);
    nameObjects({{lyExportButtons, "lyExportButtons"},
                 {btOverviewTabletoClipboard, "btOverviewTabletoClipboard"},
                 {btSaveChartImage, "btSaveChartImage"},
                 {btTabletoClipboard, "btTabletoClipboard"},
                 {btLevelsToClipboard, "btLevelsToClipboard"},
                 {btLevelsToFile, "btLevelsToFile"},
                 {btLevelsToNewLVX, "btLevelsToNewLVX"},
                 {btExportWavFile, "btExportWavFile"}});
    column->addWidget(lyExportButtons);
    column->addStretch(1);

    connect(btExport, &QPushButton::clicked, this, [this] { guarded([this] { btExportClick(); }); });
    lyExportButtons->hide();
    lyExportButtons->setEnabled(false);
    setFixedWidth(foldedWidth);
    connect(&state, &TProjectState::changed, this, [this, &state](TStateChanges what) {
        if (what & TStateChange::SelectionMade)
            lyExportButtons->setEnabled(state.selection().exists());
    });
}

QPushButton* TExportsPanel::addCommand(const char* text, void (TExportCommands::*command)())
{
    auto* button = new QPushButton(QString::fromUtf8(text), lyExportButtons);
    lyExportButtons->layout()->addWidget(button);
    // Called through a plain pointer: GCC 12's address sanitizer reports a
    // stack underflow, wrongly, for the member pointer applied through the
    // reference member inside the nested lambda.
    TExportCommands* commands = &commands_;
    connect(button, &QPushButton::clicked, this, [commands, command] {
        guarded([commands, command] { std::invoke(command, commands); });
    });
    return button;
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

} // namespace snv
