#pragma once

#include <string>

namespace snv {

// Numbers of the FFT exports, with the given decimal separator.

// Fixed-point with one decimal ("123.5"); NaN gives nanText.
std::string fixedOneDecimal(double value, char decimalSeparator, const char* nanText = "NaN");
// Eight significant digits in scientific notation, the exponent with its
// sign and without leading zeros: "1.2345678E-5", "0.0000000E+0".
std::string scientificEightDigits(double value, char decimalSeparator);
// Rounded to an integer, halves to even.
std::string roundedInteger(double value);

} // namespace snv
