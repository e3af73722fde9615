#pragma once

#include "core/FormatSettings.h"
#include "core/Progress.h"
#include "core/TimeRange.h"
#include "core/WrappedBool.h"
#include "dsp/LevelsStatistics.h"
#include "dsp/Weighting.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace snv {

class THydrophones;

// What every export of a selection is made of besides the project: the time
// selection (not set: the whole project), the weighting, the user's number
// and date formatting and the medium of the column titles.
struct TExportScope {
    TTimeRange selection;
    TWeighting weighting;
    TFormatSettings format = TFormatSettings{};
    TMedium medium = TMedium::Water;
};

// Where a long export text goes piece by piece.
class ITextSink {
public:
    virtual ~ITextSink() = default;
    virtual void write(std::string_view text) = 0;
    // The sink takes no more; the export stops early.
    virtual bool full() const { return false; }
};

// A level rounded to one decimal (halves to even) as the general number
// format writes it; "-" when missing.
std::string levelText(double value, const TFormatSettings& format);

// Texts larger than this are not put on the clipboard.
inline constexpr std::size_t maxClipboardTextBytes = 32u * 1024u * 1024u;

// Empty when a text of this size may go to the clipboard; otherwise the
// message that refuses it.
std::string clipboardSizeMessage(std::size_t textBytes, std::size_t maxBytes = maxClipboardTextBytes);

// The overall section: a header and one line per recorder of the statistics
// (in project order), each ending in CRLF.  The weighted level is the energy
// sum of the selection's band spectrum under the weighting.  The header goes
// before the first line that holds a value; band columns are those of the
// recorder with the most bands among those that have band levels, none when
// no recorder has any.
std::string overallLevelsText(const THydrophones& project, std::span<const TLevelsStatistics> statistics,
                              const TExportScope& scope);

// The overall section, two CRLF, then the level of every period of the
// selection of every calibrated recorder (the whole project without a
// selection), each recorder's block followed by two CRLF; a stretch of more
// than 65536 periods that no file of a recorder answers (a gap between its
// recordings) has no rows.  Only the selection's periods are visited.  The progress bar, when given, counts the
// recorders; a cancel stops the table where it is.
void writeSampleLevels(const THydrophones& project, std::span<const TLevelsStatistics> statistics,
                       const TExportScope& scope, ITextSink& sink, IProgress* progress = nullptr,
                       const TWrappedBool* cancel = nullptr);

// The sample-level text for the clipboard; refusal holds the message (and
// text is empty) when the text would exceed maxBytes.  The text stops
// growing at the limit, so a refused export costs no more memory.
struct TClipboardText {
    std::string text;
    std::string refusal;
};
TClipboardText sampleLevelsClipboardText(const THydrophones& project, std::span<const TLevelsStatistics> statistics,
                                         const TExportScope& scope, IProgress* progress = nullptr,
                                         const TWrappedBool* cancel = nullptr,
                                         std::size_t maxBytes = maxClipboardTextBytes);

// Writes the sample-level text followed by CRLF to a file, streamed through
// a temporary file so that a failure leaves any previous file whole.  Empty
// on success, else the error message.  A cancel writes nothing (and says
// nothing); a level file or recording of the project is never replaced.
std::string writeSampleLevelsFile(const std::string& fileName, const THydrophones& project,
                                  std::span<const TLevelsStatistics> statistics, const TExportScope& scope,
                                  IProgress* progress = nullptr, const TWrappedBool* cancel = nullptr);

// The overview copy: line i of the legend text, TAB, line i of the overview
// text (the legend line alone when the overview has no line i), for every
// legend line, joined with CRLF.
std::string overviewClipboardText(std::string_view legendText, std::string_view overviewText);

// Empty when an export may write fileName; else the message refusing a
// level file or a recording of the project, which an export must never
// replace.
std::string projectFileRefusal(const THydrophones& project, const std::string& fileName);

// ---- A new level file from the selection -----------------------------------

// What the caller needs to know before writing a new level file over a name.
struct TSaveTarget {
    bool exists = false;       // a file of this name is there: ask before replacing it
    bool openInProject = false; // a level file of the project: never replaced
};
TSaveTarget saveTargetState(const THydrophones& project, const std::string& fileName);

// Empty when a new level file of the recorder may be made, else why not: an
// empty new id, an unknown recorder or no selection.
std::string newLevFileRefusal(const THydrophones& project, const TTimeRange& selection, const std::string& phoneId,
                              const std::string& newId);
// The same, and also a missing name or a target the project has open.
std::string newLevFileRefusal(const THydrophones& project, const TTimeRange& selection, const std::string& phoneId,
                              const std::string& newId, const std::string& fileName);

struct TNewLevFileResult {
    bool written = false;
    std::string message; // empty when written or cancelled
};

// Writes the calibrated levels of the selection's periods of one recorder
// (looked up by id) as a new level file named fileName with the recorder id
// newId, the project's tags and a zero calibration.  The file starts at the
// time of the selection's first period.  A missing level or band takes the
// previous period's value (the next one's for the first period).  Only that
// recorder is read.  The new file is not added to the project.
TNewLevFileResult createNewLevFile(const THydrophones& project, const TTimeRange& selection,
                                   const std::string& phoneId, const std::string& newId,
                                   const std::string& fileName, IProgress* progress = nullptr,
                                   const TWrappedBool* cancel = nullptr);

// ---- WAV excerpt ---------------------------------------------------------------

// Writes the selection of the recorder at phoneIndex to a WAV file.  Empty
// on success, else the message saying why nothing was written (a level file
// or recording of the project is refused).
std::string exportSelectionAsWAV(const THydrophones& project, int phoneIndex, const TTimeRange& selection,
                                 const std::string& fileName);

} // namespace snv
