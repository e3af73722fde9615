#include "ui/main/OverviewPanel.h"

#include "core/FormatSettings.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/LevelTables.h"
#include "ui/project/SelectionStatistics.h"
#include "ui/project/TextTableGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

namespace snv {

namespace {

constexpr std::uint32_t legendFlagColour = 0x7DADD8E6; // half-transparent light blue

} // namespace

TOverviewPanel::TOverviewPanel(TProjectState& state, TSelectionStatistics& statistics, QWidget* parent)
    : QWidget(parent), state_(state), statistics_(statistics)
{
    auto* row = new QHBoxLayout(this);
    sgLegend = recorderGrid(this, {QStringLiteral("RMS"), QStringLiteral("Peak"), QStringLiteral("Spectrogram"),
                                   QStringLiteral("Name"), QStringLiteral("Sample Size"),
                                   QStringLiteral("Calibration"), QStringLiteral("Info"), QString()});
    sgLegend->setItemDelegate(new TGridCellDelegate(
        [this](int r, int c) { return legendCellLook(r, c); }, sgLegend));
    sgLegend->setShowGrid(false);
    sgLegend->horizontalHeader()->setHighlightSections(false);
    sgLegend->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int column = 0;
    for (int width : {30, 30, 65, 80, 65, 90, 30, 85})
        sgLegend->setColumnWidth(column++, width);
    for (int flag : {0, 1, 2, 4, 6})
        TStringGridHelper::sizeColumnToHeader(*sgLegend, flag, sgLegend->columnWidth(flag));

    sgLevelsOverall = recorderGrid(this, {QStringLiteral("Tag"), QStringLiteral("Start Time"),
                                          QStringLiteral("End Time"), QStringLiteral("Duration (secs)")});
    sgLevelsOverall->setColumnWidth(0, 30);
    TStringGridHelper::sizeColumnToHeader(*sgLevelsOverall, 3, 88);
    nameObjects({{sgLegend, "sgLegend"}, {sgLevelsOverall, "sgLevelsOverall"}});
    row->addWidget(sgLegend, 0, Qt::AlignLeft);
    row->addWidget(sgLevelsOverall, 1);
    fitLegendWidth();

    setSelectionShown(false);

    connect(sgLegend, &QTableWidget::cellPressed, this, [this](int r, int c) { emit legendPressed(r, c); });
    connect(&statistics_, &TSelectionStatistics::changed, this, [this] { updateOverview(); });
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) { onStateChanged(what); });
}

void TOverviewPanel::onStateChanged(TStateChanges what)
{
    if (what & (TStateChange::Recorders | TStateChange::RecorderLooks | TStateChange::Weighting))
        updateLegend();
    if (what & TStateChange::SelectionMade)
        setSelectionShown(state_.selection().exists());
}

void TOverviewPanel::updateLegend()
{
    const TTextTable table =
        legendTable(state_.hydrophones(), state_.weighting().linear, state_.localFormat().decimalSeparator);
    sgLegend->setRowCount(static_cast<int>(table.rows.size()));
    sgLegend->scrollToTop();
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].size(); ++c)
            setCellText(*sgLegend, static_cast<int>(r), static_cast<int>(c), qstr(table.rows[r][c]));
    TStringGridHelper::autoSizeColumn(*sgLegend, 3, 80);
    TStringGridHelper::autoSizeColumn(*sgLegend, 4, 65);
    TStringGridHelper::autoSizeColumn(*sgLegend, 5, 90);
    TStringGridHelper::autoSizeColumn(*sgLegend, 7, 85);
    for (int c : {3, 4, 5}) // never narrower than the header
        TStringGridHelper::sizeColumnToHeader(*sgLegend, c, sgLegend->columnWidth(c));
    fitLegendWidth();
    sgLegend->viewport()->update();
}

void TOverviewPanel::clearGrids()
{
    sgLegend->setRowCount(0);
    sgLevelsOverall->setRowCount(0);
}

void TOverviewPanel::updateOverview()
{
    const TOverviewInputs inputs = overviewInputs(state_, statistics_);
    const TTextTable table = overviewTable(statistics_.statistics(), state_.hydrophones(), inputs);
    fillGrid(*sgLevelsOverall, table);
    const int n = sgLevelsOverall->columnCount();
    TStringGridHelper::autoSizeColumn(*sgLevelsOverall, 0, 30);
    TStringGridHelper::autoSizeColumn(*sgLevelsOverall, 1, 60);
    TStringGridHelper::autoSizeColumn(*sgLevelsOverall, 2, 60);
    TStringGridHelper::sizeColumnToHeader(*sgLevelsOverall, 3, 88);
    for (int c = 4; c <= n - 4; ++c)
        TStringGridHelper::sizeColumnToHeader(*sgLevelsOverall, c, 40);
    if (!inputs.weighting->toMWString().empty())
        TStringGridHelper::autoSizeColumn(*sgLevelsOverall, n - 3, 80);
    else
        sgLevelsOverall->setColumnWidth(n - 3, 5);
    TStringGridHelper::autoSizeColumn(*sgLevelsOverall, n - 2, 80);
    TStringGridHelper::autoSizeColumn(*sgLevelsOverall, n - 1, 10);
    sgLevelsOverall->viewport()->update();
}

void TOverviewPanel::setSelectionShown(bool shown)
{
    sgLevelsOverall->setVisible(shown);
    sgLegend->setColumnHidden(7, !shown);
    fitLegendWidth();
}

TGridCellLook TOverviewPanel::legendCellLook(int row, int column) const
{
    TGridCellLook look;
    const THydrophones& phones = state_.hydrophones();
    if (column == 3) {
        if (row >= 0 && static_cast<std::size_t>(row) < phones.count()) {
            const TAlphaColorF& c = phones[static_cast<std::size_t>(row)].color;
            look.fill = QColor::fromRgbF(c.r, c.g, c.b, c.a);
            look.dark = colourBrightness(look.fill) < 0.5;
        }
    } else if (column != 4) {
        look.fill = QColor::fromRgba(legendFlagColour);
    }
    return look;
}

void TOverviewPanel::fitLegendWidth()
{
    int width = 0;
    for (int c = 0; c < sgLegend->columnCount(); ++c)
        if (!sgLegend->isColumnHidden(c))
            width += sgLegend->columnWidth(c);
    sgLegend->setFixedWidth(width + 2 * sgLegend->frameWidth() + sgLegend->verticalScrollBar()->sizeHint().width());
}

} // namespace snv
