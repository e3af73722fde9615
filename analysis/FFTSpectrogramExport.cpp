#include "analysis/FFTSpectrogramExport.h"

#include "analysis/FFTNumberText.h"
#include "core/AtomicFile.h"
#include "core/DateTime.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace snv {

namespace {

constexpr const char* crlf = "\r\n";

// A level with one decimal, as "%.1f" writes it (the float's exact value
// times ten is a double, so the rounding is the same), without the
// formatting machinery: the export writes hundreds of millions of them.
void appendLevel(std::string& out, float level, char separator)
{
    if (std::isnan(level)) {
        out += "NAN";
        return;
    }
    const double tenths = std::nearbyint(static_cast<double>(level) * 10.0);
    if (!(std::fabs(tenths) < 9e15)) {
        out += fixedOneDecimal(level, separator);
        return;
    }
    auto t = static_cast<long long>(tenths);
    if (t < 0) {
        out += '-';
        t = -t;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, t / 10).ptr;
    out.append(digits, end);
    out += separator;
    out += static_cast<char>('0' + t % 10);
}

// The lines whose frequency j fs / 2 / n lies in the limits, both ends included.
std::pair<int, int> linesInLimits(const TFFTTraceResult& trace, const TFrequencyLimits& limits)
{
    const int n = trace.levels.lines();
    int first = n, last = -1;
    for (int j = 0; j < n; ++j) {
        const double f = j * trace.fs / 2 / n;
        if (f >= limits.fMin && f <= limits.fMax) {
            first = std::min(first, j);
            last = j;
        }
    }
    return {first, last};
}

} // namespace

bool writeFFTSpectrogramText(const TTextSink& sink, const TFFTAnalysisSettings& settings,
                             const TFFTTraceResult& trace, const TFrequencyLimits& limits,
                             const TFormatSettings& format, IProgress* progress, const TWrappedBool* cancel)
{
    const char sep = format.decimalSeparator;
    const int n = trace.levels.lines();
    const auto [first, last] = linesInLimits(trace, limits);
    std::string text = std::string("Spectrogram") + crlf;
    text += "ID:\t" + trace.hydrophoneId + crlf;
    text += std::string("Weighting:\tLinear weighting") + crlf;
    text += "Sampling Rate:\t" + roundedInteger(trace.fs) + crlf;
    text += "FFT Length:\t" + std::to_string(settings.N) + crlf;
    text += "FFT Time Window:\t" + settings.windowTypeText() + crlf;
    text += "FFT Window Overlap (%):\t" + fixedOneDecimal(settings.overlapFraction() * 100, sep) + crlf;
    text += crlf;
    text += "Time\t";
    for (int j = first; j <= last; ++j)
        text += fixedOneDecimal(j * trace.fs / 2 / n, sep) + " Hz\t";
    text += crlf;
    sink(text);

    const std::int64_t frames = trace.levels.frames();
    if (progress) {
        progress->setMaximum(static_cast<double>(frames));
        progress->setPosition(0);
    }
    const std::string pattern = "yyyy/mm/dd hh:nn:ss:zzz";
    auto lastReport = std::chrono::steady_clock::now();
    std::string row;
    for (std::int64_t i = 0; i < frames; ++i) {
        row.clear();
        row += formatDateTime(pattern, trace.timeRange.timeAtPortion(static_cast<double>(i) / frames), format);
        row += '\t';
        const std::span<const float> levels = trace.levels.frame(i);
        for (int j = first; j <= last; ++j) {
            appendLevel(row, levels[static_cast<std::size_t>(j)], sep);
            row += '\t';
        }
        row += crlf;
        sink(row);
        if ((i & 255) == 255) {
            if (cancel && cancel->isSet())
                return false;
            const auto now = std::chrono::steady_clock::now();
            if (progress && now - lastReport >= std::chrono::milliseconds(200)) {
                lastReport = now;
                progress->setPosition(static_cast<double>(i + 1));
                progress->processMessages();
            }
        }
    }
    sink(std::string(crlf) + crlf);
    if (progress)
        progress->setPosition(static_cast<double>(frames));
    return !(cancel && cancel->isSet());
}

bool exportFFTSpectrogram(const std::string& fileName, const TFFTAnalysisSettings& settings,
                          const TFFTTraceResult& trace, const TFrequencyLimits& limits, const TFormatSettings& format,
                          IProgress* progress, const TWrappedBool* cancel)
{
    TAtomicFileWriter file(fileName);
    if (!writeFFTSpectrogramText([&](std::string_view text) { file.write(text); }, settings, trace, limits, format,
                                 progress, cancel))
        return false;
    file.write(crlf);
    file.commit();
    return true;
}

} // namespace snv
