/*
 * Builds the text of the recorder tables (legend, band, overview and time-period) from
 * per-recorder statistics and the project's recorders, without any widgets. Each table function
 * sets its columns first and then appends one row per recorder, or one per recorder and period.
 * Every level goes through levelText, so each is rounded to one decimal and uses the caller's
 * decimal separator. The overview and time-period tables share their level columns and cells
 * through addLevelColumns and addLevelCells, which must stay in step: one cell per column, in the
 * same order.
 */
#include "ui/project/LevelTables.h"

#include "core/DateTime.h"
#include "core/FloatText.h"
#include "core/Helper.h"
#include "core/PeriodGrid.h"
#include "core/Percentile.h"
#include "dsp/Weighting.h"
#include "recordings/Hydrophones.h"
#include "ui/project/BandChartValues.h"
#include "ui/kit/FixedText.h"

#include <algorithm>
#include <cmath>

namespace snv {

// Put in the last cell of overview and time-period rows for a recorder whose period dt exceeds one
// second; other rows get an empty cell there.
const char* const longPeriodWarning =
    "Warning: sample duration > 1 secs. Precentile Levels not in accordance with ISO 1996-2 2017.";

namespace {

std::string afterLastSeparator(const std::string& path)
{
    // Both slash kinds count as separators. A path without one is returned whole, and a path
    // ending in a separator gives an empty name.
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string secondsText(const TTimeRange& range, char decimalSeparator)
{
    // Rounded like the levels, so a range of 59.96 seconds becomes 60.0 before formatting.
    return formatFloatGeneral(THelper::round1(range.totalSeconds()), decimalSeparator);
}

// The columns every percentile table shares: one per statistic, then peak and SEL.
void addLevelColumns(std::vector<TTableColumn>& columns, const TWeighting& weighting, TMedium medium)
{
    // One column per entry of allPercentiles, in that order; addLevelCells must give exactly one
    // cell per column, so both walk the percentiles the same way.
    for (TPercentile p : allPercentiles)
        columns.push_back({percentileName(p, medium) + " " + weighting.todBString(), 60});
    columns.push_back({"Peak dB", 60});
    columns.push_back({"SEL " + weighting.todBString(), 60});
}

// The overall level, the other percentiles, peak and SEL of one recorder
// under the weighting.  The overall level is the one the exports give: the
// energy mean of the periods read, as the percentiles are of them.
void addLevelCells(std::vector<std::string>& row, const TLevelsStatistics& s, const TWeighting& weighting,
                   char separator)
{
    // The unweighted percentile result is used only under the linear weighting, the weighted one
    // otherwise.
    const TPercentileResult& levels = weighting.linear ? s.percentiles : s.percentilesWeighted;
    row.push_back(levelText(s.overallLevel(weighting), separator));
    // Starts at 1 because the first percentile's cell is already filled by the overall level just
    // pushed, so levels[0] is never shown.
    for (std::size_t p = 1; p < levels.size(); ++p)
        row.push_back(levelText(levels[p], separator));
    // Peak has no weighted form, so under any non-linear weighting the cell reads N/A, as the
    // legend's Peak column does.
    row.push_back(weighting.linear ? levelText(s.average.Lpk, separator) : std::string("N/A"));
    row.push_back(levelText(s.overallExposure(weighting), separator));
}

std::string weightingHeader(const TWeighting& weighting)
{
    // The header reads Weighting only when the weighting has a name to show in that column's
    // cells; otherwise it is left blank.
    return weighting.toMWString().empty() ? std::string() : std::string("Weighting");
}

} // namespace

std::string levelText(double level, char decimalSeparator)
{
    // Rounding happens before formatting, so each cell carries at most one decimal.
    return formatFloatGeneral(THelper::round1(level), decimalSeparator);
}

std::string bandLevelText(double level, double gain, char decimalSeparator)
{
    // A missing band level shows as a dash, and the gain is not applied to it.
    if (std::isnan(level))
        return "-";
    // The gain is added before rounding: a level of 61.24 with a gain of -2.0 gives 59.24, shown
    // as 59.2.
    return levelText(level + gain, decimalSeparator);
}

std::string localDateTimeText(TDateTime t, const TFormatSettings& format)
{
    return formatDateTime(format.shortDatePattern + " " + format.longTimePattern, t, format);
}

std::vector<std::string> legendRow(const THydrophone& phone, bool linearWeighting, char decimalSeparator)
{
    // An empty recorder counts as uncalibrated even with a valid calibration, since the
    // calibration file name is taken from its first level file.
    const bool calibrated = phone.calibration.isOK() && !phone.empty();
    return {
        phone.visibleLeq ? "  X" : "",
        !linearWeighting  ? "N/A"
        : phone.visibleLpk ? "  X"
                           : "",
        phone.activeSpectrogram ? "       X" : "",
        phone.id(),
        formatFloatFixed(phone.dt(), 4, 2, decimalSeparator) + " secs",
        calibrated ? afterLastSeparator(phone.levFile(0).CALFileName) : std::string("uncalibrated"),
        "  ?",
        "Export as Wav",
    };
}

TTextTable legendTable(const THydrophones& phones, bool linearWeighting, char decimalSeparator)
{
    TTextTable table;
    table.columns = {{"RMS", 30},         {"Peak", 30},        {"Spectrogram", 65}, {"Name", 80},
                     {"Sample Size", 65}, {"Calibration", 90}, {"Info", 30},        {"", 85}};
    for (std::size_t i = 0; i < phones.count(); ++i)
        table.rows.push_back(legendRow(phones[i], linearWeighting, decimalSeparator));
    return table;
}

TTextTable bandTable(const std::vector<TLevelsStatistics>& stats, const THydrophones& phones,
                     const TWeighting& weighting, TMedium medium, char decimalSeparator)
{
    TTextTable table;
    table.columns = {{"Source", 80}, {"Parameter", 60}, {"Weighting", 90}};
    // The band columns come from the recorder with the most bands; with no such recorder the table
    // keeps only its three fixed columns.
    if (const THydrophone* widest = phones.maxBandPhone()) {
        for (int j = 0; j <= widest->bands.maxBandInd(); ++j)
            table.columns.push_back({bandFrequencyText(widest->bands, j, decimalSeparator) + " Hz", 50});
    }
    const std::string weightingText = weighting.todBString() + " " + weighting.toMWString();
    // Every column after Source, Parameter and Weighting is a band column.
    const std::size_t bandColumns = table.columns.size() - 3;
    for (std::size_t i = 0; i < stats.size() && i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        const TLevelsStatistics& s = stats[i];
        // Clamped to the band columns so that a recorder never writes past the end of its row.
        const int phoneBands = std::min(phone.bands.maxBandInd() + 1, static_cast<int>(bandColumns));
        const auto bandRow = [&](const std::string& parameter, auto levelOfBand) {
            std::vector<std::string> row{phone.id(), parameter, weightingText};
            // Sized to all columns first, so that bands the recorder lacks stay as empty cells and
            // each row is as long as the columns.
            row.resize(table.columns.size());
            // Each band level gets the weighting's gain at that band's centre frequency. An index
            // past the statistics yields NaN, which shows as a dash.
            for (int j = 0; j < phoneBands; ++j)
                row[static_cast<std::size_t>(j) + 3] = bandLevelText(
                    levelOfBand(static_cast<std::size_t>(j)), weighting.weighting(phone.bands.centreFreq(j)),
                    decimalSeparator);
            table.rows.push_back(std::move(row));
        };
        for (TPercentile p : allPercentiles)
            bandRow(percentileName(p, medium), [&](std::size_t j) {
                // The band's overall level, the energy mean of the periods
                // read, as the band chart and the exports give it; the rest
                // percentiles.
                if (p == TPercentile::Leq)
                    return j < s.average.spect.size() ? s.average.spect[j] : std::nan("");
                // Each of the other percentiles indexes the band's row of percentiles by the
                // percentile's ordinal.
                return j < s.bandPercentiles.size() ? s.bandPercentiles[j][static_cast<std::size_t>(ord(p))]
                                                    : std::nan("");
            });
        // The SEL row follows each recorder's percentile rows.
        bandRow("SEL", [&](std::size_t j) {
            return j < s.average.spectSEL.size() ? s.average.spectSEL[j] : std::nan("");
        });
    }
    return table;
}

TTextTable overviewTable(const std::vector<TLevelsStatistics>& stats, const THydrophones& phones,
                         const TOverviewInputs& inputs)
{
    // The weighting pointer must be set, because it is dereferenced without a check.
    const TWeighting& weighting = *inputs.weighting;
    const char separator = inputs.format.decimalSeparator;
    TTextTable table;
    table.columns = {{"Tag", 30}, {"Start Time", 60}, {"End Time", 60}, {"Duration (secs)", 88}, {"Events", 60}};
    addLevelColumns(table.columns, weighting, inputs.medium);
    if (inputs.dayNight)
        table.columns.push_back({"Ldn " + weighting.todBString(), 60});
    table.columns.push_back({weightingHeader(weighting), 80});
    table.columns.push_back({"", 80});
    table.columns.push_back({"", 10});
    // n counts all columns, so n - 2 is the comments column and n - 1 the warning column.
    const std::size_t n = table.columns.size();

    const TTag* matchingTag = nullptr;
    // A tag matches only when its start and end equal the selection's exactly. With several
    // matches the last one in the list wins, because the loop does not stop at the first.
    if (inputs.tags)
        for (const TTag& tag : *inputs.tags)
            if (tag.startTime == inputs.selection.startTime && tag.endTime == inputs.selection.endTime)
                matchingTag = &tag;
    // Without a matching tag the comments column keeps an empty header, and each row gets an empty
    // comment cell.
    if (matchingTag)
        table.columns[n - 2].header = "Tag Comments";

    for (std::size_t i = 0; i < stats.size() && i < phones.count(); ++i) {
        const TLevelsStatistics& s = stats[i];
        // The Events cell counts event times only when event detection is enabled; otherwise it
        // shows a dash.
        std::vector<std::string> row{
            matchingTag ? matchingTag->name : std::string(),
            localDateTimeText(inputs.selection.startTime, inputs.format),
            localDateTimeText(inputs.selection.endTime, inputs.format),
            secondsText(inputs.selection, separator),
            inputs.eventSettings.enabled ? std::to_string(s.eventTimes.size()) : std::string("-"),
        };
        addLevelCells(row, s, weighting, separator);
        // The Ldn cell is added only when the Ldn column was, which keeps the row as long as the
        // columns.
        if (inputs.dayNight)
            row.push_back(levelText(s.average.Ldn, separator));
        row.push_back(weighting.toMWString());
        row.push_back(matchingTag ? matchingTag->comment : std::string());
        row.push_back(phones[i].dt() > 1 ? longPeriodWarning : "");
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::vector<TTimeRange> timePeriods(TDateTime start, TDateTime end, double periodSeconds)
{
    std::vector<TTimeRange> periods;
    const TPeriodGrid grid(start, periodSeconds);
    // An unusable grid, or an end that is not after the start, yields no periods.
    if (!grid.usable() || !(end > start))
        return periods;
    const std::int64_t count = grid.periodsUntil(dateTimeToMillis(end));
    periods.reserve(static_cast<std::size_t>(count));
    // Each range runs from one grid boundary to the next, so consecutive ranges share their edges.
    for (std::int64_t k = 0; k < count; ++k)
        periods.emplace_back(grid.timeOf(k), grid.timeOf(k + 1));
    return periods;
}

TTextTable timePeriodTable(const std::vector<TPeriodStatistics>& periods, const THydrophones& phones,
                           const TWeighting& weighting, TMedium medium, const TFormatSettings& format)
{
    const char separator = format.decimalSeparator;
    TTextTable table;
    table.columns = {{"Source", 80}, {"Start Time", 90}, {"End Time", 90}, {"Duration (secs)", 88}};
    addLevelColumns(table.columns, weighting, medium);
    table.columns.push_back({weightingHeader(weighting), 60});
    table.columns.push_back({"", 10});
    const THydrophone* widest = phones.maxBandPhone();
    // Unlike in the band table, the band count is taken directly here; it is zero when no recorder
    // has bands.
    const int bandColumns = widest ? widest->bands.maxBandInd() + 1 : 0;
    for (int j = 0; j < bandColumns; ++j)
        table.columns.push_back({bandFrequencyText(widest->bands, j, separator) + " Hz", 65});

    // Recorders form the outer loop, so each recorder's rows come together and in the order of the
    // periods.
    for (std::size_t i = 0; i < phones.count(); ++i) {
        const THydrophone& phone = phones[i];
        for (const TPeriodStatistics& period : periods) {
            // A period is skipped when its statistics lack this recorder, or when the recorder's
            // data starts after the period starts or ends before the period ends.
            if (i >= period.stats.size() || phone.startTime() > period.range.startTime ||
                phone.endTime() < period.range.endTime)
                continue;
            const TLevelsStatistics& s = period.stats[i];
            std::vector<std::string> row{phone.id(), localDateTimeText(period.range.startTime, format),
                                         localDateTimeText(period.range.endTime, format),
                                         secondsText(period.range, separator)};
            addLevelCells(row, s, weighting, separator);
            row.push_back(weighting.toMWString());
            row.push_back(phone.dt() > 1 ? longPeriodWarning : "");
            const int phoneBands = std::min(phone.bands.maxBandInd() + 1, bandColumns);
            // Sized to all columns, so bands the recorder lacks stay empty.
            row.resize(table.columns.size());
            for (int j = 0; j < phoneBands; ++j) {
                const auto b = static_cast<std::size_t>(j);
                const double level = b < s.average.spect.size() ? s.average.spect[b] : std::nan("");
                // 18 must equal the number of columns pushed before the band columns (the fixed,
                // level, weighting and warning columns), so adding a column ahead of the bands
                // means changing it.
                row[18 + b] = bandLevelText(level, weighting.weighting(phone.bands.centreFreq(j)), separator);
            }
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

} // namespace snv
