#include "recordings/ProjectExports.h"

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/FloatText.h"
#include "core/Helper.h"
#include "core/MemoryBudget.h"
#include "core/NotANumber.h"
#include "core/TextLines.h"
#include "recordings/Hydrophones.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace snv {

namespace {

std::string number(double value, const TFormatSettings& format)
{
    return formatFloatGeneral(value, format.decimalSeparator);
}

} // namespace

std::string levelText(double value, const TFormatSettings& format)
{
    const double r = THelper::round1(value);
    if (std::isnan(r))
        return "-";
    if (!(std::fabs(r) < 1e12))
        return number(r, format);
    const auto tenths = static_cast<long long>(std::llround(r * 10));
    const unsigned long long magnitude = tenths < 0 ? static_cast<unsigned long long>(-tenths)
                                                    : static_cast<unsigned long long>(tenths);
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) {
        text += format.decimalSeparator;
        text += static_cast<char>('0' + magnitude % 10);
    }
    return text;
}

namespace {

std::string levelTitle(TMedium medium)
{
    return medium == TMedium::Air ? " Leq" : "RMS dB";
}

bool anyValue(std::span<const double> values)
{
    return std::any_of(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
}

bool hasBandLevels(const THydrophone& phone)
{
    return std::any_of(phone.levFiles().begin(), phone.levFiles().end(),
                       [](const TLevFile& file) { return file.hasSpectrum(); });
}

// The recorder whose bands head the band columns: the one with the most
// bands among those that have band levels (the earlier on a tie).
const THydrophone* bandColumnsPhone(const THydrophones& project)
{
    const THydrophone* widest = nullptr;
    for (std::size_t p = 0; p < project.count(); ++p) {
        const THydrophone& phone = project[p];
        if (hasBandLevels(phone) && (!widest || phone.bands.bandsLength() > widest->bands.bandsLength()))
            widest = &phone;
    }
    return widest;
}

int bandColumns(const THydrophone* widest)
{
    return widest ? std::max(widest->bands.bandsLength(), 0) : 0;
}

std::string bandHeading(const THydrophone& widest, int band, const TFormatSettings& format)
{
    return number(widest.bands.nominalFreq(band), format) + " Hz";
}

// A missing band of a spectrum takes its neighbour (the ends) or the mean of
// its two neighbours, as far as the spectrum has them.
template <typename BandAt>
double filledBand(BandAt bandAt, int band, int bandCount)
{
    double v = bandAt(band);
    if (!std::isnan(v) || bandCount <= 1)
        return v;
    if (band == 0)
        return bandAt(1);
    if (band == bandCount - 1)
        return bandAt(band - 1);
    if (bandCount > 2)
        return (bandAt(band - 1) + bandAt(band + 1)) / 2;
    return v;
}

// ---- Overall section -------------------------------------------------------------

std::string overallHeader(const THydrophone* widest, const TExportScope& scope)
{
    std::string line = "\tAverage\tWeighting\t" + levelTitle(scope.medium) + "\tLPeak dB";
    for (int b = 0; b < bandColumns(widest); ++b)
        line += "\t" + bandHeading(*widest, b, scope.format);
    return line + "\tlength (s)";
}

// The band levels go out weighted, as the band table shows them and as the
// overall level sums them; gains holds the weighting of each band.
std::string overallLine(const TLevelsStatistics& statistics, std::span<const double> gains, int columns,
                        const TExportScope& scope)
{
    const TLeqLpkSEL& a = statistics.average;
    const bool linear = scope.weighting.linear;
    const double level = statistics.overallLevel(scope.weighting);
    std::string line = "\t\t" + scope.weighting.weightingLabel + "\t" + levelText(level, scope.format) + "\t" +
                       (linear ? levelText(a.Lpk, scope.format) : std::string("N/A"));
    const int n = anyValue(a.spect) ? static_cast<int>(a.spect.size()) : 0;
    const auto bandAt = [&](int b) { return b >= 0 && b < n ? a.spect[static_cast<std::size_t>(b)] : nan; };
    for (int b = 0; b < columns; ++b) {
        line += '\t';
        const double gain = static_cast<std::size_t>(b) < gains.size() ? gains[static_cast<std::size_t>(b)] : 0;
        if (b < n)
            line += levelText(filledBand(bandAt, b, n) + gain, scope.format);
    }
    return line + "\t" + levelText(scope.selection.totalSeconds(), scope.format);
}

// ---- Period table ----------------------------------------------------------------

std::string periodTableHeader(const THydrophone* widest, const TExportScope& scope)
{
    std::string line = "Time\tID\tWeighting\t" + levelTitle(scope.medium) + "\t Lpk\t";
    for (int b = 0; b < bandColumns(widest); ++b)
        line += bandHeading(*widest, b, scope.format) + "\t";
    return line + std::string(crlf);
}

// The periods the table walks, as project period indices: those the
// statistics of the selection read, or every period without one.
void periodsToExport(const THydrophones& project, const TTimeRange& selection, std::int64_t& first,
                     std::int64_t& last)
{
    first = 0;
    last = project.totalSamples() - 1;
    if (selection.exists())
        project.selectedPeriodRange(selection, first, last);
}

// Stretches of more periods than this that no file of a recorder answers
// (a gap between recordings) have no rows.
constexpr std::int64_t longestRowlessStretch = 1 << 16;

// The project periods first ... last that have a row of a
// recorder: all but the stretches of more than longestRowlessStretch periods
// that none of its files answers.
std::vector<TPeriodSpan> rowSpans(const THydrophone& phone, const TPeriodGrid& grid, std::int64_t first,
                                  std::int64_t last)
{
    std::vector<TPeriodSpan> rows;
    const auto keep = [&](std::int64_t from, std::int64_t to) {
        if (to < from)
            return;
        if (!rows.empty() && rows.back().last + 1 >= from)
            rows.back().last = std::max(rows.back().last, to);
        else
            rows.push_back({from, to});
    };
    std::int64_t next = first; // the first index not yet placed
    for (const TPeriodSpan& span : phone.periodSpans(grid, longestRowlessStretch)) {
        const std::int64_t from = std::max(span.first, first);
        const std::int64_t to = std::min(span.last, last);
        if (to < from)
            continue;
        if (from - next <= longestRowlessStretch)
            keep(next, from - 1);
        keep(from, to);
        next = to + 1;
    }
    if (last + 1 - next <= longestRowlessStretch)
        keep(next, last);
    return rows;
}

// One recorder's lines.  Returns false when cancelled or the sink is full.
bool writeRecorderRows(const THydrophones& project, const THydrophone& phone, const TExportScope& scope,
                       ITextSink& sink, const TWrappedBool* cancel)
{
    std::int64_t first = 0;
    std::int64_t last = -1;
    periodsToExport(project, scope.selection, first, last);
    const TPeriodGrid grid = project.periodGrid();
    const std::vector<TPeriodSpan> rows = rowSpans(phone, grid, first, last);

    const bool linear = scope.weighting.linear;
    const int bandCount = hasBandLevels(phone) ? std::max(phone.bands.bandsLength(), 0) : 0;
    const std::vector<double> gains = phone.weightArray(scope.weighting);
    const double factor = phone.calibration.calibrationFactor();
    const std::string prefix = "\t" + phone.id() + "\t" + scope.weighting.weightingLabel + "\t";
    const std::shared_ptr<const TLevFileTimeline> timeline = phone.timeline(grid);
    TLevFileTimeline::Cursor cursor = timeline->periodCursor();

    std::string line;
    // The row of project period ind into line; false for a period beyond
    // reason.
    const auto rowOf = [&](std::int64_t ind) {
        const std::int64_t t = grid.startOf(ind);
        if (t == TPeriodGrid::noTime)
            return false;
        const int fileIndex = cursor.fileAt(ind);
        const TLevFile* file = fileIndex >= 0 ? &phone.levFile(static_cast<std::size_t>(fileIndex)) : nullptr;
        const std::int64_t k = file ? timeline->span(fileIndex).periodOf(ind, t) : -1;
        const bool inData = file && k >= 0 && k < static_cast<std::int64_t>(file->data.size());
        const auto ku = static_cast<std::size_t>(std::max<std::int64_t>(k, 0));

        const double leq = !inData ? nan
                           : linear ? file->data[ku].Leq + factor
                                    : (file->hasSpectrum() ? file->LeqWeighted(static_cast<int>(k), factor, gains) : nan);
        line = formatDateTime("yyyy/mm/dd hh:nn:ss:zzz", millisToDateTime(t), scope.format);
        line += prefix;
        line += levelText(leq, scope.format);
        line += '\t';
        line += linear ? levelText(inData ? file->data[ku].Lpk + factor : nan, scope.format) : std::string("N/A");
        line += '\t';
        const auto bandAt = [&](int b) {
            if (!file || b < 0 || b > file->bands.maxBandInd() || static_cast<std::size_t>(b) >= file->bandRowCount())
                return nan;
            const TBandRow row = file->bandRow(static_cast<std::size_t>(b));
            return ku < row.size() && k >= 0 ? row[ku] + factor : nan;
        };
        for (int b = 0; b < bandCount; ++b) {
            const double gain = static_cast<std::size_t>(b) < gains.size() ? gains[static_cast<std::size_t>(b)] : 0;
            line += levelText(filledBand(bandAt, b, bandCount) + gain, scope.format);
            line += '\t';
        }
        line += crlf;
        return true;
    };
    for (const TPeriodSpan& span : rows)
        for (std::int64_t ind = span.first; ind <= span.last; ++ind) {
            if (rowOf(ind))
                sink.write(line);
            if (sink.full() || (cancel && (ind & 0xFFF) == 0xFFF && cancel->isSet()))
                return false;
        }
    return true;
}

class TStringSink : public ITextSink {
public:
    explicit TStringSink(std::size_t limit) : limit_(limit) {}
    void write(std::string_view text) override
    {
        if (text_.size() + text.size() > limit_)
            overflow_ = true;
        else
            text_ += text;
    }
    bool full() const override { return overflow_; }
    std::string& text() { return text_; }
    std::size_t attempted() const { return text_.size(); }

private:
    std::size_t limit_;
    std::string text_;
    bool overflow_ = false;
};

class TFileSink : public ITextSink {
public:
    explicit TFileSink(TAtomicFileWriter& writer) : writer_(writer) {}
    void write(std::string_view text) override { writer_.write(text); }

private:
    TAtomicFileWriter& writer_;
};

std::string sameFileKey(const std::string& fileName)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(fileName), ec);
    return ec ? std::filesystem::path(fileName).lexically_normal().string() : p.string();
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec) && !ec)
        return true;
    return sameFileKey(a) == sameFileKey(b);
}

