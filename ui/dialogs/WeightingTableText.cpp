/*
 * Converts the weighting editor's table texts to and from numbers in the user's decimal separator,
 * and builds a frequency-gain table from a column of gain texts.
 */
#include "ui/dialogs/WeightingTableText.h"

#include "core/FloatText.h"
#include "ui/kit/FixedText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace snv {

namespace {

// Strips only spaces and tabs from both ends; an all-blank text gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string bandFrequencyText(double nominalHz, char decimalSeparator)
{
    return formatFloatGeneral(nominalHz, decimalSeparator);
}

std::string gainText(double gainDb, char decimalSeparator)
{
    return formatFloatFixed(gainDb, 15, 1, decimalSeparator);
}

std::optional<double> parseGainText(std::string_view text, char decimalSeparator)
{
    std::string number(trimmed(text));
    if (number.empty())
        return std::nullopt;
    // Only the user's separator marks the decimals: a '.' in a ',' locale is
    // no number, as the user would not expect 1.5 to read as 15.
    if (decimalSeparator != '.' && number.find('.') != std::string::npos)
        return std::nullopt;
    // After the '.' check, the user's separator becomes '.', which from_chars reads regardless of
    // locale.
    std::replace(number.begin(), number.end(), decimalSeparator, '.');
    // from_chars takes no '+', but the user may type one.
    const std::size_t start = number[0] == '+' ? 1 : 0;
    // A lone "+" or "+-2" is refused; without this check, "+-2" would be read as -2 once the '+'
    // is skipped.
    if (start == 1 && (number.size() == 1 || number[1] == '-'))
        return std::nullopt;
    double value = 0;
    const char* begin = number.data() + start;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Trailing text such as "1.5 dB" leaves ptr short of end and is refused. An out-of-range
    // number sets ec.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TFreqAttenList tableFromGainTexts(std::span<const std::string> gainTexts, const TThirdOctaveBands& bands,
                                  char decimalSeparator)
{
    TFreqAttenList table;
    // Only as many texts as there are bands are read; text i goes to the band with index i.
    const std::size_t count = std::min(gainTexts.size(), static_cast<std::size_t>(bands.bandsLength()));
    for (std::size_t i = 0; i < count; ++i)
        if (const auto gain = parseGainText(gainTexts[i], decimalSeparator))
            table.add(TFreqAtten(bands.centreFreq(static_cast<int>(i)), *gain));
    return table;
}

} // namespace snv
