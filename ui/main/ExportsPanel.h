#pragma once

#include "core/FormatSettings.h"
#include "core/TimeRange.h"
#include "dsp/LevelsStatistics.h"
#include "recordings/ProjectExports.h"

#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace snv {

struct TFileDialogSpec;

class TLongStep;
class TMainFrame;
class TWeighting;

// The three title lines of a saved band chart: the chart's name, the chosen
// statistic with the weighting, and the selection's start and end.
std::string chartImageTitle(const std::string& parameterText, const TWeighting& weighting,
                            const TTimeRange& selection, const TFormatSettings& format);

// The export column at the right of the frame's tables: the "Export Data"
// toggle over the seven commands that export the selection (overview and
// band tables to the clipboard, the band chart as an image, the sample
// levels to the clipboard or a file, a new level file, a WAV excerpt).  The
// commands are enabled only while a time selection exists.  Long exports run
// behind the frame's processing panel.
class TExportsPanel : public QWidget {
    Q_OBJECT
public:
    TExportsPanel(TMainFrame& frame, QWidget* parent);

    // The column's width when folded, and when open (at least 210, wider
    // when a command's caption needs it in the user's font).
    static constexpr int foldedWidth = 30;
    int openWidth() const;

    void setSelectionExists(bool exists);
    bool isOpen() const;

    // Opens or folds the column.
    void btExportClick();
    void btOverviewTableToClipboardClick();
    void btSaveChartImageClick();
    void btTableToClipboardClick();
    void btLevelsToClipboardClick();
    void btLevelsToFileClick();
    void btLevelsToNewLVXClick();
    void btExportWavFileClick();
    // Writes the selection of the recorder at index to a chosen WAV file
    // (the legend's "Export as Wav" column).
    void exportPhoneWAV(int index);

    QPushButton* btExport; // "Export Data", stays pressed while open
    QWidget* lyExportButtons;
    QPushButton* btOverviewTabletoClipboard;
    QPushButton* btSaveChartImage;
    QPushButton* btTabletoClipboard;
    QPushButton* btLevelsToClipboard;
    QPushButton* btLevelsToFile;
    QPushButton* btLevelsToNewLVX;
    QPushButton* btExportWavFile;

    // Sample-level texts larger than this are refused for the clipboard.
    std::size_t clipboardLimit = maxClipboardTextBytes;

private:
    QPushButton* addCommand(const char* text, void (TExportsPanel::*handler)());
    TExportScope exportScope() const;
    // The statistics of every recorder over the selection.  A cancel leaves
    // them empty and is then cleared, so the sample table still follows.
    std::vector<TLevelsStatistics> selectionStatistics(TLongStep& step);
    // The recorder chosen in the new level file's dialog and the new id;
    // none when the dialog was not closed with OK.
    std::optional<std::pair<std::string, std::string>> chooseNewLevFileRecorder();
    // The chosen name for a new level file, after the questions about an
    // existing file; none when cancelled or refused.
    std::optional<std::string> chooseNewLevFileName(const std::string& phoneId, const std::string& newId);
    std::optional<std::string> chooseWAVFileName();
    // The file chosen for an export; none when cancelled, or refused as one
    // of the project's own files (with a message).
    std::optional<std::string> chooseExportFileName(const TFileDialogSpec& spec);
    void writeWAV(int phoneIndex, const std::string& fileName);

    TMainFrame& frame_;
};

} // namespace snv
