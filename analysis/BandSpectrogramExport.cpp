/*
 * Writes the weighted band levels of every period as tab-separated text: a header naming the
 * recorder, the weighting and the band frequencies, then a row for each period that has level
 * files. Each row is built in one reused string and streamed to the atomic writer, which commits
 * only after the closing lines; progress moves once per thousand periods.
 */
#include "analysis/BandSpectrogramExport.h"

#include "analysis/BandStatistics.h"
#include "core/AtomicFile.h"
#include "core/DateTime.h"
#include "core/FloatText.h"
#include "core/TextLines.h"

#include <charconv>
#include <cmath>

namespace snv {

namespace {

constexpr std::size_t rowsPerProgressStep = 1000;

void appendLevel(std::string& out, double level, char decimalSeparator)
{
    // Missing levels, and levels made non-finite by a NaN band gain, are written as NAN.
    if (!std::isfinite(level)) {
        out += "NAN";
        return;
    }
    char buf[64];
    // Fixed notation with one decimal rounds 87.46 to "87.5" and -0.04 to "-0.0", which the next
    // test turns into "0.0".
    const auto res = std::to_chars(buf, buf + sizeof buf, level, std::chars_format::fixed, 1);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    if (text == "-0.0")
        text = "0.0";
    out += text;
    out[out.size() - 2] = decimalSeparator; // fixed with one decimal: "d.d"
}

std::string header(const std::string& recorderId, const TWeighting& weighting, const TThirdOctaveBands& bands,
                   const TFormatSettings& format)
{
    std::string text = "Spectrogram, one-third octave bands.";
    text += crlf;
    text += "ID:\t" + recorderId + crlf;
    text += "Weighting:\t" + weighting.weightingLabel + crlf;
    text += crlf;
    text += "Time\t";
    for (int b = bands.minBandInd(); b <= bands.maxBandInd(); ++b)
        text += formatFloatGeneral(bands.nominalFreq(b), format.decimalSeparator) + " Hz\t";
    text += crlf;
    return text;
}

} // namespace

std::string bandLevelText(double level, char decimalSeparator)
{
    std::string text;
    appendLevel(text, level, decimalSeparator);
    return text;
}

bool writeBandSpectrogramLevels(const std::string& fileName, const std::string& recorderId,
                                const TWeighting& weighting, const TThirdOctaveBands& bands,
                                const TPeriodLevels& periods, const TTimeRange& timeRange,
                                const TFormatSettings& format, IProgress* progress)
{
    if (periods.empty() || periods.bandCount() == 0)
        return false;
    const std::vector<double> weights = bandWeights(bands, weighting);
    const std::size_t n = periods.size();
    if (progress) {
        // Integer division: 2500 periods give a maximum of 2, and fewer than 1000 give 0.
        progress->setMaximum(static_cast<double>(n / rowsPerProgressStep));
        progress->setPosition(0);
    }
    TAtomicFileWriter writer(fileName);
    writer.write(header(recorderId, weighting, bands, format));
    std::string row;
    std::size_t stepsShown = 0;
    // A row per period that a level file answers; the periods between
    // recordings have none.
    periods.forEachPiece(0, n, [&](const TPeriodLevels::TPiece& piece) {
        if (!piece.hasLevels())
            return;
        // There is one column per gain; bands beyond the periods' band count keep an empty row and
        // print NAN in every row.
        std::vector<TBandRow> rows(weights.size());
        for (std::size_t b = 0; b < rows.size() && b < periods.bandCount(); ++b)
            rows[b] = piece.band(b);
        for (std::size_t m = 0; m < piece.length; ++m) {
            const std::size_t i = piece.first + m;
            row.clear();
            // With n = 4, period 1 is stamped with the time a quarter of the way into the
            // selection.
            row += formatDateTime("yyyy/mm/dd hh:nn:ss:zzz",
                                  timeRange.timeAtPortion(static_cast<double>(i) / static_cast<double>(n)), format);
            row += '\t';
            for (std::size_t b = 0; b < weights.size(); ++b) {
                // When a row is shorter than its piece, the last periods of that piece get no
                // level.
                const double level = m < rows[b].size() ? rows[b][m] + piece.calibration : std::nan("");
                appendLevel(row, level + weights[b], format.decimalSeparator);
                row += '\t';
            }
            row += crlf;
            writer.write(row);
            // i counts periods across the whole selection, so the bar jumps over gaps between
            // recordings.
            if (progress && (i + 1) / rowsPerProgressStep > stepsShown) {
                stepsShown = (i + 1) / rowsPerProgressStep;
                progress->setPosition(static_cast<double>(stepsShown));
                progress->processMessages();
            }
        }
    });
    // Two empty lines, then the final line end every written text has.
    writer.write("\r\n\r\n\r\n");
    writer.commit();
    return true;
}

} // namespace snv
