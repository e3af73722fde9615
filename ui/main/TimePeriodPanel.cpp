/*
 * Builds the time period table. The user picks a start, an end and a period length, and the table
 * lists the levels of the project's recorders for each period. The date and time edits are reset
 * to the recorders' span whenever the recorders change. Recalculate, a weighting change or a show
 * from within the program runs updateSetTimePeriod, which checks the span against the data, splits
 * it into periods, and gets each period's levels inside a long step with progress and cancel
 * before showing them. Clicking a row makes that row's start and end the project's selection, and
 * cellLook colours the Source cells by recorder and marks the current row.
 */
#include "ui/main/TimePeriodPanel.h"

#include "core/FormatSettings.h"
#include "core/Helper.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "ui/dialogs/NumberBox.h"
#include "ui/kit/QtDateTime.h"
#include "ui/kit/SonivelApplication.h"
#include "ui/kit/StringGridHelper.h"
#include "ui/main/ObjectNames.h"
#include "ui/project/LongStep.h"
#include "ui/project/TextTableGrid.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>

#include <cmath>
#include <limits>

namespace snv {

namespace {

constexpr std::uint32_t chosenRowColour = 0x50198C8C;

TDateTime datePart(TDateTime t)
{
    // The whole part of the value goes to the date and the rest goes to timePart. For -1.25, the
    // date is -1 and the time is 0.25, because fabs makes the remainder positive.
    return std::trunc(t);
}

TDateTime timePart(TDateTime t)
{
    return std::fabs(t - std::trunc(t));
}

// A date-time written by localDateTimeText, read back.
TDateTime readLocalDateTime(const QString& text, const TFormatSettings& format)
{
    const QDateTime dt = QDateTime::fromString(
        text, toQtDateTimeFormat(format.shortDatePattern + " " + format.longTimePattern, format));
    // Text that does not parse gives NaN, not a date-time.
    if (!dt.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return toDateTime(dt.date(), dt.time());
}

} // namespace

TTimePeriodPanel::TTimePeriodPanel(TProjectState& state, ILongSteps& steps, IClipboard& clipboard,
                                   IMessageBox& messages, QWidget* parent)
    : QWidget(parent), state_(state), steps_(steps), clipboard_(clipboard), messages_(messages)
{
    auto* row = new QHBoxLayout(this);
    sgSetTimePeriod = recorderGrid(this, {QStringLiteral("Source"), QStringLiteral("Start Time"),
                                          QStringLiteral("End Time"), QStringLiteral("Duration (secs)")});
    sgSetTimePeriod->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSetTimePeriod->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Every cell's fill and text shade come from cellLook, which is evaluated when the cell is
    // painted.
    sgSetTimePeriod->setItemDelegate(
        new TGridCellDelegate([this](int r, int c) { return cellLook(r, c); }, sgSetTimePeriod));
    sgSetTimePeriod->setColumnWidth(0, 80);
    sgSetTimePeriod->setColumnWidth(3, 88);
    row->addWidget(sgSetTimePeriod, 1);

    pnSetTimePeriod = new QWidget(this);
    auto* edits = new QFormLayout(pnSetTimePeriod);
    deStartDate = new QDateEdit(pnSetTimePeriod);
    teStartTime = new QTimeEdit(pnSetTimePeriod);
    deEndDate = new QDateEdit(pnSetTimePeriod);
    teEndTime = new QTimeEdit(pnSetTimePeriod);
    for (QTimeEdit* time : {teStartTime, teEndTime})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    nbMins = new TWholeNumberBox(pnSetTimePeriod);
    // Minutes run from 1 to 10000, so periodSeconds is never below 60.
    nbMins->setRange(1, 10000);
    nbMins->setValue(15);
    nbSecs = new TWholeNumberBox(pnSetTimePeriod);
    nbSecs->setRange(0, 59);
    edits->addRow(QStringLiteral("Start Date"), deStartDate);
    edits->addRow(QStringLiteral("Start Time"), teStartTime);
    edits->addRow(QStringLiteral("End Date"), deEndDate);
    edits->addRow(QStringLiteral("End Time"), teEndTime);
    edits->addRow(new QLabel(QStringLiteral("Time Period"), pnSetTimePeriod));
    edits->addRow(QStringLiteral("Mins"), nbMins);
    edits->addRow(QStringLiteral("Secs"), nbSecs);
    btRecalcTimePeriods = new QPushButton(QStringLiteral("Recalculate"), pnSetTimePeriod);
    edits->addRow(btRecalcTimePeriods);
    btTabletoClipboard_TP = new QPushButton(QStringLiteral("Copy Time Period Table to Clipboard"), pnSetTimePeriod);
    edits->addRow(btTabletoClipboard_TP);
    row->addWidget(pnSetTimePeriod);
    nameObjects({{sgSetTimePeriod, "sgSetTimePeriod"},
                 {pnSetTimePeriod, "pnSetTimePeriod"},
                 {deStartDate, "deStartDate"},
                 {teStartTime, "teStartTime"},
                 {deEndDate, "deEndDate"},
                 {teEndTime, "teEndTime"},
                 {nbMins, "nbMins"},
                 {nbSecs, "nbSecs"},
                 {btRecalcTimePeriods, "btRecalcTimePeriods"},
                 {btTabletoClipboard_TP, "btTabletoClipboard_TP"}});

    // Any edit enables Recalculate, and showTable disables it again once a table is shown.
    const auto edited = [this] { btRecalcTimePeriods->setEnabled(true); };
    connect(deStartDate, &QDateEdit::dateChanged, this, edited);
    connect(deEndDate, &QDateEdit::dateChanged, this, edited);
    connect(teStartTime, &QTimeEdit::timeChanged, this, edited);
    connect(teEndTime, &QTimeEdit::timeChanged, this, edited);
    connect(nbMins, &QSpinBox::valueChanged, this, edited);
    connect(nbSecs, &QSpinBox::valueChanged, this, edited);
    connect(btRecalcTimePeriods, &QPushButton::clicked, this, [this] { guarded([this] { updateSetTimePeriod(); }); });
    connect(btTabletoClipboard_TP, &QPushButton::clicked, this, [this] { btTabletoClipboard_TPClick(); });
    connect(sgSetTimePeriod, &QTableWidget::cellClicked, this,
            [this](int r, int) { guarded([&] { sgSetTimePeriodSelectCell(r); }); });
    connect(&state_, &TProjectState::changed, this, [this](TStateChanges what) {
        // When the recorders change, the edits are reset to the data's full span; this does not
        // recompute the table.
        if (what & TStateChange::Recorders)
            setPeriodEdits(state_.hydrophones().startTime(), state_.hydrophones().endTime());
        if (what & TStateChange::Weighting)
            guarded([this] { updateSetTimePeriod(); });
    });
}

void TTimePeriodPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows triggered by the program (not spontaneous ones such as a window restore)
    // recompute the table.
    if (!event->spontaneous())
        guarded([this] { tiSetTimePeriodClick(); });
}

void TTimePeriodPanel::updateSetTimePeriod()
{
    const THydrophones& phones = state_.hydrophones();
    // Nothing happens when there are no recorders or the panel is hidden. A weighting change made
    // while the panel is hidden is picked up at the next show.
    if (phones.empty() || !isVisible())
        return;
    TDateTime start = editedStart();
    const TDateTime end = editedEnd();
    // The table is cleared before the checks, so an error leaves it empty.
    clearTable();
    // A start before the data is moved to the data's start, and the edits are updated to show that
    // start.
    if (start < phones.startTime()) {
        start = phones.startTime();
        setPeriodEdits(start, end);
    }
    if (start >= end) {
        messages_.showError("Start time/date cannot be after the end time/date");
        return;
    }
    // The end of the data must not be before the start or the end. A period that runs past the
    // data is refused here.
    if (phones.endTime() < start || phones.endTime() < end) {
        messages_.showError("Start or end time/date cannot be greater than the end of the data");
        return;
    }
    std::vector<TPeriodStatistics> periods;
    {
        // The step lives only while the levels are gathered, so it ends before the table is
        // filled.
        TLongStep step(steps_, "Processing data.");
        for (const TTimeRange& range : timePeriods(start, end, periodSeconds()))
            periods.push_back({range, state_.hydrophones().levelsWithTimeRange(range, state_.weighting(),
                                                                               state_.eventSettings(), state_.programSettings().dayNightDefinition,
                                                                               &step.progress(), &step.cancel())});
    }
    showTable(timePeriodTable(periods, phones, state_.weighting(), state_.medium(), state_.localFormat()));
}

void TTimePeriodPanel::tiSetTimePeriodClick()
{
    const THydrophones& phones = state_.hydrophones();
    const TDateTime start = editedStart();
    const TDateTime end = editedEnd();
    // The table is computed only when the edited range is the right way round and overlaps the
    // data. For example, with data from 10 to 20, an edit of 5..12 runs it, but 21..25 does not.
    if (end > start && phones.endTime() > start && phones.startTime() < end)
        updateSetTimePeriod();
}

void TTimePeriodPanel::sgSetTimePeriodSelectCell(int row)
{
    state_.setSelection(rowRange(row));
    sgSetTimePeriod->viewport()->update();
}

void TTimePeriodPanel::btTabletoClipboard_TPClick()
{
    clipboard_.setText(str(TStringGridHelper::asText(*sgSetTimePeriod)));
}

void TTimePeriodPanel::setPeriodEdits(TDateTime start, TDateTime end)
{
    deStartDate->setDate(toQDate(datePart(start)));
    teStartTime->setTime(toQTime(timePart(start)));
    deEndDate->setDate(toQDate(datePart(end)));
    teEndTime->setTime(toQTime(timePart(end)));
}

TDateTime TTimePeriodPanel::editedStart() const
{
    return toDateTime(deStartDate->date(), teStartTime->time());
}

TDateTime TTimePeriodPanel::editedEnd() const
{
    return toDateTime(deEndDate->date(), teEndTime->time());
}

double TTimePeriodPanel::periodSeconds() const
{
    // The sum is a whole number, so rounding leaves it as it is; 15 min and 0 s gives 900.
    return roundHalfEven(60.0 * nbMins->value() + nbSecs->value());
}

void TTimePeriodPanel::showTable(const TTextTable& table)
{
    fillGrid(*sgSetTimePeriod, table);
    TStringGridHelper::autoSizeColumn(*sgSetTimePeriod, 0, 80);
    TStringGridHelper::autoSizeColumn(*sgSetTimePeriod, 1, 90);
    TStringGridHelper::autoSizeColumn(*sgSetTimePeriod, 2, 90);
    TStringGridHelper::sizeColumnToHeader(*sgSetTimePeriod, 3, 88);
    // Columns from index 4 onward are sized to their headers, with at least 40 px each. The last
    // column is then widened to fit its texts if they are longer.
    const int n = sgSetTimePeriod->columnCount();
    for (int c = 4; c < n; ++c)
        TStringGridHelper::sizeColumnToHeader(*sgSetTimePeriod, c, 40);
    if (n > 0) // the wider of its header and its texts
        TStringGridHelper::autoSizeColumn(*sgSetTimePeriod, n - 1, sgSetTimePeriod->columnWidth(n - 1));
    btRecalcTimePeriods->setEnabled(false);
}

void TTimePeriodPanel::clearTable()
{
    sgSetTimePeriod->clearContents();
    // Setting the row count to 0 removes the rows as well as their contents, so rowRange has
    // nothing to read until the next table.
    sgSetTimePeriod->setRowCount(0);
    sgSetTimePeriod->viewport()->update();
}

TTimeRange TTimePeriodPanel::rowRange(int row) const
{
    // The row's range is read back from its start and end cells. A cell that cannot be parsed
    // gives a NaN bound.
    TTimeRange range(readLocalDateTime(cellText(*sgSetTimePeriod, row, 1), state_.localFormat()),
                     readLocalDateTime(cellText(*sgSetTimePeriod, row, 2), state_.localFormat()));
    range.checkReverse();
    return range;
}

TGridCellLook TTimePeriodPanel::cellLook(int row, int column) const
{
    TGridCellLook look;
    if (column == 0) {
        // Source cells take the colour of the recorder whose id matches the cell text. dark marks
        // fills with a brightness below 0.5, so the text can contrast with them. Text that matches
        // no recorder gives the default look.
        if (const THydrophone* phone = state_.hydrophones().phoneMatchingId(str(cellText(*sgSetTimePeriod, row, 0)))) {
            look.fill = QColor::fromRgbF(phone->color.r, phone->color.g, phone->color.b, phone->color.a);
            look.dark = colourBrightness(look.fill) < 0.5;
        }
    } else if (sgSetTimePeriod->currentRow() == row) {
        look.fill = QColor::fromRgba(chosenRowColour);
    }
    return look;
}

} // namespace snv
