#include "analysis/FFTSpectrogramExport.h"

#include "analysis/FFTNumberText.h"
#include "core/AtomicFile.h"
#include "core/DateTime.h"
#include "core/TextLines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <chrono>
#include <cmath>

namespace snv {

namespace {

// Round(y) with halves to even for |y| < 2^51, without a library call or a
// branch: adding and taking away 1.5 * 2^52 leaves y rounded by the
// processor's rounding mode, to nearest even (the program never changes
// it, and strict floating point keeps the two steps).
long long roundHalfEvenToInteger(double y)
{
    constexpr double shifter = 6755399441055744.0;
    return static_cast<long long>((y + shifter) - shifter);
}

// The texts of the levels -1000.0 ... 1999.9 dB, looked up by tenths of a
// decibel: an export writes hundreds of millions of levels, mostly from a
// few hundred texts.
class LevelTexts {
public:
    explicit LevelTexts(char separator) : separator_(separator), texts_(count), lengths_(count)
    {
        for (long long t = first; t < first + count; ++t) {
            const std::string text = fixedOneDecimal(static_cast<double>(t) / 10.0, separator);
            const auto i = static_cast<std::size_t>(t - first);
            std::copy(text.begin(), text.end(), texts_[i].begin());
            lengths_[i] = static_cast<std::uint8_t>(text.size());
        }
    }

    // The level with one decimal at out, as "%.1f" writes it (a float's
    // value times ten is exact in a double, so the rounding is the same);
    // returns the end of the text.
    char* write(char* out, float level) const
    {
        if (std::isnan(level))
            return std::copy_n("NAN", 3, out);
        const double tenths = static_cast<double>(level) * 10.0;
        if (!(std::fabs(tenths) < 1e15)) {
            const std::string text = fixedOneDecimal(level, separator_);
            return std::copy(text.begin(), text.end(), out);
        }
        const long long t = roundHalfEvenToInteger(tenths);
        if (t < first || t >= first + count) {
            const std::string text = fixedOneDecimal(static_cast<double>(t) / 10.0, separator_);
            return std::copy(text.begin(), text.end(), out);
        }
        const auto i = static_cast<std::size_t>(t - first);
        std::memcpy(out, texts_[i].data(), 8);
        return out + lengths_[i];
    }

private:
    static constexpr long long first = -10000;
    static constexpr long long count = 30000;
    char separator_;
    std::vector<std::array<char, 8>> texts_;
    std::vector<std::uint8_t> lengths_;
};

// The longest level text, with its TAB.
constexpr std::size_t levelTextMax = 40;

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
    const std::size_t written = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
    std::string row(64 + written * levelTextMax, '\0');
    const LevelTexts texts(sep);
    for (std::int64_t i = 0; i < frames; ++i) {
        const std::string time =
            formatDateTime(pattern, trace.timeRange.timeAtPortion(static_cast<double>(i) / frames), format);
        char* out = std::copy(time.begin(), time.end(), row.data());
        *out++ = '\t';
        const std::span<const float> levels = trace.levels.frame(i);
        for (int j = first; j <= last; ++j) {
            out = texts.write(out, levels[static_cast<std::size_t>(j)]);
            *out++ = '\t';
        }
        *out++ = '\r';
        *out++ = '\n';
        sink(std::string_view(row.data(), static_cast<std::size_t>(out - row.data())));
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
