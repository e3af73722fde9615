/*
 * Shows the band table tab: bandTable builds a text table from the selection statistics and the
 * project state's hydrophones, weighting, medium and decimal separator, fillGrid copies it into
 * the grid, and the columns are then fitted to their content or headers. A cell delegate calls
 * cellLook for each painted cell, which colours column 0 with the row's recorder colour.
 */
#include "ui/main/BandTablePanel.h"

#include "core/FormatSettings.h"
#include "core/Settings.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/LevelTables.h"
#include "ui/project/ProjectState.h"
#include "ui/project/SelectionStatistics.h"
#include "ui/project/TextTableGrid.h"

#include <QVBoxLayout>

namespace snv {

namespace {

// Maps rows to recorders: row 23 gives 23 / 11 = 2, the third recorder.
constexpr int rowsPerRecorder = 11;
constexpr int firstBandColumn = 3;
constexpr int bandColumnWidth = 50;

} // namespace

TBandTablePanel::TBandTablePanel(TProjectState& state, TSelectionStatistics& statistics, QWidget* parent)
    : QWidget(parent), state_(state), statistics_(statistics)
{
    auto* column = new QVBoxLayout(this);
    sgBands = recorderGrid(this, {});
    sgBands->setItemDelegate(new TGridCellDelegate([this](int r, int c) { return cellLook(r, c); }, sgBands));
    column->addWidget(sgBands);
    nameObjects({{sgBands, "sgBands"}});
    connect(&statistics_, &TSelectionStatistics::changed, this, [this] { updateBandTable(); });
    // The source column takes the recorders' colours.
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) {
        if (what & TStateChange::RecorderLooks)
            sgBands->viewport()->update();
    });
}

void TBandTablePanel::clearGrid() { sgBands->setRowCount(0); }

void TBandTablePanel::updateBandTable()
{
    const TTextTable table = bandTable(statistics_.statistics(), state_.hydrophones(), state_.weighting(),
                                       state_.medium(), state_.localFormat().decimalSeparator);
    fillGrid(*sgBands, table);
    // The first three columns fit their text, with minimums of 80, 90 and 80.
    TStringGridHelper::autoSizeColumn(*sgBands, 0, 80);
    TStringGridHelper::autoSizeColumn(*sgBands, 1, 90);
    TStringGridHelper::autoSizeColumn(*sgBands, 2, 80);
    // The band columns as wide as their headers ("200000 Hz") need.
    for (int c = firstBandColumn; c < sgBands->columnCount(); ++c)
        TStringGridHelper::sizeColumnToHeader(*sgBands, c, bandColumnWidth);
    sgBands->viewport()->update();
}

TGridCellLook TBandTablePanel::cellLook(int row, int column) const
{
    TGridCellLook look;
    const THydrophones& phones = state_.hydrophones();
    const auto recorder = static_cast<std::size_t>(row / rowsPerRecorder);
    // Negative rows, rows past the hydrophones and rows past the grid keep the default look.
    if (column == 0 && row >= 0 && recorder < phones.count() && row < sgBands->rowCount()) {
        const TAlphaColorF& c = phones[recorder].color;
        look.fill = QColor::fromRgbF(c.r, c.g, c.b, c.a);
        // dark is set when the fill's brightness is below 0.5.
        look.dark = colourBrightness(look.fill) < 0.5;
    }
    return look;
}

} // namespace snv
