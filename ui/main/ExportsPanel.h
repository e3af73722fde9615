#pragma once

#include <QWidget>

class QPushButton;

namespace snv {

class TExportCommands;
class TProjectState;

// The export column at the right of the frame's tables: the "Export Data"
// toggle over the seven commands that export the selection (overview and
// band tables to the clipboard, the band chart as an image, the sample
// levels to the clipboard or a file, a new level file, a WAV excerpt), which
// run the export commands.  They are enabled only while a time selection
// exists.
class TExportsPanel : public QWidget {
    Q_OBJECT
public:
    TExportsPanel(TProjectState& state, TExportCommands& commands, QWidget* parent);

    // The column's width when folded, and when open (at least 210, wider
    // when a command's caption needs it in the user's font).
    static constexpr int foldedWidth = 30;
    int openWidth() const;

    bool isOpen() const;

    // Opens or folds the column.
    void btExportClick();

private:
    QPushButton* btExport; // "Export Data", stays pressed while open
    QWidget* lyExportButtons;
    QPushButton* btOverviewTabletoClipboard;
    QPushButton* btSaveChartImage;
    QPushButton* btTabletoClipboard;
    QPushButton* btLevelsToClipboard;
    QPushButton* btLevelsToFile;
    QPushButton* btLevelsToNewLVX;
    QPushButton* btExportWavFile;

    QPushButton* addCommand(const char* text, void (TExportCommands::*command)());

    TExportCommands& commands_;
};

} // namespace snv