std::string trimmedOfWhitespace(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::string clipboardSizeMessage(std::size_t textBytes, std::size_t maxBytes)
{
    if (textBytes <= maxBytes)
        return {};
    const std::size_t mb = 1024 * 1024;
    const std::string limit = maxBytes >= mb ? std::to_string(maxBytes / mb) + " MB" : std::to_string(maxBytes) + " bytes";
    return "The text is too large for the clipboard (more than " + limit +
           "). Copy the sample levels to a file instead, or select a shorter time.";
}

std::string overallLevelsText(const THydrophones& project, std::span<const TLevelsStatistics> statistics,
                              const TExportScope& scope)
{
    const THydrophone* widest = bandColumnsPhone(project);
    const int columns = bandColumns(widest);
    std::string text;
    bool headerWritten = false;
    for (std::size_t i = 0; i < statistics.size(); ++i) {
        const TLevelsStatistics& s = statistics[i];
        if (!anyValue(s.average.spect) && std::isnan(s.overallLevel(scope.weighting))) {
            text += crlf;
            continue;
        }
        if (!headerWritten) {
            text += overallHeader(widest, scope);
            text += crlf;
            headerWritten = true;
        }
        // The statistics come in the project's order of recorders.
        const std::vector<double> gains =
            i < project.count() ? project[i].weightArray(scope.weighting) : std::vector<double>{};
        text += overallLine(s, gains, columns, scope);
        text += crlf;
    }
    return text;
}

void writeSampleLevels(const THydrophones& project, std::span<const TLevelsStatistics> statistics,
                       const TExportScope& scope, ITextSink& sink, IProgress* progress, const TWrappedBool* cancel)
{
    sink.write(overallLevelsText(project, statistics, scope));
    sink.write("\r\n\r\n");
    sink.write(periodTableHeader(bandColumnsPhone(project), scope));
    if (progress) {
        progress->setPosition(0);
        progress->setMaximum(static_cast<double>(project.count()));
    }
    for (std::size_t p = 0; p < project.count() && !sink.full(); ++p) {
        const THydrophone& phone = project[p];
        if (phone.calibration.isOK() && !writeRecorderRows(project, phone, scope, sink, cancel))
            return;
        sink.write("\r\n\r\n");
        if (progress) {
            progress->setPosition(static_cast<double>(p + 1));
            progress->processMessages();
        }
        if (cancel && cancel->isSet())
            return;
    }
}

TClipboardText sampleLevelsClipboardText(const THydrophones& project, std::span<const TLevelsStatistics> statistics,
                                         const TExportScope& scope, IProgress* progress, const TWrappedBool* cancel,
                                         std::size_t maxBytes)
{
    TStringSink sink(maxBytes);
    writeSampleLevels(project, statistics, scope, sink, progress, cancel);
    if (sink.full())
        return {{}, clipboardSizeMessage(maxBytes + 1, maxBytes)};
    return {std::move(sink.text()), {}};
}

std::string writeSampleLevelsFile(const std::string& fileName, const THydrophones& project,
                                  std::span<const TLevelsStatistics> statistics, const TExportScope& scope,
                                  IProgress* progress, const TWrappedBool* cancel)
{
    if (std::string refusal = projectFileRefusal(project, fileName); !refusal.empty())
        return refusal;
    try {
        TAtomicFileWriter writer(fileName);
        TFileSink sink(writer);
        writeSampleLevels(project, statistics, scope, sink, progress, cancel);
        if (cancel && cancel->isSet())
            return {}; // the writer's end removes the unfinished file
        writer.write(crlf);
        writer.commit();
        return {};
    } catch (const std::exception& e) {
        return "The sample levels could not be written to " + fileName + ": " + e.what();
    }
}

std::string overviewClipboardText(std::string_view legendText, std::string_view overviewText)
{
    const auto splitLines = [](std::string_view text) {
        std::vector<std::string_view> lines;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines.push_back(line);
            start = end + 1;
        }
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    };
    const auto legend = splitLines(legendText);
    const auto overview = splitLines(overviewText);
    std::string text;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        if (i > 0)
            text += crlf;
        text += legend[i];
        if (i < overview.size()) {
            text += '\t';
            text += overview[i];
        }
    }
    return text;
}

