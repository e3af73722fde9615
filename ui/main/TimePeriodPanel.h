#pragma once

#include "core/Clipboard.h"
#include "core/DateTime.h"
#include "ui/main/GridCellDelegate.h"
#include "ui/project/LevelTables.h"
#include "ui/project/ProjectState.h"

#include <QWidget>

class QDateEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

namespace snv {

class ILongSteps;
class IMessageBox;

// The tab "Time Periods": the levels of consecutive periods between two
// edited times, one row per recorder and period, worked out when the tab is
// shown or "Recalculate" is pressed; a row chosen becomes the selection.
// The edits follow the project's span.
class TTimePeriodPanel : public QWidget {
    Q_OBJECT
public:
    // Copies go to clipboard.
    TTimePeriodPanel(TProjectState& state, ILongSteps& steps, IClipboard& clipboard, IMessageBox& messages,
                     QWidget* parent);

    // Refills the table while the tab is shown and the project has
    // recorders; edits out of the project's span are refused with a message.
    void updateSetTimePeriod();
    // The tab was shown: the table when the edits lie in the project's span.
    void tiSetTimePeriodClick();
    // A row's period becomes the selection.
    void sgSetTimePeriodSelectCell(int row);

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

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    TProjectState& state_;
    ILongSteps& steps_;
    IClipboard& clipboard_;
    IMessageBox& messages_;
};

} // namespace snv
