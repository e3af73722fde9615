#pragma once

#include "core/ThirdOctaveBands.h"
#include "dsp/FreqAtten.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace snv {

// The texts of the weighting editor's table, in the user's decimal separator.

// A band's nominal frequency, Hz, in its shortest form ("12.5", "1000").
std::string bandFrequencyText(double nominalHz, char decimalSeparator);
// A gain with one decimal in fixed notation ("-3.1", "0.0"; never "-0.0").
std::string gainText(double gainDb, char decimalSeparator);
// A gain typed by the user: a decimal number with the user's separator,
// blanks around it ignored; nullopt for anything else (also NaN and
// infinities, which no table may hold).
std::optional<double> parseGainText(std::string_view text, char decimalSeparator);

// The table a column of gain texts gives: a point at the exact centre of
// band i for every text i that reads as a gain; a text that does not read
// gives no point for its band.  Texts beyond the band set are ignored.
TFreqAttenList tableFromGainTexts(std::span<const std::string> gainTexts, const TThirdOctaveBands& bands,
                                  char decimalSeparator);

} // namespace snv
