#pragma once

#include "core/DateTime.h"
#include "ui/main/GridCellDelegate.h"
#include "ui/main/LevelTables.h"

#include <QWidget>

class QDateEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

namespace snv {

class TProjectState;

// The tab "Time Periods": the levels of consecutive periods between two
// edited times, one row per recorder and period.
class TTimePeriodPanel : public QWidget {
    Q_OBJECT
public:
    TTimePeriodPanel(TProjectState& state, QWidget* parent);

    // The edits to a project's span.
    void setPeriodEdits(TDateTime start, TDateTime end);
    TDateTime editedStart() const;
    TDateTime editedEnd() const;
    // Round(60 x minutes + seconds).
    double periodSeconds() const;
    void showTable(const TTextTable& table);
    void clearTable();
    // The start and end texts of a row, as a range (reversed when backwards).
    TTimeRange rowRange(int row) const;
    TGridCellLook cellLook(int row, int column) const;
    // Puts the table's text on the clipboard.
    void btTabletoClipboard_TPClick();

    QTableWidget* sgSetTimePeriod;
    QWidget* pnSetTimePeriod;
    QDateEdit* deStartDate;
    QTimeEdit* teStartTime;
    QDateEdit* deEndDate;
    QTimeEdit* teEndTime;
    QSpinBox* nbMins;
    QSpinBox* nbSecs;
    QPushButton* btRecalcTimePeriods;
    QPushButton* btTabletoClipboard_TP; // "Copy Time Period Table to Clipboard"

signals:
    void recalculateRequested();
    void rowChosen(int row);

private:
    TProjectState& state_;
};

} // namespace snv