std::string projectFileRefusal(const THydrophones& project, const std::string& fileName)
{
    for (std::size_t p = 0; p < project.count(); ++p)
        for (const TLevFile& file : project[p].levFiles())
            if ((!file.LVXFilename.empty() && sameFile(file.LVXFilename, fileName)) ||
                (!file.WAVFilename.empty() && sameFile(file.WAVFilename, fileName)))
                return fileName + " is a level file or a recording of the project and cannot be replaced.";
    return {};
}

// ---- New level file --------------------------------------------------------------

TSaveTarget saveTargetState(const THydrophones& project, const std::string& fileName)
{
    TSaveTarget target;
    std::error_code ec;
    target.exists = std::filesystem::exists(fileName, ec) && !ec;
    for (std::size_t p = 0; p < project.count(); ++p) {
        const THydrophone& phone = project[p];
        if (phone.levFileLoaded(fileName) ||
            std::any_of(phone.levFiles().begin(), phone.levFiles().end(),
                        [&](const TLevFile& file) { return sameFile(file.LVXFilename, fileName); }))
            target.openInProject = true;
    }
    return target;
}

std::string newLevFileRefusal(const THydrophones& project, const TTimeRange& selection, const std::string& phoneId,
                              const std::string& newId)
{
    if (trimmedOfWhitespace(newId).empty())
        return "The recorder id of the new level file cannot be empty.";
    if (trimmedOfWhitespace(phoneId).empty() || !project.phoneMatchingId(phoneId))
        return "No recorder of the project has the id \"" + phoneId + "\".";
    if (!selection.exists())
        return "Select a time range first.";
    return {};
}

