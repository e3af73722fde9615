#pragma once

#include "core/Clipboard.h"
#include "core/FormatSettings.h"
#include "core/TimeRange.h"
#include "recordings/ProjectExports.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace snv {

struct TFileDialogSpec;

class IBandChartImage;
class IMessageBox;
class IUserDialogs;
struct TForms;
class ILongSteps;
class TProjectState;
class TSelectionStatistics;
class TWeighting;

// The three title lines of a saved band chart: the chart's name, the chosen
// statistic with the weighting, and the selection's start and end.
std::string chartImageTitle(const std::string& parameterText, const TWeighting& weighting,
                            const TTimeRange& selection, const TFormatSettings& format);

// The exports of the time selection as commands over the project state and
// its statistics: the legend with the overview table and the band table to
// the clipboard (the very texts the tables show, made from the same
// statistics), the band chart as an image, the sample levels to the
// clipboard or a file, a new level file of one recorder, and a WAV excerpt.
// Long exports run behind the processing panel.
class TExportCommands {
public:
    TExportCommands(TProjectState& state, TSelectionStatistics& statistics, ILongSteps& steps,
                    IBandChartImage& chart, IClipboard& clipboard, IMessageBox& messages,
                    IUserDialogs& dialogs, TForms& forms);

    void overviewTableToClipboard();
    void bandTableToClipboard();
    void saveChartImage();
    void sampleLevelsToClipboard();
    void sampleLevelsToFile();
    void newLevFileFromSelection();
    // A WAV excerpt of the recorder chosen in the recorder chooser.
    void exportWAVFile();
    // A WAV excerpt of the recorder at index (the legend's "Export as Wav").
    void exportPhoneWAV(int index);

    // Sample-level texts larger than this are refused for the clipboard.
    std::size_t clipboardLimit = maxClipboardTextBytes;

private:
    TExportScope exportScope() const;
    // The recorder chosen in the new level file's dialog and the new id;
    // none when the dialog was not closed with OK.
    std::optional<std::pair<std::string, std::string>> chooseNewLevFileRecorder();
    // The chosen name for a new level file, after the questions about an
    // existing file; none when cancelled or refused.
    std::optional<std::string> chooseNewLevFileName(const std::string& phoneId, const std::string& newId);
    // The file chosen for an export; none when cancelled, or refused as one
    // of the project's own files (with a message).
    std::optional<std::string> chooseExportFileName(const TFileDialogSpec& spec);
    void writeWAV(int phoneIndex, const std::string& fileName);

    TProjectState& state_;
    TSelectionStatistics& statistics_;
    ILongSteps& steps_;
    IBandChartImage& chart_;
    IClipboard& clipboard_;
    IMessageBox& messages_;
    IUserDialogs& dialogs_;
    TForms& forms_;
};

} // namespace snv
