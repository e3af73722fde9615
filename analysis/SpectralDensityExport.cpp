/*
 * Writes one recorder's spectral probability density export as TAB-separated text.
 * writeSpectralDensityText sends the sink a header block, then one row per drawn statistic, then
 * one row per 1 dB map row. exportSpectralDensity points that sink at an atomic file writer and
 * commits it after a closing CR LF.
 */
#include "analysis/SpectralDensityExport.h"

#include "analysis/FFTNumberText.h"
#include "core/AtomicFile.h"
#include "core/TextLines.h"

namespace snv {

namespace {

// How many map rows pass between progress updates.
constexpr int progressEveryRows = 16;

std::string percentileIdentifier(TPercentile p)
{
    switch (p) {
    case TPercentile::L1: return "L1";
    case TPercentile::L5: return "L5";
    case TPercentile::L50: return "L50";
    case TPercentile::L95: return "L95";
    case TPercentile::L99: return "L99";
    // Any value other than the five listed percentiles is labelled Leq.
    default: return "Leq";
    }
}

std::string frequencyHeader(int N, double fs, char separator)
{
    std::string line = "Frequency (Hz)";
    for (int k = 1; k < N / 2; ++k)
        line += '\t' + fixedOneDecimal(k * fs / N, separator);
    return line + crlf;
}

} // namespace

void writeSpectralDensityText(const TTextSink& sink, const TFFTAnalysisSettings& settings,
                              const TFFTTraceResult& trace, const TSpectralDensityMap& map,
                              const TFormatSettings& format, IProgress* progress)
{
    const char sep = format.decimalSeparator;
    // The FFT length comes from the settings, while the sampling rate comes from the map.
    const int N = settings.N;
    const double fs = map.fs;
    std::string head = std::string("Spectral Probability Densities") + crlf + crlf;
    head += "ID:\t" + map.hydrophoneId + crlf;
    head += std::string("Weighting:\tLinear weighting") + crlf;
    head += "Sampling Rate:\t" + roundedInteger(fs) + crlf;
    head += "FFT Length:\t" + std::to_string(N) + crlf;
    head += "FFT Time Window:\t" + settings.windowTypeText() + crlf;
    head += "FFT Window Overlap (%):\t" + settings.overlapText() + crlf;
    head += crlf;
    head += std::string("Percentiles") + crlf;
    head += frequencyHeader(N, fs, sep);
    // The whole header block goes to the sink in a single call.
    sink(head);
    for (TPercentile p : spectrumPercentiles) {
        std::string line = percentileIdentifier(p);
        for (int k = 1; k < N / 2; ++k)
            line += '\t' + fixedOneDecimal(trace.statistics.level(p, k), sep);
        sink(line + crlf);
    }
    sink(std::string(crlf) + "Probability Density Map" + crlf + frequencyHeader(N, fs, sep));
    if (progress) {
        progress->setMaximum(map.rows);
        progress->setPosition(0);
    }
    std::string line;
    for (int r = 0; r < map.rows; ++r) {
        // Example: lo 40 labels row 0 "40dB to 41dB".
        line = std::to_string(map.lo + r) + "dB to " + std::to_string(map.lo + r + 1) + "dB";
        // Also bounded by the map's lines, so a map with fewer lines gives shorter rows than the
        // header.
        for (int k = 1; k < N / 2 && k < map.lines; ++k)
            line += '\t' + scientificEightDigits(map.density(k, r), sep);
        line += crlf;
        sink(line);
        // Updates the position and lets messages through every 16 rows rather than on each row.
        if (progress && (r + 1) % progressEveryRows == 0) {
            progress->setPosition(r + 1);
            progress->processMessages();
        }
    }
    // Ends at the maximum even when the row count is not a multiple of 16.
    if (progress)
        progress->setPosition(map.rows);
}

void exportSpectralDensity(const std::string& fileName, const TFFTAnalysisSettings& settings,
                           const TFFTTraceResult& trace, const TSpectralDensityMap& map,
                           const TFormatSettings& format, IProgress* progress)
{
    TAtomicFileWriter file(fileName);
    writeSpectralDensityText([&](std::string_view text) { file.write(text); }, settings, trace, map, format,
                             progress);
    file.write(crlf);
    // Reached only after every piece and the final CR LF were written; an exception thrown earlier
    // skips the commit.
    file.commit();
}

} // namespace snv