std::string newLevFileRefusal(const THydrophones& project, const TTimeRange& selection, const std::string& phoneId,
                              const std::string& newId, const std::string& fileName)
{
    if (std::string refusal = newLevFileRefusal(project, selection, phoneId, newId); !refusal.empty())
        return refusal;
    if (trimmedOfWhitespace(fileName).empty())
        return "No file name was given for the new level file.";
    if (saveTargetState(project, fileName).openInProject)
        return fileName + " is a level file of the project and cannot be replaced.";
    return projectFileRefusal(project, fileName);
}

TNewLevFileResult createNewLevFile(const THydrophones& project, const TTimeRange& selection,
                                   const std::string& phoneId, const std::string& newId,
                                   const std::string& fileName, IProgress* progress, const TWrappedBool* cancel)
{
    if (std::string refusal = newLevFileRefusal(project, selection, phoneId, newId, fileName); !refusal.empty())
        return {false, refusal};
    const THydrophone& phone = *project.phoneMatchingId(phoneId);
    if (phone.empty() || !phone.calibration.isOK())
        return {false, "The recorder " + phoneId + " is not calibrated: no level file was written."};

    // The periods the statistics of the selection read, when at least two
    // of them start within it.
    std::int64_t first = 0;
    std::int64_t last = -1;
    periodsToExport(project, selection, first, last);
    const TPeriodGrid grid = project.periodGrid();
    const std::int64_t selStart = dateTimeToMillis(selection.startTime);
    const std::int64_t selEnd = dateTimeToMillis(selection.endTime);
    const auto within = [&](std::int64_t ind) {
        const std::int64_t t = grid.startOf(ind);
        return t != TPeriodGrid::noTime && selStart <= t && t < selEnd;
    };
    if (last <= first || !within(first) || !within(last))
        return {false, "The selection holds fewer than two periods: no level file was written."};

    const bool withBands = hasBandLevels(phone);
    const int bandCount = withBands ? std::max(phone.bands.bandsLength(), 0) : 0;
    const auto n = static_cast<std::size_t>(last - first + 1);
    // A level file holds every period of its span: one across a long gap
    // between recordings may not fit.
    if (std::string refusal = memoryRefusal(static_cast<std::uint64_t>(n) * 8 * (3 + static_cast<std::uint64_t>(bandCount)),
                                            "A level file of the " + std::to_string(n) + " periods of the selection");
        !refusal.empty())
        return {false, refusal + " No level file was written."};
    TLevFile out;
    out.data.assign(n, TLeqLpk{nan, nan});
    out.spectrum.assign(static_cast<std::size_t>(bandCount), std::vector<double>(n, nan));

    const double factor = phone.calibration.calibrationFactor();
    if (progress) {
        progress->setPosition(0);
        progress->setMaximum(static_cast<double>(n / 1000));
    }
    std::size_t done = 0;
    bool cancelled = false;
    phone.timeline(grid)->forEachRun(first, last, [&](int fileIndex, std::int64_t k0, std::int64_t i0,
                                                     std::int64_t length) {
        if (cancelled)
            return;
        const TLevFile& file = phone.levFile(static_cast<std::size_t>(fileIndex));
        for (std::int64_t m = 0; m < length; ++m) {
            const auto p = static_cast<std::size_t>(i0 + m - first);
            const auto ku = static_cast<std::size_t>(k0 + m);
            out.data[p] = file.data[ku].calibrated(factor);
            for (int b = 0; b < bandCount && b <= file.bands.maxBandInd(); ++b) {
                const auto bu = static_cast<std::size_t>(b);
                const TBandRow row = file.bandRow(bu);
                if (ku < row.size())
                    out.spectrum[bu][p] = row[ku] + factor;
            }
            if (++done % 1000 == 0) {
                if (progress) {
                    progress->setPosition(static_cast<double>(done / 1000));
                    progress->processMessages();
                }
                if (cancel && cancel->isSet())
                    cancelled = true;
            }
        }
    });
    if (cancelled)
        return {};
    // A missing value takes the original value of the previous period (the
    // next one's for the first period).
    const auto fill = [n](auto get, auto set) {
        std::vector<double> original(n);
        for (std::size_t p = 0; p < n; ++p)
            original[p] = get(p);
        for (std::size_t p = 0; p < n; ++p)
            if (std::isnan(original[p]))
                set(p, original[p == 0 ? 1 : p - 1]);
    };
    fill([&](std::size_t p) { return out.data[p].Leq; }, [&](std::size_t p, double v) { out.data[p].Leq = v; });
    fill([&](std::size_t p) { return out.data[p].Lpk; }, [&](std::size_t p, double v) { out.data[p].Lpk = v; });
    for (auto& row : out.spectrum)
        fill([&](std::size_t p) { return row[p]; }, [&](std::size_t p, double v) { row[p] = v; });

    const TLevFile& model = phone.levFile(0);
    out.bands = phone.bands;
    out.hydrophoneID = trimmedOfWhitespace(newId);
    out.startTime = grid.timeOf(first);
    out.dt = model.dt;
    out.bits = model.bits;
    out.audioFormat = model.audioFormat;
    out.LVXFilename = fileName;
    out.CALFileName = "\\Calibrated";
    TCalibration zero;
    zero.zero();
    try {
        out.writeXML(&project.tags, zero.simpleXML());
    } catch (const std::exception& e) {
        return {false, "The level file " + fileName + " could not be written: " + e.what()};
    }
    return {true, {}};
}

// ---- WAV excerpt -------------------------------------------------------------------

std::string exportSelectionAsWAV(const THydrophones& project, int phoneIndex, const TTimeRange& selection,
                                 const std::string& fileName)
{
    if (phoneIndex < 0 || phoneIndex >= static_cast<int>(project.count()))
        return "No recorder was chosen for the WAV export.";
    if (!selection.exists())
        return "Select a time range first.";
    if (std::string refusal = projectFileRefusal(project, fileName); !refusal.empty())
        return refusal;
    const std::string id = project[static_cast<std::size_t>(phoneIndex)].id();
    try {
        if (project.exportSelectedAsWAV(phoneIndex, selection, fileName))
            return {};
    } catch (const std::exception& e) {
        return "The selection of " + id + " could not be written to " + fileName + ": " + e.what();
    }
    return "The selection of " + id + " could not be written to " + fileName +
           ": no single recording of the recorder holds the whole selection, or the recording could not be read.";
}

} // namespace snv
